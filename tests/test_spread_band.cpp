// The spread band behind the mean curves and the count readout, through the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analysis/recompute.h"
#include "output/print_page.h"
#include "test_analysis_support.h"
#include "view/drawing_tools.h"
#include "view/graph_view.h"
#include "view/recording_canvas.h"
#include "view/spread_band.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

constexpr Rgb kRed{255, 0, 0};
// Each channel is 192 plus a quarter of the curve's channel in whole numbers: 255 gives 192 + 63 =
// 255, and 0 gives 192.
constexpr Rgb kRedTint{255, 192, 192};

// Two brain recordings from their task start at 0: 150 samples of 0.01 and 100 of 0.03, so
// positions 0..99 have two recordings (mean 0.02, SD 0.0141) and 100..149 one.
class SpreadBandTest : public ::testing::Test {
 protected:
  // Only the OxHb35 curve gets values here. Both recordings start their task at 0 with one sample
  // a second, so sample index, position and seconds since the task start agree in the tests below.
  SpreadBandTest() {
    view.curveVisible = InitialCurveVisible();
    view.viewEnd = geometry.graphWidth - 20;
    for (const auto& [samples, value] : {std::pair{150, 0.01f}, std::pair{100, 0.03f}}) {
      Recording& r = AddDataset(loaded, Seconds(samples), 0);
      r.intervalMs = 1000;
      SetCurve(r, Curve::OxHb35, std::vector<float>(static_cast<size_t>(samples), value));
    }
  }

  // Runs the analysis before drawing, because RenderGraphs reads the result that RecomputeAnalysis
  // fills. The choices are rebuilt from the combo values on each call, so anything a test sets in
  // them beforehand is lost. A mode of 1 selects the comparison and a curve of 1 the derivative.
  void Render(SpreadBand band, int mode = 0, int curve = 0) {
    inputs.choices = ChoicesFromCombos(0, mode, curve);
    inputs.choices.statistics.band = band;
    inputs.listSelection = 0;
    RecomputeAnalysis(loaded, result, 0, true, inputs.choices);
    // The canvas is shared by all renders of a test; without clearing, a second Render would still
    // show the fills of the first.
    canvas.ops.clear();
    RenderGraphs(0, Scene(), inputs, state, canvas);
  }

  GraphScene Scene() const { return {loaded, result, view, geometry}; }

  // Picks the band out of the other fills by its colour, so it finds the band of a red curve only.
  // The pointers lead into canvas.ops and must not be used after the next Render, which clears it.
  std::vector<const CanvasOp*> BandFills() const {
    std::vector<const CanvasOp*> fills;
    for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Fill)) {
      if (op->colour == kRedTint) fills.push_back(op);
    }
    return fills;
  }

  // The index is the drawing order. The subtraction is valid only for an operation held in
  // canvas.ops, not for one of another canvas.
  size_t IndexOf(const CanvasOp* op) const { return static_cast<size_t>(op - canvas.ops.data()); }

  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1050, 1050);
  GraphInputs inputs;
  RenderState state;
  RecordingCanvas canvas;
};

TEST_F(SpreadBandTest, TintOfTheCurveColourKeepsAQuarterOfIt) {
  EXPECT_EQ(BandTint(kRed), kRedTint);
  EXPECT_EQ(BandTint(Rgb{0, 0, 224}), (Rgb{192, 192, 248}));
}

TEST_F(SpreadBandTest, BandLiesBehindTheMeanCurveWhereTwoRecordingsCountAndSeIsNarrower) {
  Render(SpreadBand::StandardDeviation);
  const auto fills = BandFills();
  ASSERT_FALSE(fills.empty());
  const auto curves = canvas.Strokes(CanvasOpKind::Polyline, kRed);
  ASSERT_FALSE(curves.empty());
  const HorizontalScale scale = MakeHorizontalScale(view, result.resultLength, false, geometry);
  // The mean stays at 0.02 wherever two recordings count, so the height of the curve's first point
  // serves for every fill.
  const int32_t curveY = curves.front()->points.front().y;
  int32_t sdHeight = 0;
  for (const CanvasOp* fill : fills) {
    EXPECT_LT(IndexOf(fill), IndexOf(curves.front()));  // drawn before the curve
    EXPECT_LT(fill->points[0].x, scale.XOf(100));       // none where one recording counts
    // y grows downwards: points[0] is the upper left corner of a fill and points[1] the lower
    // right one.
    EXPECT_LT(fill->points[0].y, curveY);               // around the mean
    EXPECT_GT(fill->points[1].y, curveY);
    sdHeight = std::max(sdHeight, fill->points[1].y - fill->points[0].y);
  }
  EXPECT_EQ(fills.front()->points[0].x, scale.XOf(0));
  // From here on the pointers in fills and curves are stale; only sdHeight is carried over for the
  // comparison.
  Render(SpreadBand::StandardError);
  int32_t seHeight = 0;
  for (const CanvasOp* fill : BandFills()) {
    seHeight = std::max(seHeight, fill->points[1].y - fill->points[0].y);
  }
  // The standard error is SD / √n, here 0.0141 / √2 = 0.01. The 2 pixels allow for band edges
  // rounded to whole pixels.
  EXPECT_NEAR(seHeight, sdHeight / std::sqrt(2.0), 2.0);
}

TEST_F(SpreadBandTest, ThePrintedPageShowsTheBandInsideItsGraphBox) {
  // Needed for the result and inputs it leaves behind; the page is then drawn on a canvas of its
  // own with the page's fonts.
  Render(SpreadBand::StandardDeviation);
  const PageGeometry page = MakePageGeometry({600, 600}, geometry);
  RecordingCanvas printed(page.fonts);
  DrawPrintedPage(printed, page, Scene(), inputs);
  int32_t fills = 0;
  for (const CanvasOp* op : printed.OfKind(CanvasOpKind::Fill)) {
    if (!(op->colour == kRedTint)) continue;
    ++fills;
    EXPECT_GE(op->points[0].x, page.pageLeft);
    EXPECT_LE(op->points[1].x, page.pageLeft + page.boxWidth);
    EXPECT_GE(op->points[0].y, page.boxTop);
    EXPECT_LE(op->points[1].y, page.boxTop + page.boxHeight);
  }
  // Without this count the test would also pass when no band is printed at all.
  EXPECT_GT(fills, 10);
}

TEST_F(SpreadBandTest, NoBandWithoutAChoiceInComparisonOrForTheDerivative) {
  struct Case {
    const char* name;
    SpreadBand band;
    int mode, curve;
  };
  for (const Case& c : {Case{"no band chosen", SpreadBand::None, 0, 0},
                        Case{"comparison", SpreadBand::StandardDeviation, 1, 0},
                        Case{"derivative", SpreadBand::StandardDeviation, 0, 1}}) {
    Render(c.band, c.mode, c.curve);
    EXPECT_TRUE(BandFills().empty()) << c.name;
  }
}

TEST_F(SpreadBandTest, CountsUnderThePointer) {
  // A band must be chosen for the readout to appear, as the last check of this test shows.
  Render(SpreadBand::StandardError);
  const HorizontalScale scale = MakeHorizontalScale(view, result.resultLength, false, geometry);
  const CountReadout two = CountsAt(Scene(), inputs, scale.XOf(10));
  EXPECT_TRUE(two.shown);
  EXPECT_EQ(two.position, 10);
  EXPECT_EQ(two.count, 2);
  // The fixture sets neither of these curves, and -1 marks that, as distinct from a count of 0.
  EXPECT_EQ(two.superficial, -1);
  EXPECT_EQ(two.stO2, -1);
  EXPECT_EQ(CountsAt(Scene(), inputs, scale.XOf(120)).count, 1);
  // Both pointers lie outside the recorded positions 0..149: 5 pixels before the first and 30 past
  // the last.
  EXPECT_FALSE(CountsAt(Scene(), inputs, scale.XOf(0) - 5).shown);
  EXPECT_FALSE(CountsAt(Scene(), inputs, scale.XOf(149) + 30).shown);
  Render(SpreadBand::None);
  EXPECT_FALSE(CountsAt(Scene(), inputs, scale.XOf(10)).shown);
}

// A corrected StO2 (60 → 0, 64 → 4 and 70 → 0, 72 → 2 over a window of the first 10 s): its band
// lies around its mean of 3 % on the scale centred on 0, and at 0 % it still is a mean.
TEST_F(SpreadBandTest, CorrectedStO2HasItsBandAroundTheCentre) {
  for (const auto& [d, before, after] : {std::tuple{0, 60.0f, 64.0f}, {1, 70.0f, 72.0f}}) {
    Recording& r = loaded[d];
    std::vector<float> stO2(static_cast<size_t>(r.sampleCount()), after);
    // Samples 0 to 9 hold the level to subtract. Sample 10, at 10 s, already has the later value,
    // so an exact 0 in the window requires the window's end to be exclusive.
    std::fill_n(stO2.begin(), 10, before);
    SetCurve(r, Curve::StO2, stO2);
  }
  // Render is not used here, since it would replace the choices and drop the baseline. The last
  // flag of the baseline extends the correction to StO2.
  inputs.listSelection = 0;
  inputs.choices.statistics.baseline = {true, 0.0, 10.0, true};
  inputs.choices.statistics.band = SpreadBand::StandardDeviation;
  RecomputeAnalysis(loaded, result, 0, true, inputs.choices);
  canvas.ops.clear();
  RenderGraphs(0, Scene(), inputs, state, canvas);
  const Rgb tint = BandTint(CurvePen(Curve::StO2, true).colour);
  int32_t fills = 0;
  for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Fill)) {
    if (op->colour != tint) continue;
    ++fills;
    // 5.4 px a percent around y 320: 3 % ± 1.41 % lies between 296 and 312, and in the window,
    // where both are 0, the band is the line at 320.
    EXPECT_GE(op->points[0].y, 295);
    EXPECT_LE(op->points[1].y, 321);
  }
  EXPECT_GT(fills, 10);
  EXPECT_EQ(result.smoothMean[CurveIndex(Curve::StO2)][5], 0.0f);  // 0 % is a mean there
}

}  // namespace
}  // namespace pallvane
