/*
 * Checks the series that a recompute builds for each recording in comparison: aligned, averaged
 * and raised by the recording's level offsets. The tests fill a LoadedSet, run RecomputeAnalysis
 * and read result.comparison[recording][curve] at aligned positions, where a sample sits at its
 * own index plus the distance from its recording's task start to the latest one. The last argument
 * is the half-width of the average; with 0 nothing is averaged, so the offset shows by itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/analysis_result.h"
#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using namespace testing;

TEST(ComparisonTest, LevelOffsetRaisesStO2OnlyWhereMeasured) {
  LoadedSet loaded;
  AnalysisResult result;
  AddDataset(loaded, Seconds(3), 2);
  Recording& b = AddDataset(loaded, Seconds(5), 0);
  SetCurve(b, Curve::StO2, {60, 0, 70, -2, 80});
  b.levels.offset[kStO2] = 1.5f;
  RecomputeAnalysis(loaded, result, 0, true, 0);
  // B begins at aligned position 2, because A's task start is 2 and B's is 0. Without derivative
  // data, 0 and -2 are no measurements and must not be raised.
  EXPECT_EQ(Slice(result.comparison[1][kStO2], 2, 7),
            (std::vector<float>{61.5f, 0, 71.5f, -2, 81.5f}));
  loaded.derivativeData = true;  // the ordinary rule, and the offset everywhere
  // All five samples count now: the second gives (60 + 0 + 70) / 3 + 1.5, the last, its window cut
  // at the end, (-2 + 80) / 2 + 1.5 = 40.5.
  RecomputeAnalysis(loaded, result, 0, true, 1);
  EXPECT_EQ(
      Slice(result.comparison[1][kStO2], 2, 7),
      (std::vector<float>{31.5f, 130.0f / 3 + 1.5f, 68.0f / 3 + 1.5f, 148.0f / 3 + 1.5f, 40.5f}));
}

TEST(ComparisonTest, SeriesExistForTheInstrumentsCurvesOnly) {
  for (const DeviceKind kind : {DeviceKind::Brain, DeviceKind::Muscle}) {
    LoadedSet loaded;
    AnalysisResult result;
    loaded.deviceKind = kind;
    Recording& a = AddDataset(loaded, Seconds(2), 0);
    for (int k = 0; k < kCurveCount; ++k) {
      SetCurve(a, static_cast<Curve>(k), {10.0f + k, 20.0f + k});
      a.levels.offset[k] = 1;
    }
    a.curvePresent.fill(0);  // built whether or not the curve is present
    RecomputeAnalysis(loaded, result, 0, true, 0);
    const auto curves = InstrumentCurves(kind);
    for (int k = 0; k < kCurveCount; ++k) {
      const bool built =
          std::find(curves.begin(), curves.end(), static_cast<Curve>(k)) != curves.end();
      const std::vector<float>& series = result.comparison[0][k];
      if (built) {
        EXPECT_EQ(series, (std::vector<float>{11.0f + k, 21.0f + k})) << "curve " << k;
      } else {
        EXPECT_TRUE(series.empty()) << "curve " << k;
      }
    }
  }
}

TEST(ComparisonTest, SeriesReachAsFarAsTheAlignmentPlacesTheRecording) {
  LoadedSet loaded;
  AnalysisResult result;
  AddDataset(loaded, Seconds(32000), 30000);
  std::vector<float> values(32000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 97);
  Recording& b = AddDataset(loaded, Seconds(32000), 0);
  SetCurve(b, Curve::OxHb35, values);
  RecomputeAnalysis(loaded, result, 1, true, 0);
  // B's series reaches aligned position 30000 + 31999; its own samples stay as they were.
  EXPECT_EQ(result.comparison[1][0].size(), 62000u);
  EXPECT_EQ(Slice(result.comparison[1][0], 0, 30000), std::vector<float>(30000, 0.0f));
  EXPECT_EQ(Slice(result.comparison[1][0], 30000, 62000), values);
  EXPECT_EQ(b.curve[0], values);
  EXPECT_EQ(Slice(result.selectedSmooth[0], 30000, 62000), values);
  // The capacity is 62000 rounded up to a multiple of 1024, while the comparison series ends where
  // its recording ends.
  EXPECT_EQ(result.resultCapacity, 62464);
}

}  // namespace
}  // namespace pallvane
