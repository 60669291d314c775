// Geometry, horizontal and vertical mappings, scale labels, clocks and time axes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/graph_scales.h"
#include "view/recording_canvas.h"

namespace pallvane {
namespace {

// A 1050 x 1050 screen: W = 1020 (a 1000-pixel plot), H = 810, q = 180, U = 540.
GraphGeometry TestGeometry() {
  return MakeGraphGeometry(1050, 1050);
}

const CanvasOp* TextAt(const RecordingCanvas& canvas, int32_t x, int32_t y) {
  for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Text)) {
    if (op->points[0] == Point{x, y}) return op;
  }
  return nullptr;
}

TEST(ViewGeometry, ScreenWidthIsClampedAndBandsFollowTheHeight) {
  const GraphGeometry narrow = MakeGraphGeometry(800, 728);
  EXPECT_EQ(narrow.screenWidth, 960);
  EXPECT_EQ(narrow.graphWidth, 930);
  EXPECT_EQ(narrow.graphHeight, 488);
  EXPECT_EQ(narrow.lowerHeight, 99);  // (488 - 90) / 4, truncated
  EXPECT_EQ(narrow.upperHeight, 297);
  EXPECT_EQ(MakeGraphGeometry(2560, 1400).graphWidth, 2018);
}

TEST(ViewGeometry, ZoomEntriesDoubleFromHalfAndBadSelectionIsOne) {
  EXPECT_EQ(ZoomFactorOf(0), 0.5f);
  EXPECT_EQ(ZoomFactorOf(1), 1.0f);
  EXPECT_EQ(ZoomFactorOf(12), 2048.0f);
  EXPECT_EQ(ZoomFactorOf(-1), 1.0f);
  EXPECT_EQ(ZoomFactorOf(13), 1.0f);
}

TEST(ViewScale, HorizontalMappingCompressesButNeverStretches) {
  const GraphGeometry g = TestGeometry();
  // 300 positions: one pixel each; the last drawn position 298 lies at x = 308.
  const HorizontalScale shortResult = MakeHorizontalScale({0, 299}, 300, false, g);
  EXPECT_EQ(shortResult.end, 299);
  EXPECT_EQ(shortResult.pixelsPerPosition, 1.0f);
  EXPECT_EQ(shortResult.XOf(298), 308);
  // Derivative mode stops one position earlier.
  EXPECT_EQ(MakeHorizontalScale({0, 299}, 300, true, g).end, 298);
  // 5000 positions on 1000 pixels.
  const HorizontalScale wide = MakeHorizontalScale({100, 5100}, 9000, false, g);
  EXPECT_EQ(wide.pixelsPerPosition, 0.2f);
  EXPECT_EQ(wide.XOf(100), 10);
  EXPECT_EQ(wide.XOf(104), 10);
  EXPECT_EQ(wide.XOf(105), 11);
  EXPECT_EQ(wide.XOf(2600), 510);
  // An empty window keeps one pixel per position.
  EXPECT_EQ(PixelsPerPosition(1000, 50, 50), 1.0f);
  EXPECT_EQ(PixelsPerPosition(1000, 50, 10), 1.0f);
}

TEST(ViewScale, EventLinesClearTheFrameAtTheFirstTwoPositions) {
  const HorizontalScale scale{100, 1100, 1.0f};
  EXPECT_EQ(scale.EventLineX(100), 12);
  EXPECT_EQ(scale.EventLineX(101), 12);
  EXPECT_EQ(scale.EventLineX(102), 12);
  EXPECT_EQ(scale.EventLineX(150), 60);
}

TEST(ViewScale, UpperVerticalMappingByCurveKind) {
  const GraphGeometry g = TestGeometry();  // U = 540, centre line 320
  // Brain StO2 at 1x: 60 % at 0.4 U below the top, 100 % on the top line, 0 % clamped inside.
  const VerticalMap brainStO2 = UpperCurveMap(Curve::StO2, DeviceKind::Brain, false, g, 0, 1.0f);
  EXPECT_EQ(brainStO2.Y(60.0f, false), 50 + 216);
  EXPECT_EQ(brainStO2.Y(100.0f, true), 50);
  EXPECT_EQ(brainStO2.Y(100.0f, false), 51);  // further points stay below the top line
  EXPECT_EQ(brainStO2.Y(0.0f, false), 589);   // U + 49
  // The fixed 60 % does not move with the zoom, but does with the offset.
  EXPECT_EQ(UpperCurveMap(Curve::StO2, DeviceKind::Brain, false, g, 0, 8.0f).Y(60.0f, false), 266);
  EXPECT_EQ(UpperCurveMap(Curve::StO2, DeviceKind::Brain, false, g, -30, 1.0f).Y(60.0f, false),
            236);
  // Brain haemoglobin: 2U pixels per mM around the centre line, times the zoom.
  const VerticalMap brainHb = UpperCurveMap(Curve::OxHb35, DeviceKind::Brain, false, g, 0, 2.0f);
  EXPECT_EQ(brainHb.Y(0.0625f, false), 320 - 135);
  EXPECT_EQ(brainHb.Y(0.1f, false), 103);  // 0.1f is slightly above 0.1: 103.99999 truncates
  // Muscle haemoglobin stands on the bottom line, centred in derivative form.
  EXPECT_EQ(UpperCurveMap(Curve::OxHb, DeviceKind::Muscle, false, g, 0, 1.0f).Y(0.25f, false),
            590 - 135);
  EXPECT_EQ(UpperCurveMap(Curve::OxHb, DeviceKind::Muscle, true, g, 0, 1.0f).Y(0.25f, false),
            320 - 135);
  // Muscle StO2: 70 % at 0.3 U; centred StO2 refers to 0.
  EXPECT_EQ(UpperCurveMap(Curve::StO2, DeviceKind::Muscle, false, g, 0, 1.0f).Y(70.0f, false), 212);
  EXPECT_EQ(UpperCurveMap(Curve::StO2, DeviceKind::Muscle, true, g, 0, 1.0f).Y(-20.0f, false), 428);
}

TEST(ViewScale, AbsurdValuesStayInsideTheGraph) {
  const GraphGeometry g = TestGeometry();
  const VerticalMap map = UpperCurveMap(Curve::OxHb35, DeviceKind::Brain, false, g, 0, 2048.0f);
  EXPECT_EQ(map.Y(1e30f, false), 51);
  EXPECT_EQ(map.Y(-1e30f, false), 589);
  EXPECT_EQ(map.Y(std::numeric_limits<float>::quiet_NaN(), true), 50);
}

TEST(ViewScale, LowerVerticalMappingHasARealStO2ScaleOnSmallScreens) {
  // H = 462: q = 93, U = 279, lower graph 359 .. 452.
  const GraphGeometry g = MakeGraphGeometry(1024, 702);
  ASSERT_EQ(g.lowerHeight, 93);
  const VerticalMap stO2 = LowerCurveMap(Curve::StO2, DeviceKind::Brain, 0, g);
  EXPECT_DOUBLE_EQ(stO2.scale, 0.93);
  EXPECT_EQ(stO2.base, 37 + 359);
  EXPECT_EQ(stO2.Y(50.0f, false), 405);  // trunc(396 + 9.3)
  EXPECT_EQ(stO2.Y(100.0f, true), 359);
  EXPECT_EQ(stO2.Y(100.0f, false), 360);
  EXPECT_EQ(stO2.Y(0.0f, false), 451);
  // Muscle haemoglobin in derivative data is centred on the lower graph too.
  EXPECT_EQ(LowerCurveMap(Curve::OxHb, DeviceKind::Muscle, 1, g).base, 46 + 359);
  EXPECT_EQ(LowerCurveMap(Curve::OxHb, DeviceKind::Muscle, 0, g).base, 452);
}

struct LabelCase {
  float zoom;
  int32_t x;
  int32_t y;
  const char* text;
};

TEST(ViewScale, UpperBrainLabelsFollowTheZoom) {
  const GraphGeometry g = TestGeometry();  // W - 10 = 1010, centre line 320, U / 5 = 108
  const std::vector<LabelCase> cases{
      {2.0f, 952, 320 + 108 - 16, "-0.050"},   // k = 1, 57.6 from the edge
      {2.0f, 960, 320 - 108 - 16, "0.050"},    // k = -1, 49.6
      {1.0f, 960, 320 - 16, "0.000"},          // k = 0: no "-0.000"
      {16.0f, 952, 320 - 108 - 16, "0.0063"},  // step 0.00625: four decimals at 57.6
      {256.0f, 944, 320 - 108 - 16, "0.00039"},
      {2048.0f, 936, 320 - 108 - 16, "0.000049"},  // W - 83.6 truncated
      {2048.0f, 928, 320 + 108 - 16, "-0.000049"},
  };
  for (const LabelCase& c : cases) {
    RecordingCanvas canvas;
    DrawUpperGridAndScales(canvas, g, {DeviceKind::Brain, false, 0, c.zoom, false});
    const CanvasOp* label = TextAt(canvas, c.x, c.y);
    ASSERT_NE(label, nullptr) << "zoom " << c.zoom << " " << c.text;
    EXPECT_EQ(label->text, c.text);
    EXPECT_EQ(label->font, FontRole::Bold);
    EXPECT_EQ(label->colour, (Rgb{64, 64, 64}));
  }
}

TEST(ViewScale, StO2LabelsStandLeftOnlyWithStO2Data) {
  const GraphGeometry g = TestGeometry();
  RecordingCanvas without;
  DrawUpperGridAndScales(without, g, {DeviceKind::Brain, false, 0, 1.0f, false});
  EXPECT_EQ(TextAt(without, 14, 304), nullptr);
  RecordingCanvas with;
  DrawUpperGridAndScales(with, g, {DeviceKind::Brain, false, 0, 1.0f, true});
  ASSERT_NE(TextAt(with, 14, 304), nullptr);
  EXPECT_EQ(TextAt(with, 14, 304)->text, "50.0");  // 60 - 0.5 * 20
  EXPECT_EQ(TextAt(with, 14, 196)->text, "70.0");
  // In derivative form the StO2 scale is centred on 0.
  RecordingCanvas centred;
  DrawUpperGridAndScales(centred, g, {DeviceKind::Brain, true, 0, 4.0f, true});
  EXPECT_EQ(TextAt(centred, 14, 196)->text, "5.0");
  EXPECT_EQ(TextAt(centred, 14, 412)->text, "-5.0");
}

TEST(ViewScale, MuscleBottomLayoutShowsNoNegativeValues) {
  const GraphGeometry g = TestGeometry();  // bottom line 590
  RecordingCanvas canvas;
  DrawUpperGridAndScales(canvas, g, {DeviceKind::Muscle, false, 0, 1.0f, false});
  // Grid lines at 590 - k * 108 for k = -10 .. 14, strictly inside 50 .. 590.
  std::vector<int32_t> gridY;
  for (const CanvasOp* line : canvas.Strokes(CanvasOpKind::Line, {192, 192, 192})) {
    gridY.push_back(line->points[0].y);
  }
  EXPECT_EQ(gridY, (std::vector<int32_t>{482, 374, 266, 158}));
  EXPECT_EQ(TextAt(canvas, 960, 574), nullptr);  // k = 0: label y 574 is not above U + 34
  EXPECT_EQ(TextAt(canvas, 960, 466)->text, "0.200");
  EXPECT_EQ(TextAt(canvas, 14, 466)->text, "20.0");  // (1 - 3.5) * 20 + 70
  // Raised by 200 pixels, the negative values would show below the bottom line: they do not.
  RecordingCanvas raised;
  DrawUpperGridAndScales(raised, g, {DeviceKind::Muscle, false, -200, 1.0f, false});
  EXPECT_NE(TextAt(raised, 960, 374), nullptr);  // k = 0 at 390 - 16
  EXPECT_EQ(TextAt(raised, 952, 482), nullptr);  // k = -1 would read -0.200
}

TEST(ViewScale, LowerLabelsUseFixedFormats) {
  const GraphGeometry g = TestGeometry();  // lower graph 620 .. 800, centre 710, q / 5 = 36
  RecordingCanvas brain;
  DrawLowerGridAndScales(brain, g, DeviceKind::Brain, true);
  EXPECT_EQ(TextAt(brain, 960, 710 - 36 - 16)->text, "0.100");
  EXPECT_EQ(TextAt(brain, 952, 710 + 36 - 16)->text, "-0.100");
  EXPECT_EQ(TextAt(brain, 14, 710 - 16)->text, "50.0");
  RecordingCanvas muscle;
  DrawLowerGridAndScales(muscle, g, DeviceKind::Muscle, false);
  EXPECT_EQ(TextAt(muscle, 960, 800 - 72 - 16)->text, "0.400");
  EXPECT_EQ(TextAt(muscle, 14, 800 - 72 - 16)->text, "40.0");  // drawn without StO2 data
}

TEST(ViewClock, StartTextsWithAndWithoutAClock) {
  EXPECT_EQ(ClockOf(u"2026年05月12日 10時30分15秒"), 37815);
  EXPECT_EQ(ClockOf(u"12日 1時2分"), 3720);            // no '秒': 0 seconds
  EXPECT_EQ(ClockOf(u"12日時分秒"), 0);                // empty parts read as 0
  EXPECT_EQ(ClockOf(u"12日 10時30秒"), std::nullopt);  // no '分'
  EXPECT_EQ(ClockOf(u"日 10時30分"), std::nullopt);    // '日' at index 0
  EXPECT_EQ(ClockOf(u""), std::nullopt);
}

TEST(ViewTimeAxis, TickLabels) {
  const std::vector<std::pair<int32_t, std::string>> cases{
      {3599, "59:59"}, {3600, "01:00:00"}, {-30, "-00:30"},    {-3600, "01:00:00"},
      {0, "00:00"},    {-3599, "-59:59"},  {90061, "25:01:01"}};
  for (const auto& [tick, text] : cases) EXPECT_EQ(ToUtf8(TickLabel(tick)), text) << tick;
}

std::vector<int32_t> SecondsPerPosition(int32_t n, int32_t step) {
  std::vector<int32_t> time(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) time[i] = i * step;
  return time;
}

TEST(ViewTimeAxis, StepFromTheTimeThePlotCovers) {
  const GraphGeometry g = TestGeometry();
  const std::vector<int32_t> time = SecondsPerPosition(9000, 1);
  // 300 positions: the covered time is extrapolated to the 1000-pixel plot (1000 s, step 120).
  EXPECT_EQ(TickStep(MakeHorizontalScale({0, 299}, 300, false, g), time, 1000), 120);
  // 5000 positions of 1 s: 1000 s per fifth.
  EXPECT_EQ(TickStep(MakeHorizontalScale({0, 5000}, 9000, false, g), time, 1000), 600);
  EXPECT_EQ(TickStep(MakeHorizontalScale({2000, 3000}, 9000, false, g), time, 1000), 120);
  EXPECT_EQ(TickStep(MakeHorizontalScale({2000, 2049}, 9000, false, g), time, 1000), 5);
  EXPECT_EQ(TickStep(MakeHorizontalScale({50, 50}, 9000, false, g), time, 1000), 5);
  // Beyond ten minutes only where lines would stand closer than an "hh:mm:ss" label needs:
  // 8999 s on 1000 pixels would put ten-minute lines 67 pixels apart.
  EXPECT_EQ(TickStep(MakeHorizontalScale({0, 8999}, 9000, false, g), time, 1000), 1200);
  const std::vector<int32_t> day = SecondsPerPosition(90000, 1);
  EXPECT_EQ(TickStep(MakeHorizontalScale({0, 36000}, 90000, false, g), day, 1000), 3600);
  EXPECT_EQ(TickStep(MakeHorizontalScale({0, 89000}, 90000, false, g), day, 1000), 7200);
}

// What a time axis drew: its lines' x and its labels' boxes and texts.
struct DrawnAxis {
  std::vector<int32_t> lineX;
  std::vector<TextBox> labels;
  std::vector<std::string> texts;
};

DrawnAxis Drawn(const RecordingCanvas& canvas) {
  DrawnAxis drawn;
  for (const CanvasOp* line : canvas.OfKind(CanvasOpKind::Line)) {
    drawn.lineX.push_back(line->points[0].x);
  }
  for (const CanvasOp* text : canvas.OfKind(CanvasOpKind::Text)) {
    drawn.labels.push_back(LabelBox(text->points[0].x, text->points[0].y, text->text.size()));
    drawn.texts.push_back(text->text);
  }
  return drawn;
}

// Neither lines nor labels crowd: lines a character apart, labels clear of each other.
void ExpectNoCrowding(const DrawnAxis& drawn) {
  for (size_t i = 1; i < drawn.lineX.size(); ++i) {
    EXPECT_GE(drawn.lineX[i] - drawn.lineX[i - 1], 8) << i;
  }
  for (size_t i = 1; i < drawn.labels.size(); ++i) {
    EXPECT_FALSE(drawn.labels[i].Overlaps(drawn.labels[i - 1], 8)) << drawn.texts[i];
  }
}

TEST(ViewTimeAxis, LinesNeverPileUpWhereTheTimeRunsAheadOfTheStep) {
  const GraphGeometry g = TestGeometry();
  // Samples 100 s apart with a 5 s step: every position reaches a tick, 0.2 pixels apart.
  const std::vector<int32_t> time = SecondsPerPosition(6000, 100);
  const HorizontalScale scale = MakeHorizontalScale({0, 5000}, 6000, false, g);
  RecordingCanvas canvas;
  DrawTimeAxis(canvas, g, scale, 5, {time, 0, 50, 590, 54, {}});
  const DrawnAxis drawn = Drawn(canvas);
  // One line every 8 pixels from x = 11 (position 5) while x < 1010.
  ASSERT_EQ(drawn.lineX.size(), 125u);
  EXPECT_EQ(drawn.lineX.front(), 11);
  EXPECT_EQ(drawn.lineX.back(), 11 + 124 * 8);
  ExpectNoCrowding(drawn);
  // Each label names the time its line stands at: position 5 is 500 s.
  EXPECT_EQ(drawn.texts.front(), "08:20");
  EXPECT_EQ(canvas.OfKind(CanvasOpKind::Text).front()->points[0], (Point{15, 54}));
  // "mm:ss" needs x < W - 58 = 962, "hh:mm:ss" x < W - 74 = 946.
  EXPECT_LT(drawn.labels.back().left, 946 + 4);
}

// Before the selected recording starts its time reads -1; where it starts the clock jumps to the
// recording's own. One line marks the jump, labelled with the last step the clock reached.
TEST(ViewTimeAxis, AJumpInTimeDrawsOneLine) {
  const GraphGeometry g = TestGeometry();
  std::vector<int32_t> time(2000, -1);
  for (int32_t p = 300; p < 2000; ++p) time[p] = 5000 + (p - 300);
  const HorizontalScale scale = MakeHorizontalScale({0, 1000}, 2000, false, g);
  RecordingCanvas canvas;
  DrawTimeAxis(canvas, g, scale, 60, {time, 0, 620, 800, 624, {}});
  const DrawnAxis drawn = Drawn(canvas);
  ASSERT_GE(drawn.lineX.size(), 2u);
  EXPECT_EQ(drawn.lineX[0], 10 + 300);
  EXPECT_EQ(drawn.texts[0], "01:23:00");                // 4980 s, the step at or below 5000
  EXPECT_EQ(drawn.lineX[1], 10 + 300 + (5040 - 5000));  // then every 60 s
  ExpectNoCrowding(drawn);
}

// The lower graph's scale labels stand at the right edge ("0.200" at x 960, y 622) and at the
// left edge (StO2 "90.0" at x 14): a time label that would run into them is left out, its line
// stays.
TEST(ViewTimeAxis, LabelsKeepClearOfTheScaleLabels) {
  const GraphGeometry g = TestGeometry();
  const std::vector<ScaleLabel> scale = LowerScaleLabels(g, DeviceKind::Brain, true);
  ASSERT_FALSE(scale.empty());
  std::vector<int32_t> time = SecondsPerPosition(2000, 1);
  for (int32_t& t : time) t -= 21;  // a tick at positions 21, 81, ..., 921, 981
  const HorizontalScale window = MakeHorizontalScale({0, 1000}, 2000, false, g);
  RecordingCanvas canvas;
  DrawTimeAxis(canvas, g, window, 60, {time, 0, 620, 800, 624, scale});
  const DrawnAxis drawn = Drawn(canvas);
  ASSERT_EQ(drawn.lineX.size(), 17u);
  EXPECT_EQ(drawn.lineX.front(), 31);
  EXPECT_EQ(drawn.lineX.back(), 991);
  for (const TextBox& label : drawn.labels) {
    for (const ScaleLabel& s : scale) EXPECT_FALSE(label.Overlaps(s.box, 2)) << ToUtf8(s.text);
  }
  // "00:00" at x 35 would cover "90.0" (14 .. 46), "15:00" at x 935 "0.200" (960 .. 1000).
  EXPECT_EQ(drawn.texts.front(), "01:00");
  EXPECT_EQ(drawn.texts.back(), "14:00");
  EXPECT_EQ(drawn.texts.size(), 14u);
}

// A low lower graph has its grid lines 10 pixels apart: every other label is left out.
TEST(ViewScale, ScaleLabelsOfALowGraphDoNotOverlap) {
  const GraphGeometry g = MakeGraphGeometry(1050, 240 + 300);  // q = 52
  const std::vector<ScaleLabel> labels = LowerScaleLabels(g, DeviceKind::Brain, true);
  ASSERT_GE(labels.size(), 4u);
  for (size_t i = 0; i < labels.size(); ++i) {
    for (size_t j = i + 1; j < labels.size(); ++j) {
      EXPECT_FALSE(labels[i].box.Overlaps(labels[j].box, 0))
          << ToUtf8(labels[i].text) << " " << ToUtf8(labels[j].text);
    }
  }
  // At the default heights every grid line keeps its label, as drawn before.
  EXPECT_EQ(LowerScaleLabels(TestGeometry(), DeviceKind::Brain, true).size(), 10u);
}

TEST(ViewTimeAxis, ClockOffsetAndNegativeStart) {
  const GraphGeometry g = TestGeometry();
  std::vector<int32_t> time = SecondsPerPosition(2000, 1);
  for (int32_t& t : time) t -= 40;  // the task start at position 40
  const HorizontalScale scale = MakeHorizontalScale({0, 1000}, 2000, false, g);
  RecordingCanvas elapsed;
  DrawTimeAxis(elapsed, g, scale, 30, {time, 0, 50, 590, 54, {}});
  // t0 = -40: the first tick is -30, at or after t0.
  EXPECT_EQ(elapsed.OfKind(CanvasOpKind::Text).front()->text, "-00:30");
  EXPECT_EQ(elapsed.OfKind(CanvasOpKind::Text).front()->points[0], (Point{24, 54}));
  RecordingCanvas clock;
  DrawTimeAxis(clock, g, scale, 30, {time, 3590, 50, 590, 54, {}});
  // t0 = 3550: the first tick lies strictly after it. Lines 30 pixels apart leave every other
  // label out: "01:00:00" would touch "59:30".
  EXPECT_EQ(clock.OfKind(CanvasOpKind::Text).front()->text, "59:30");
  EXPECT_EQ(clock.OfKind(CanvasOpKind::Text)[1]->text, "01:00:30");
}

}  // namespace
}  // namespace pallvane
