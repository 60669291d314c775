// RenderGraphs through the recording canvas: header texts, event lines, curves and their gaps,
// comparison mode, the column thinning and the re-entry guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/recompute.h"
#include "analysis/series_summary.h"
#include "analysis/smoothing.h"
#include "test_analysis_support.h"
#include "view/drawing_tools.h"
#include "view/graph_view.h"
#include "view/polyline.h"
#include "view/recording_canvas.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kDimRed{127, 0, 0};
constexpr Rgb kStO2Pink{192, 96, 164};

// A 1050 x 1050 screen: W = 1020, U = 540, q = 180; upper graph 50 .. 590, lower 620 .. 800,
// mark texts at U + q + 60 = 780.
class RenderGraphsTest : public ::testing::Test {
 protected:
  RenderGraphsTest() { view.curveVisible = InitialCurveVisible(); }

  Recording& Add(int32_t samples, int32_t taskStart) {
    Recording& slot = AddDataset(loaded, Seconds(samples), taskStart);
    std::vector<float> ramp(static_cast<size_t>(samples));
    for (int32_t i = 0; i < samples; ++i) ramp[i] = 0.0001f * static_cast<float>(i % 500);
    SetCurve(slot, Curve::OxHb35, ramp);
    return slot;
  }

  void Recompute(int32_t selected = 0) {
    inputs.listSelection = selected;
    RecomputeAnalysis(loaded, result, selected, true, inputs.choices.halfWidth);
  }

  void Render(int32_t index = 0) {
    RenderGraphs(index, {loaded, result, view, geometry}, inputs, state, canvas);
  }

  // Gives `slot` (at 1 s a sample) StO2 with a gap, corrects it over -10 .. 0 s with the other
  // curves and renders 1000 s.
  void RenderCorrectedStO2(Recording& slot);

  // Polylines of a pen colour in the upper (true) or lower graph.
  std::vector<const CanvasOp*> Curves(Rgb colour, bool upper) const {
    std::vector<const CanvasOp*> found;
    for (const CanvasOp* op : canvas.Strokes(CanvasOpKind::Polyline, colour)) {
      if ((op->points[0].y < 600) == upper) found.push_back(op);
    }
    return found;
  }

  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1050, 1050);
  GraphInputs inputs;
  RenderState state;
  RecordingCanvas canvas;
};

TEST_F(RenderGraphsTest, NothingLoadedDrawsHeaderGridScalesAndFrames) {
  Render();
  EXPECT_TRUE(canvas.OfKind(CanvasOpKind::Polyline).empty());
  ASSERT_EQ(canvas.ops.front().kind, CanvasOpKind::Fill);
  EXPECT_EQ(canvas.ops.front().points, (std::vector<Point>{{1, 1}, {1019, 809}}));
  EXPECT_EQ(canvas.ops.back().kind, CanvasOpKind::Present);
  EXPECT_EQ(canvas.Texts("加算平均").size(), 1u);
  EXPECT_EQ(canvas.Texts("[1]").front()->points[0], (Point{12, 600}));
  EXPECT_EQ(canvas.Texts("[■ OXHb]").front()->points[0], (Point{160, 5}));  // narrow marks
  EXPECT_TRUE(canvas.Texts("[■ STO2]").empty());                            // no StO2 data
  // Two frames around each graph, four lines each, and nothing vertical in grey (no time axis).
  const auto frames = canvas.Strokes(CanvasOpKind::Line, kTextGrey);
  ASSERT_EQ(frames.size(), 16u);
  EXPECT_EQ(frames[4]->points[0], (Point{9, 49}));
  EXPECT_EQ(frames[5]->points[0], (Point{1011, 49}));
  EXPECT_EQ(frames[8]->points[0], (Point{10, 620}));
  EXPECT_EQ(frames[13]->points[1], (Point{1011, 801}));
  for (const CanvasOp* line : canvas.Strokes(CanvasOpKind::Line, kPenGrid.colour)) {
    EXPECT_EQ(line->points[0].y, line->points[1].y);
  }
}

TEST_F(RenderGraphsTest, NarrowWindowKeepsOnePixelPerPositionAndExtrapolatesTheStep) {
  Add(300, 0);
  Recompute();
  view.viewEnd = 299;
  Render();
  const auto upper = Curves(kRed, true);
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0]->points.size(), 299u);
  EXPECT_EQ(upper[0]->points.front().x, 10);
  EXPECT_EQ(upper[0]->points.back().x, 308);
  EXPECT_EQ(upper[0]->penWidth, 2);
  // 1000 s extrapolated over the plot: a 120 s step, lines at positions 120 and 240.
  std::vector<int32_t> timeLineX;
  for (const CanvasOp* line : canvas.Strokes(CanvasOpKind::Line, kPenGrid.colour)) {
    if (line->points[0].y == 50) timeLineX.push_back(line->points[0].x);
  }
  EXPECT_EQ(timeLineX, (std::vector<int32_t>{130, 250}));
  EXPECT_EQ(canvas.Texts("02:00").size(), 2u);  // upper and lower axis
}

TEST_F(RenderGraphsTest, WideWindowIsThinnedToFourPointsPerColumn) {
  Add(9000, 0);
  Recompute();
  view.viewEnd = 5000;
  Render();
  const auto thinned = Curves(kRed, true);
  ASSERT_EQ(thinned.size(), 1u);
  const std::vector<Point>& points = thinned[0]->points;
  EXPECT_EQ(points.front(), (Point{10, 320}));
  EXPECT_EQ(points.back().x, 1009);  // position 4999 at 0.2 px
  std::vector<int> perColumn(1020, 0);
  for (const Point& p : points) ++perColumn[p.x];
  EXPECT_LE(*std::max_element(perColumn.begin(), perColumn.end()), 4);
}

struct SubjectCase {
  std::u16string subject;
  int32_t startX;
};

TEST_F(RenderGraphsTest, StartTextMovesRightOfLongSubjects) {
  const std::vector<SubjectCase> cases{{u"ABCD", 270}, {u"山田", 270}, {u"ABC", 260}};
  for (const SubjectCase& c : cases) {
    loaded = LoadedSet{};
    Add(100, 0).subjectName = c.subject;
    loaded.recordings[0].startDateTime = u"2026年05月12日";
    canvas.ops.clear();
    DrawHeader(canvas, {loaded, result, view, geometry}, inputs, 0);
    const auto start = canvas.Texts("測定開始 2026年05月12日");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]->points[0], (Point{c.startX, 27}));
    EXPECT_EQ(start[0]->font, FontRole::Title);
    EXPECT_EQ(canvas.Texts("被験者 " + ToUtf8(c.subject)).front()->points[0], (Point{120, 27}));
  }
}

TEST_F(RenderGraphsTest, MeanHeaderNeedsACommonSubjectComparisonShowsTheSelection) {
  Add(100, 0).subjectName = u"A";
  Add(100, 0).subjectName = u"B";
  const GraphScene scene{loaded, result, view, geometry};
  DrawHeader(canvas, scene, inputs, 0);
  EXPECT_TRUE(canvas.Texts("被験者 A").empty());
  inputs.choices.mode = AnalysisMode::Comparison;
  inputs.listSelection = 1;
  DrawHeader(canvas, scene, inputs, 1);
  EXPECT_EQ(canvas.Texts("被験者 B").size(), 1u);
  EXPECT_EQ(canvas.Texts("比較　　").size(), 1u);
}

TEST_F(RenderGraphsTest, TaskEndTextMovesUpBesideTheTaskStartLabel) {
  for (const auto& [taskEnd, textY] : {std::pair{320, 762}, std::pair{340, 780}}) {
    loaded = LoadedSet{};
    Add(1000, 290).taskEndIndex = taskEnd;
    Recompute();
    view.viewEnd = 1000;
    canvas.ops.clear();
    Render();
    // Task start at x = 300 with its time 04:50 below the lower graph.
    const auto start = canvas.Strokes(CanvasOpKind::Line, kPenTaskStart.colour);
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start[0]->points, (std::vector<Point>{{300, 50}, {300, 590}}));
    EXPECT_EQ(start[1]->points, (std::vector<Point>{{300, 620}, {300, 800}}));
    EXPECT_EQ(canvas.Texts("タスク開始時間").front()->points[0], (Point{304, 570}));
    EXPECT_EQ(canvas.Texts("04:50").front()->points[0], (Point{306, 780}));
    const auto end = canvas.Strokes(CanvasOpKind::Line, kPenTaskEnd.colour);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]->points[0], (Point{taskEnd + 10, 620}));
    EXPECT_EQ(canvas.Texts("タスク終了").front()->points[0], (Point{taskEnd + 14, textY}));
  }
}

TEST_F(RenderGraphsTest, TaskEndBeforeTheTaskStartIsNotDrawn) {
  Add(1000, 290).taskEndIndex = 200;
  Recompute();
  view.viewEnd = 1000;
  Render();
  EXPECT_TRUE(canvas.Strokes(CanvasOpKind::Line, kPenTaskEnd.colour).empty());
  EXPECT_TRUE(canvas.Texts("タスク終了").empty());
}

TEST_F(RenderGraphsTest, ResetMarksAtTheWindowStartAndNeverAtPositionZero) {
  Recording& slot = Add(2000, 0);
  slot.resetCount = 2;
  slot.resetIndex[0] = 0;
  slot.resetIndex[1] = 100;
  Recompute();
  view.viewEnd = 1000;
  Render();
  auto lines = canvas.Strokes(CanvasOpKind::Line, kPenReset.colour);
  ASSERT_EQ(lines.size(), 2u);  // only the mark at 100
  EXPECT_EQ(lines[0]->points[0].x, 110);
  EXPECT_EQ(lines[1]->points[0].x, 111);
  view.viewStart = 100;
  view.viewEnd = 1100;
  canvas.ops.clear();
  Render();
  lines = canvas.Strokes(CanvasOpKind::Line, kPenReset.colour);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->points, (std::vector<Point>{{12, 620}, {12, 800}}));
  EXPECT_EQ(lines[1]->points[0].x, 13);
  EXPECT_EQ(canvas.Texts("RESET").front()->points[0], (Point{16, 780}));
  EXPECT_EQ(canvas.Texts("RESET").front()->colour, kMarkerColor[9]);
}

TEST_F(RenderGraphsTest, NumberedMarksDrawAllLinesBeforeTheDigits) {
  Recording& slot = Add(1000, 0);
  for (int digit = 1; digit <= 9; ++digit) {
    slot.numberedMarkCount[digit - 1] = 1;
    slot.numberedMarkIndex[digit - 1][0] = 500;
  }
  Recompute();
  view.viewEnd = 1000;
  Render();
  std::vector<const CanvasOp*> marks;  // lines at x 510 / 511 and texts at 514
  for (const CanvasOp& op : canvas.ops) {
    const bool markLine = op.kind == CanvasOpKind::Line && op.points[0].y == 620 &&
                          (op.points[0].x == 510 || op.points[0].x == 511);
    const bool digit = op.kind == CanvasOpKind::Text && op.points[0] == Point{514, 780};
    if (markLine || digit) marks.push_back(&op);
  }
  ASSERT_EQ(marks.size(), 27u);
  EXPECT_EQ(marks[0]->colour, kMarkerColor[0]);
  EXPECT_EQ(marks[17]->colour, kMarkerColor[8]);  // digit 9's lines last
  EXPECT_EQ(marks[17]->points[0].x, 511);
  for (int digit = 1; digit <= 9; ++digit) {
    EXPECT_EQ(marks[17 + digit]->text, std::to_string(digit));
    EXPECT_EQ(marks[17 + digit]->colour, kMarkerColor[digit - 1]);
  }
}

// StO2 of 65 % with no measurement (0) at positions 100 .. 149.
void AddStO2WithGap(Recording& slot, int32_t samples) {
  std::vector<float> stO2(static_cast<size_t>(samples), 65.0f);
  std::fill(stO2.begin() + 100, stO2.begin() + 150, 0.0f);
  SetCurve(slot, Curve::StO2, stO2);
}

void RenderGraphsTest::RenderCorrectedStO2(Recording& slot) {
  slot.intervalMs = 1000;
  AddStO2WithGap(slot, 1000);
  inputs.choices.statistics.baseline = {true, -10.0, 0.0, true};
  inputs.listSelection = 0;
  RecomputeAnalysis(loaded, result, 0, true, inputs.choices);
  view.viewEnd = 1000;
  Render();
}

TEST_F(RenderGraphsTest, BrainStO2GapBreaksThePolylineInBothGraphs) {
  AddStO2WithGap(Add(1000, 0), 1000);
  Recompute();
  view.viewEnd = 1000;
  Render();
  for (const bool upper : {true, false}) {
    const auto runs = Curves(kStO2Pink, upper);
    ASSERT_EQ(runs.size(), 2u) << upper;
    EXPECT_EQ(runs[0]->points.back().x, 109);
    EXPECT_EQ(runs[1]->points.front().x, 160);
  }
  // The new run starts with the first-point clamp: 65 % lies at 266 - 27 = 239 in the upper graph.
  EXPECT_EQ(Curves(kStO2Pink, true)[1]->points.front().y, 239);
  // In derivative form a position is left out when either subtracted value is a gap.
  inputs.choices.curve = CurveMode::Derivative;
  canvas.ops.clear();
  Render();
  const auto runs = Curves(kStO2Pink, true);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->points.back().x, 108);
  EXPECT_EQ(runs[1]->points.front().x, 160);
}

// The centre lines of the upper and the lower graph: (upper, y).
constexpr std::array<std::pair<bool, int>, 2> kStO2Centres{
    {{true, 50 + 540 / 2}, {false, 620 + 180 / 2}}};

// StO2 corrected with the other curves lies around 0: the graphs read the corrected set, draw it
// on a scale centred on 0 and keep its no-measurement positions as gaps.
TEST_F(RenderGraphsTest, CorrectedStO2IsDrawnAroundTheCentreWithItsGaps) {
  RenderCorrectedStO2(Add(1000, 200));  // 65 % throughout the window -10 .. 0 s: corrected to 0
  for (const auto& [upper, centre] : kStO2Centres) {
    const auto runs = Curves(kStO2Pink, upper);
    ASSERT_EQ(runs.size(), 2u) << upper;
    EXPECT_EQ(runs[0]->points.back().x, 109);
    EXPECT_EQ(runs[1]->points.front().x, 160);
    for (const CanvasOp* run : runs) {
      for (const Point& p : run->points) EXPECT_EQ(p.y, centre) << upper;
    }
  }
  // The StO2 labels run through 0 to negative percentages, in both graphs.
  const auto below = canvas.Texts("-20.0");
  ASSERT_EQ(below.size(), 2u);
  EXPECT_LT(below[0]->points[0].y, 590);
  EXPECT_GT(below[1]->points[0].y, 620);
  EXPECT_EQ(below[0]->points[0].x, 14);
}

// The muscle instrument draws its StO2 through zeros as measured; corrected, the mark is no value
// and every curve swings around the centre line as the corrected haemoglobin does.
TEST_F(RenderGraphsTest, MuscleCorrectedStO2IsCentredAndBrokenWhereItHasNoMeasurement) {
  loaded.deviceKind = DeviceKind::Muscle;
  RenderCorrectedStO2(AddDataset(loaded, Seconds(1000), 200));
  for (const auto& [upper, centre] : kStO2Centres) {
    const auto runs = Curves(kStO2Pink, upper);
    ASSERT_EQ(runs.size(), 2u) << upper;
    EXPECT_EQ(runs[1]->points.front().y, centre) << upper;
  }
}

TEST_F(RenderGraphsTest, MuscleStO2IsDrawnThroughZeros) {
  loaded.deviceKind = DeviceKind::Muscle;
  Recording& slot = AddDataset(loaded, Seconds(1000), 0);
  AddStO2WithGap(slot, 1000);
  Recompute();
  view.viewEnd = 1000;
  Render();
  EXPECT_EQ(Curves(kStO2Pink, true).size(), 1u);
  EXPECT_EQ(Curves(kStO2Pink, false).size(), 1u);
  EXPECT_EQ(canvas.Texts("[■ STO2]").front()->points[0], (Point{480, 5}));
}

TEST_F(RenderGraphsTest, ComparisonDrawsEveryDatasetInListOrderTheSelectedBright) {
  Add(800, 50);
  Add(800, 100);
  Add(800, 20);
  Recompute(1);
  inputs.choices.mode = AnalysisMode::Comparison;
  view.viewEnd = 1000;
  Render(1);
  std::vector<const CanvasOp*> upper;
  for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Polyline)) {
    if (op->points[0].y < 600 && (op->colour == kRed || op->colour == kDimRed)) {
      upper.push_back(op);
    }
  }
  ASSERT_EQ(upper.size(), 3u);
  EXPECT_EQ(upper[0]->colour, kDimRed);
  EXPECT_EQ(upper[1]->colour, kRed);
  EXPECT_EQ(upper[2]->colour, kDimRed);
  // Aligned at position 100: the datasets start at positions 50, 0 and 80.
  EXPECT_EQ(upper[0]->points.front().x, 60);
  EXPECT_EQ(upper[1]->points.front().x, 10);
  EXPECT_EQ(upper[2]->points.front().x, 90);
  EXPECT_EQ(upper[2]->points.back().x, 878 + 10);  // the result's last position 879 is not drawn
  EXPECT_EQ(Curves(kRed, false).size(), 1u);       // the lower graph: the selected one only
}

TEST_F(RenderGraphsTest, HiddenCurvesLeaveOnlyGridLabelsEventLinesAndFrames) {
  Add(1000, 300);
  Recompute();
  view.viewEnd = 1000;
  view.curveVisible = {};
  Render();
  EXPECT_TRUE(canvas.OfKind(CanvasOpKind::Polyline).empty());
  EXPECT_EQ(canvas.Strokes(CanvasOpKind::Line, kPenTaskStart.colour).size(), 2u);
  EXPECT_EQ(canvas.Texts("[□ OXHb]").size(), 1u);
}

TEST_F(RenderGraphsTest, TimeAxesShowTheClockOfTheStartText) {
  Add(1000, 0).startDateTime = u"2026年05月12日 10時30分15秒";
  Recompute();
  view.viewEnd = 999;
  Render();
  // 10:30:15 at position 0, a 120 s step: the first tick 10:32:00 at position 105.
  const auto labels = canvas.Texts("10:32:00");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->points[0], (Point{119, 54}));
  EXPECT_EQ(labels[1]->points[0], (Point{119, 624}));
}

TEST_F(RenderGraphsTest, LowerAxisBeforeTheSelectedDatasetCountsFromMinusOne) {
  Add(800, 400);
  Add(800, 100);  // starts at position 300
  Recompute(1);
  view.viewEnd = 1000;
  Render(1);
  // selectedTime is -1 up to position 299: t0 = -1, the first tick 0 s falls on position 300.
  const auto lower = canvas.Texts("00:00");
  ASSERT_FALSE(lower.empty());
  EXPECT_EQ(lower.back()->points[0], (Point{314, 624}));
  const auto curve = Curves(kRed, false);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0]->points.front().x, 310);
}

// Calls back into RenderGraphs from inside a redraw, as a pumped paint event would.
class ReentrantCanvas : public RecordingCanvas {
 public:
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) override {
    RecordingCanvas::FillRect(left, top, right, bottom, colour);
    if (onFill) onFill();
  }
  std::function<void()> onFill;
};

TEST_F(RenderGraphsTest, ANestedCallDrawsNothing) {
  Add(1000, 0);
  Recompute();
  view.viewEnd = 1000;
  ReentrantCanvas reentrant;
  int64_t clockInNestedCall = 0;
  bool nested = false;
  reentrant.onFill = [&] {
    if (nested) return;
    nested = true;
    clockInNestedCall = state.lastRenderClock;
    const size_t before = reentrant.ops.size();
    RenderGraphs(0, {loaded, result, view, geometry}, inputs, state, reentrant);
    EXPECT_EQ(reentrant.ops.size(), before);
    EXPECT_EQ(state.lastRenderClock, clockInNestedCall);
  };
  state.lastRenderClock = -7;
  RenderGraphs(0, {loaded, result, view, geometry}, inputs, state, reentrant);
  EXPECT_NE(clockInNestedCall, -7);
  EXPECT_EQ(reentrant.OfKind(CanvasOpKind::Present).size(), 1u);
  EXPECT_EQ(reentrant.OfKind(CanvasOpKind::Fill).size(), 1u);
  EXPECT_FALSE(state.renderBusy);
  // A call while the flag is set leaves everything as it was.
  state.renderBusy = true;
  state.lastRenderClock = -7;
  Render();
  EXPECT_TRUE(canvas.ops.empty());
  EXPECT_EQ(state.lastRenderClock, -7);
}

TEST(ViewDecimation, KeepsFirstLowestHighestAndLastPerColumn) {
  std::vector<Point> points{{5, 10}, {6, 20}, {6, 25}, {6, 3}, {6, 40}, {6, 22}, {6, 30},
                            {7, 1},  {7, 2},  {8, 9},  {8, 1}, {8, 9},  {8, 50}, {8, 9}};
  points.resize(DecimatePolyline(points));
  EXPECT_EQ(points, (std::vector<Point>{{5, 10},
                                        {6, 20},
                                        {6, 3},
                                        {6, 40},
                                        {6, 30},
                                        {7, 1},
                                        {7, 2},
                                        {8, 9},
                                        {8, 1},
                                        {8, 50},
                                        {8, 9}}));
  // Extremes equal to the first or the last are not repeated; the lowest comes before the
  // highest wherever they lie.
  std::vector<Point> ends{{1, 0},  {1, 5}, {1, 9},  {1, 4}, {1, 7}, {1, 3}, {2, 10},
                          {2, 50}, {2, 3}, {2, 20}, {3, 4}, {3, 8}, {3, 8}};
  ends.resize(DecimatePolyline(ends));
  EXPECT_EQ(ends, (std::vector<Point>{
                      {1, 0}, {1, 9}, {1, 3}, {2, 10}, {2, 3}, {2, 50}, {2, 20}, {3, 4}, {3, 8}}));
  std::vector<Point> none;
  EXPECT_EQ(DecimatePolyline(none), 0u);
}

// Polylines of a series found by computing, checking and thinning every sample on its own.
std::vector<std::vector<Point>> PerSamplePolylines(const HorizontalScale& scale,
                                                   const VerticalMap& map,
                                                   const SeriesSource& source, int32_t from,
                                                   int32_t to) {
  const auto value = [&](int64_t j) {
    const auto at = static_cast<int32_t>(j);
    return source.derivative
               ? DerivativeAt(source.values, at, source.halfWidth, source.first, source.last)
               : source.values[at];
  };
  const auto gap = [&](int32_t j) {
    if (!source.gaps) return false;
    const float floor = source.gaps.floor;
    if (!source.derivative) return source.values[j] <= floor;
    const int32_t lo = std::max(j - source.halfWidth, source.first);
    const int32_t hi = std::min(j + source.halfWidth + 1, source.last);
    return source.values[lo] <= floor || source.values[hi] <= floor;
  };
  std::vector<std::vector<Point>> polylines;
  std::vector<Point> run;
  ColumnExtremes column;
  bool open = false;
  bool columnStartsRun = false;
  int64_t runFirst = -1;
  const auto closeColumn = [&] {
    if (!open) return;
    const auto y = [&](double key, bool firstOfRun) {
      return map.Y(static_cast<float>(key), firstOfRun);
    };
    std::array<Point, 4> kept;
    const int n = KeptPoints(column.x,
                             {y(column.first, columnStartsRun), y(column.low, false),
                              y(column.high, false), y(column.last, false)},
                             column.single, kept.data());
    run.insert(run.end(), kept.begin(), kept.begin() + n);
    open = false;
  };
  const auto endRun = [&] {
    closeColumn();
    if (run.size() >= 2) polylines.push_back(run);
    run.clear();
    runFirst = -1;
  };
  for (int32_t j = from; j < to; ++j) {
    if (gap(j)) {
      endRun();
      continue;
    }
    if (runFirst < 0) runFirst = j;
    const int32_t x = scale.XOf(j);
    if (open && column.x != x) closeColumn();
    if (open) {
      column.Add(value(j));
    } else {
      column.Start(x, value(j));
      columnStartsRun = j == runFirst;
      open = true;
    }
  }
  endRun();
  return polylines;
}

std::vector<std::vector<Point>> PolylinesOf(const SeriesPolylines& found) {
  std::vector<std::vector<Point>> polylines;
  uint32_t begin = 0;
  for (const uint32_t end : found.ends) {
    polylines.emplace_back(found.points.begin() + begin, found.points.begin() + end);
    begin = end;
  }
  return polylines;
}

// The polylines FindPolylines finds with `map`, without keeping the column values. Those MapColumns
// maps with `map` from the values kept with another map (shifted, scaled and clamped elsewhere)
// must be the same.
std::vector<std::vector<Point>> DrawnPolylines(const HorizontalScale& scale, const VerticalMap& map,
                                               const SeriesSource& source, int32_t from,
                                               int32_t to) {
  const PixelColumns columns(scale);
  SeriesPolylines found, remapped;
  FindPolylines(columns, map, source, from, to, found, false);
  const VerticalMap other{map.base + 37.0, map.reference,     map.scale * 0.5,
                          map.top + 20,    map.innerTop + 20, map.bottom - 20};
  FindPolylines(columns, other, source, from, to, remapped, true);
  MapColumns(map, remapped);
  EXPECT_EQ(PolylinesOf(remapped), PolylinesOf(found));
  return PolylinesOf(found);
}

// The column extremes found in vector lanes (derivatives divided once per column inside the
// series) and the columns checked for gaps as a whole give exactly the polylines of computing
// every sample separately, with the SSE2 mapping of the kept points and with the scalar one: at
// the series' edges where the derivative window is cut, in wide and
// narrow columns, with StO2 gaps inside columns, at column edges and within a derivative window of
// a column (the derivatives between them read stretch by stretch), with equal values in a column,
// and with NaN and infinite values; and for a corrected StO2, whose gaps are kNoMeasurement among
// values of either sign.
TEST(ViewDecimation, ColumnPathsGiveThePolylinesOfPerSampleComputing) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> level(0.5f, 1.5f);
  std::vector<float> values(4000);
  for (float& v : values) v = level(rng);
  std::vector<float> withGaps = values;
  for (const int32_t at : {40, 41, 700, 1333, 1334, 1335, 2200, 3990}) withGaps[at] = 0.0f;
  std::fill(withGaps.begin() + 2500, withGaps.begin() + 2620, -1.0f);
  // Few distinct values: columns hold ties, and the first of equal extremes must be kept.
  std::vector<float> coarse = withGaps;
  for (float& v : coarse) v = v > 0.0f ? std::round(v * 4.0f) / 4.0f : v;
  // NaN and infinite values (a moving average over an infinite sample gives them): a NaN is passed
  // over unless it comes first in a column; both map to the graph's edges.
  std::vector<float> odd = withGaps;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int32_t at = 5; at < 4000; at += 37) odd[at] = at % 3 == 0 ? nan : at % 3 == 1 ? inf : -inf;
  std::fill(odd.begin() + 1000, odd.begin() + 1100, nan);
  // The first derivatives inside the series for half widths 5 and 30 subtract a NaN, in columns
  // that the derivatives near the series' start (their windows cut) opened.
  odd[14] = odd[64] = nan;
  std::vector<float> marked = withGaps;
  for (float& v : marked) v = v > 0.0f ? v - 1.0f : kNoMeasurement;
  const VerticalMap map{0.0, 1.0, 150.0, 50, 60, 500};
  const int32_t first = 3, last = 3996;
  const GapRule none, positive{true, 0.0f}, markedGaps{true, kNoMeasurement};
  for (const float pixelsPerPosition : {0.0025f, 0.13f, 1.5f}) {
    const HorizontalScale scale{0, 4000, pixelsPerPosition, 52.0};
    for (const auto& [series, gaps] : {std::pair<std::span<const float>, GapRule>{values, none},
                                       {withGaps, positive},
                                       {coarse, positive},
                                       {odd, positive},
                                       {odd, none},
                                       {marked, markedGaps}}) {
      for (const int32_t halfWidth : {0, 1, 5, 30}) {
        for (const bool derivative : {false, true}) {
          if (!derivative && halfWidth > 0) continue;
          const SeriesSource source{series, derivative, halfWidth, first, last, gaps};
          const int32_t from = derivative ? first : 0, to = derivative ? last : 4000;
          const auto expected = PerSamplePolylines(scale, map, source, from, to);
          for (const bool scalar : {false, true}) {
            UseScalarColumnWork(scalar);
            EXPECT_EQ(DrawnPolylines(scale, map, source, from, to), expected)
                << pixelsPerPosition << " gaps " << gaps.active << " floor " << gaps.floor
                << " half width " << halfWidth << " derivative " << derivative << " scalar "
                << scalar;
          }
          UseScalarColumnWork(false);
          // Seven runs between the gaps; a derivative window reaching a gap splits a run further.
          EXPECT_GE(expected.size(), gaps ? 7u : 1u);
          EXPECT_TRUE(gaps || expected.size() == 1u || series.data() == odd.data());
        }
      }
    }
  }
}

// Columns read from the block extremes of a summary give the polylines of computing every sample:
// columns of thousands of positions (coarser blocks), of a few blocks and of about one block, whose
// boundaries fall inside blocks; gaps, NaN and infinities inside blocks and across them; standard
// and derivative curves; a summary of another half width is not used for the derivative; the marks
// of a corrected StO2 in blocks of values of either sign.
TEST(ViewDecimation, SummarisedColumnsGiveThePolylinesOfPerSampleComputing) {
  std::mt19937 rng(6);
  std::uniform_real_distribution<float> level(0.5f, 1.5f), chance(0.0f, 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values(60000);
  for (float& v : values) v = level(rng);
  std::vector<float> odd = values;
  for (size_t j = 0; j < odd.size(); ++j) {
    const float c = chance(rng);
    if (c < 0.002f) odd[j] = 0.0f;  // a gap
    if (c > 0.999f) odd[j] = j % 3 == 0 ? nan : j % 3 == 1 ? inf : -inf;
  }
  std::fill(odd.begin() + 20000, odd.begin() + 21500, nan);
  std::fill(odd.begin() + 30001, odd.begin() + 30700, -1.0f);
  odd[45678] = 40.0f;  // one spike inside a coarse block
  std::vector<float> marked = odd;
  for (float& v : marked) v = v > 0.0f || std::isnan(v) ? v - 1.0f : kNoMeasurement;
  const VerticalMap map{0.0, 1.0, 150.0, 50, 60, 500};
  const int32_t first = 3, last = 59996;
  const GapRule none, positive{true, 0.0f}, markedGaps{true, kNoMeasurement};
  for (const float pixelsPerPosition : {0.0007f, 0.011f, 0.031f}) {
    const HorizontalScale scale{0, 60000, pixelsPerPosition, 52.0};
    for (const auto& [series, gaps] : {std::pair<std::span<const float>, GapRule>{values, none},
                                       {odd, positive},
                                       {odd, none},
                                       {marked, markedGaps}}) {
      for (const int32_t halfWidth : {0, 5, 30}) {
        for (const bool derivative : {false, true}) {
          if (!derivative && halfWidth > 0) continue;
          SeriesSource source{series, derivative, halfWidth, first, last, gaps};
          const int32_t from = derivative ? first : 0, to = derivative ? last : 60000;
          const auto expected = PerSamplePolylines(scale, map, source, from, to);
          for (const int32_t summarisedWidth : {halfWidth, halfWidth + 1}) {
            SeriesSummary summary;
            Summarise(series, summarisedWidth, summary);
            source.summary = &summary;
            for (const bool scalar : {false, true}) {
              UseScalarColumnWork(scalar);
              EXPECT_EQ(DrawnPolylines(scale, map, source, from, to), expected)
                  << pixelsPerPosition << " gaps " << gaps.active << " floor " << gaps.floor
                  << " half width " << halfWidth << " summarised for " << summarisedWidth
                  << " derivative " << derivative << " scalar " << scalar;
            }
            UseScalarColumnWork(false);
          }
          EXPECT_GE(expected.size(), gaps ? 10u : 1u);
        }
      }
    }
  }
}

// A frame takes the polylines of the frame before by their key, and their column values where only
// the vertical map differs and they were kept; a series without a summary build is never taken; the
// polylines a frame on another scale cannot take lend their memory to it, so that a moving window
// holds one frame's polylines, not two.
TEST(PolylineCache, TakesByKeyAndReusesWhatAnotherScaleCannotTake) {
  const std::vector<float> values(100, 1.0f);
  const auto keyOf = [&values](uint64_t build, float pixelsPerPosition, double base) {
    const SeriesSource source{values, false, 0, 0, 99, GapRule{}};
    PolylineKey key = KeyOf(source, HorizontalScale{0, 100, pixelsPerPosition, 52.0},
                            VerticalMap{base, 1.0, 150.0, 50, 60, 500}, 0, 100);
    key.columns.build = build;
    return key;
  };
  PolylineCache cache;
  CacheHit hit = CacheHit::Polylines;
  cache.StartFrame();
  SeriesPolylines* kept = &cache.Take(keyOf(7, 0.5f, 300.0), hit);
  EXPECT_EQ(hit, CacheHit::None);
  SeriesPolylines* unsummarised = &cache.Take(keyOf(0, 0.5f, 300.0), hit);
  EXPECT_EQ(hit, CacheHit::None);
  cache.EndFrame();

  cache.StartFrame();
  EXPECT_EQ(&cache.Take(keyOf(7, 0.5f, 300.0), hit), kept);
  EXPECT_EQ(hit, CacheHit::Polylines);
  EXPECT_NE(&cache.Take(keyOf(0, 0.5f, 300.0), hit), unsummarised);
  EXPECT_EQ(hit, CacheHit::None);
  cache.EndFrame();

  // Each frame draws one series; where none was found, `keeps` stands for a search that kept the
  // column values or not.
  for (const auto& [what, build, base, keeps, expected] :
       {std::tuple{"another build", 8, 300.0, false, CacheHit::None},
        std::tuple{"another map, no values kept", 8, 301.0, true, CacheHit::None},
        std::tuple{"the same build and map", 8, 301.0, false, CacheHit::Polylines},
        std::tuple{"another map, values kept", 8, 300.0, false, CacheHit::Columns},
        std::tuple{"the build before", 7, 300.0, false, CacheHit::None}}) {
    cache.StartFrame();
    EXPECT_TRUE(cache.DrewOn(HorizontalScale{0, 100, 0.5f, 52.0})) << what;
    EXPECT_FALSE(cache.DrewOn(HorizontalScale{0, 100, 0.25f, 52.0})) << what;
    SeriesPolylines& taken = cache.Take(keyOf(build, 0.5f, base), hit);
    EXPECT_EQ(hit, expected) << what;
    if (hit == CacheHit::None) taken.columnsKept = keeps;
    cache.EndFrame();
  }
  cache.StartFrame();
  SeriesPolylines* before = &cache.Take(keyOf(7, 0.5f, 300.0), hit);
  EXPECT_EQ(hit, CacheHit::Polylines);
  cache.EndFrame();
  cache.StartFrame();  // the window moved: the frame before's memory serves
  EXPECT_EQ(&cache.Take(keyOf(7, 0.25f, 300.0), hit), before);
  EXPECT_EQ(hit, CacheHit::None);
  cache.EndFrame();

  // A series drawn with two maps, its column values kept with the first: each map takes its own
  // polylines, though the values come first.
  cache.StartFrame();
  cache.Take(keyOf(9, 0.5f, 300.0), hit).columnsKept = true;
  SeriesPolylines* second = &cache.Take(keyOf(9, 0.5f, 301.0), hit);
  cache.EndFrame();
  cache.StartFrame();
  EXPECT_EQ(&cache.Take(keyOf(9, 0.5f, 301.0), hit), second);
  EXPECT_EQ(hit, CacheHit::Polylines);
  cache.Take(keyOf(9, 0.5f, 300.0), hit);
  EXPECT_EQ(hit, CacheHit::Polylines);
  cache.EndFrame();
}

}  // namespace
}  // namespace pallvane
