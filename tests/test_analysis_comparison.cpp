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
  DatasetStore store;
  AnalysisResult result;
  AddDataset(store, Seconds(3), 2);
  Dataset& b = AddDataset(store, Seconds(5), 0);
  SetCurve(b, Curve::StO2, {60, 0, 70, -2, 80});
  b.levelOffset[kStO2] = 1.5f;
  RecomputeAnalysis(store, result, 0, true, 0);
  EXPECT_EQ(Slice(b.comparisonCurve[kStO2], 2, 7),
            (std::vector<float>{61.5f, 0, 71.5f, -2, 81.5f}));
  store.derivativeData = 1;  // the ordinary rule, and the offset everywhere
  RecomputeAnalysis(store, result, 0, true, 1);
  EXPECT_EQ(
      Slice(b.comparisonCurve[kStO2], 2, 7),
      (std::vector<float>{31.5f, 130.0f / 3 + 1.5f, 68.0f / 3 + 1.5f, 148.0f / 3 + 1.5f, 40.5f}));
}

TEST(ComparisonTest, SeriesExistForTheInstrumentsCurvesOnly) {
  for (const DeviceKind kind : {DeviceKind::Brain, DeviceKind::Muscle}) {
    DatasetStore store;
    AnalysisResult result;
    store.deviceKind = kind;
    Dataset& a = AddDataset(store, Seconds(2), 0);
    for (int k = 0; k < kCurveCount; ++k) {
      SetCurve(a, static_cast<Curve>(k), {10.0f + k, 20.0f + k});
      a.levelOffset[k] = 1;
    }
    a.curvePresent.fill(0);  // built whether or not the curve is present
    RecomputeAnalysis(store, result, 0, true, 0);
    const auto curves = InstrumentCurves(kind);
    for (int k = 0; k < kCurveCount; ++k) {
      const bool built =
          std::find(curves.begin(), curves.end(), static_cast<Curve>(k)) != curves.end();
      const std::vector<float> expected =
          built ? std::vector<float>{11.0f + k, 21.0f + k} : std::vector<float>{0, 0};
      EXPECT_EQ(Slice(a.comparisonCurve[k], 0, 2), expected) << "curve " << k;
    }
  }
}

TEST(ComparisonTest, SeriesBeyondTheSlotCapacityGrowTheSlotAndKeepItsData) {
  DatasetStore store;
  AnalysisResult result;
  AddDataset(store, Seconds(32000), 30000);
  std::vector<float> values(32000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 97);
  Dataset& b = AddDataset(store, Seconds(32000), 0);
  SetCurve(b, Curve::OxHb35, values);
  ASSERT_EQ(b.capacity, kInitialSlotCapacity);
  RecomputeAnalysis(store, result, 1, true, 0);
  // B's series reaches aligned position 30000 + 31999.
  EXPECT_EQ(b.capacity, 65536);
  for (const auto& series : b.comparisonCurve) EXPECT_EQ(series.size(), 65536u);
  EXPECT_EQ(b.time.size(), 65536u);
  EXPECT_EQ(Slice(b.curve[0], 0, 32000), values);
  EXPECT_EQ(b.time[31999], 31999);
  EXPECT_EQ(Slice(b.comparisonCurve[0], 30000, 62000), values);
  EXPECT_EQ(Slice(result.selectedSmooth[0], 30000, 62000), values);
  // The next full recompute sizes the result to the grown slot.
  RecomputeAnalysis(store, result, 1, true, 0);
  EXPECT_EQ(result.resultCapacity, 65536);
}

}  // namespace
}  // namespace pallvane
