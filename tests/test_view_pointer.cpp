// What the pointer reads on the graphs: position, time and values in both graphs, the nearest
// comparison curve and its highlight.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/recompute.h"
#include "test_analysis_support.h"
#include "view/pointer_reading.h"
#include "view/recording_canvas.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

// A 1050 x 1050 screen: W = 1020, U = 540, q = 180; upper graph 50 .. 590 (centre line 320,
// 1080 pixels per mM of the brain instrument), lower graph 620 .. 800. One pixel per position.
class PointerReadingTest : public ::testing::Test {
 protected:
  PointerReadingTest() {
    view.curveVisible = InitialCurveVisible();
    view.viewEnd = 1000;
  }

  // A recording whose OxHb35 reads `level` plus a ramp of 0.0001 a sample.
  void Add(float level, int32_t samples = 1000) {
    Recording& recording = AddDataset(loaded, Seconds(samples), 0);
    std::vector<float> values(static_cast<size_t>(samples));
    for (int32_t i = 0; i < samples; ++i) values[i] = level + 0.0001f * static_cast<float>(i);
    SetCurve(recording, Curve::OxHb35, values);
  }

  void Recompute(int32_t selected) {
    inputs.listSelection = selected;
    RecomputeAnalysis(loaded, result, selected, true, inputs.choices.halfWidth);
  }

  PointerReading At(Point point) const {
    return ReadAtPointer({loaded, result, view, geometry}, inputs, point);
  }

  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry = MakeGraphGeometry(1050, 1050);
  GraphInputs inputs;
};

TEST_F(PointerReadingTest, TheMeanAndTheSelectedRecordingAtThePointersTime) {
  Add(0.0f);
  Add(0.02f);
  Recompute(1);
  const PointerReading upper = At({10 + 250, 200});
  ASSERT_TRUE(upper.onData);
  EXPECT_EQ(upper.graph, 0);
  EXPECT_EQ(upper.position, 250);
  EXPECT_EQ(upper.time, 250);
  ASSERT_EQ(upper.curves.size(), 1u);  // of the shown curves only OxHb35 has data
  EXPECT_EQ(upper.curves[0].curve, Curve::OxHb35);
  EXPECT_NEAR(upper.curves[0].value, 0.01f + 0.025f, 1e-6);  // the mean of both
  EXPECT_EQ(upper.recording, -1);

  const PointerReading lower = At({10 + 250, 700});
  ASSERT_TRUE(lower.onData);
  EXPECT_EQ(lower.graph, 1);
  EXPECT_NEAR(lower.curves.at(0).value, 0.02f + 0.025f, 1e-6);  // the selected recording

  view.curveVisible[CurveIndex(Curve::OxHb35)] = 0;
  EXPECT_TRUE(At({10 + 250, 200}).curves.empty());
}

TEST_F(PointerReadingTest, NothingOutsideThePlotsAndTheData) {
  EXPECT_FALSE(At({300, 200}).onData);  // nothing loaded
  Add(0.0f, 300);
  Recompute(0);
  for (const Point outside : {Point{300, 30}, Point{300, 600}, Point{5, 200}, Point{1015, 200},
                              Point{10 + 500, 200}}) {  // beyond the result's 300 positions
    EXPECT_FALSE(At(outside).onData) << outside.x << "," << outside.y;
  }
}

// Three recordings at 0.05, 0 and -0.05 mM: drawn at y 265, 320 and 374 near the left edge.
TEST_F(PointerReadingTest, ComparisonReadsTheNearestCurveAndPointsAtItWhenClose) {
  Add(0.05f);
  Add(0.0f);
  Add(-0.05f);
  inputs.choices.mode = AnalysisMode::Comparison;
  Recompute(0);
  const PointerReading near = At({10, 268});
  ASSERT_TRUE(near.onData);
  EXPECT_EQ(near.recording, 0);
  EXPECT_EQ(near.distance, 3);
  ASSERT_EQ(near.curves.size(), 1u);
  EXPECT_NEAR(near.curves[0].value, 0.05f, 1e-6);
  EXPECT_EQ(PointedRecording(near), 0);

  const PointerReading between = At({10, 350});
  EXPECT_EQ(between.recording, 2);  // 24 pixels from -0.05, 30 from 0
  EXPECT_EQ(PointedRecording(between), -1);
  EXPECT_EQ(PointedRecording(At({10, 376})), 2);
}

TEST_F(PointerReadingTest, ThePointedComparisonCurveIsDrawnBright) {
  Add(0.05f);
  Add(0.0f);
  Add(-0.05f);
  inputs.choices.mode = AnalysisMode::Comparison;
  Recompute(0);
  inputs.highlighted = 2;
  RecordingCanvas canvas;
  RenderState state;
  RenderGraphs(0, {loaded, result, view, geometry}, inputs, state, canvas);
  std::vector<Rgb> upper;
  for (const CanvasOp* op : canvas.OfKind(CanvasOpKind::Polyline)) {
    if (op->points[0].y < 600) upper.push_back(op->colour);
  }
  const Rgb bright{255, 0, 0}, dim{127, 0, 0};
  EXPECT_EQ(upper, (std::vector<Rgb>{bright, dim, bright}));
}

}  // namespace
}  // namespace pallvane
