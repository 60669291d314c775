// Block extremes of a series: stretches read from blocks give what reading every value gives,
// the summaries follow every recompute, and they stay small beside the series.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "analysis/series_summary.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using namespace testing;

// One by one from the first value, as a pixel column is read without blocks.
ValueRange OneByOne(const std::vector<float>& v, int32_t begin, int32_t end) {
  ValueRange range{v[begin], v[begin]};
  for (int32_t j = begin + 1; j < end; ++j) {
    range.low = LowerOf(v[j], range.low);
    range.high = HigherOf(v[j], range.high);
  }
  return range;
}

ValueRange FromBlocks(const std::vector<float>& v, const BlockLevels& levels, int32_t begin,
                      int32_t end) {
  ValueRange range{v[begin], v[begin]};
  WidenByBlocks(range, levels, begin, end, [&v](ValueRange& widened, int32_t from, int32_t to) {
    for (int32_t j = from; j < to; ++j) {
      widened.low = LowerOf(v[j], widened.low);
      widened.high = HigherOf(v[j], widened.high);
    }
  });
  return range;
}

bool SameRange(ValueRange a, ValueRange b) {
  const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return same(a.low, b.low) && same(a.high, b.high);
}

// Every test of the blocks runs in eight lanes (where the processor has AVX) and in four.
class SeriesSummaryLanes : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UseNarrowSummaryLanes(GetParam()); }
  void TearDown() override { UseNarrowSummaryLanes(false); }
};

INSTANTIATE_TEST_SUITE_P(Widths, SeriesSummaryLanes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& width) {
                           return width.param ? "FourLanes" : "WidestLanes";
                         });

// A random walk (its extremes lie in any one block) with NaN, infinities, a stretch of NaN longer
// than a coarse block and one extreme value in a coarse block; stretches that start and end inside
// blocks of every size, span blocks of every size, or hold no whole block; the first value NaN or
// not.
TEST_P(SeriesSummaryLanes, StretchesFromBlocksEqualReadingEveryValue) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> step(-1.0f, 1.0f);
  std::vector<float> v(300000);
  float walk = 0.0f;
  for (float& x : v) x = walk += step(rng);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (size_t j = 7; j < v.size(); j += 1013) v[j] = j % 3 == 0 ? nan : j % 3 == 1 ? inf : -inf;
  std::fill(v.begin() + 40000, v.begin() + 50000, nan);
  v[123457] = 5000.0f;
  v[200001] = -5000.0f;
  SeriesSummary summary;
  Summarise(v, -1, summary);
  ASSERT_EQ(summary.values.size(), 4u);  // blocks of 32, 512, 8192 and 131072 positions
  EXPECT_EQ(summary.values[3].size, 131072);
  EXPECT_TRUE(summary.differences.empty());
  std::uniform_int_distribution<int32_t> at(0, 299999), length(1, 200000);
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t begin = trial < 20 ? 40000 + trial : at(rng);  // first values NaN, too
    const int32_t end =
        std::min<int32_t>(begin + (trial % 4 == 0 ? length(rng) % 100 + 1 : length(rng)), 300000);
    ASSERT_TRUE(SameRange(FromBlocks(v, summary.values, begin, end), OneByOne(v, begin, end)))
        << begin << " .. " << end;
  }
  // Every block of a stretch counts: the extremes put at a random place inside it.
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t begin = at(rng), end = std::min(begin + length(rng), 300000);
    std::vector<float> spiked = v;
    std::uniform_int_distribution<int32_t> inside(begin, end - 1);
    spiked[static_cast<size_t>(inside(rng))] = 1e6f;
    spiked[static_cast<size_t>(inside(rng))] = -1e6f;
    Summarise(spiked, -1, summary);
    ASSERT_TRUE(
        SameRange(FromBlocks(spiked, summary.values, begin, end), OneByOne(spiked, begin, end)))
        << "spiked " << begin << " .. " << end;
  }
}

// The partial blocks at a stretch's ends are passed over only where their block lies within the
// range of the rest: a spike inside the stretch at either end of either partial block widens the
// range, one in the same block just outside the stretch does not; spikes up and down, and a NaN
// first value, which no block can pass over.
TEST(SeriesSummary, PartialBlocksCountOnlyWhatLiesInsideTheStretch) {
  constexpr int32_t kBegin = 10 * kFinestBlock + 7, kEnd = 20 * kFinestBlock + 9;
  constexpr int32_t kFirstWhole = 11 * kFinestBlock, kLastWhole = 20 * kFinestBlock;
  struct Case {
    const char* name;
    int32_t at;
  };
  const std::array<Case, 8> cases{{{"first of the stretch", kBegin},
                                   {"last of the head block", kFirstWhole - 1},
                                   {"first of the tail block", kLastWhole},
                                   {"last of the stretch", kEnd - 1},
                                   {"before the stretch in its head block", kBegin - 1},
                                   {"head block's first", kBegin - 7},
                                   {"after the stretch in its tail block", kEnd},
                                   {"tail block's last", kLastWhole + kFinestBlock - 1}}};
  std::vector<float> flat(40 * kFinestBlock);
  for (size_t j = 0; j < flat.size(); ++j) flat[j] = static_cast<float>(j % 5) * 0.01f;
  SeriesSummary summary;
  for (const Case& c : cases) {
    for (const float spike : {100.0f, -100.0f, std::numeric_limits<float>::quiet_NaN()}) {
      std::vector<float> v = flat;
      v[static_cast<size_t>(c.at)] = spike;
      Summarise(v, -1, summary);
      EXPECT_TRUE(SameRange(FromBlocks(v, summary.values, kBegin, kEnd), OneByOne(v, kBegin, kEnd)))
          << c.name << " " << spike;
    }
  }
}

// The differences v[j + n + 1] - v[j - n] of whole blocks, where both samples exist: in series
// whose blocks are read four at a time in the middle and one by one near the ends, of lengths that
// leave blocks over after the groups of four, and too short for any difference.
TEST_P(SeriesSummaryLanes, DifferenceBlocksHoldTheDifferencesOfTheirPositions) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> level(-1.0f, 1.0f);
  for (const int32_t length : {40, 130, 20000, 20013}) {
    std::vector<float> v(static_cast<size_t>(length));
    for (float& x : v) x = level(rng);
    for (const int32_t n : {0, 5, 30}) {
      SeriesSummary summary;
      Summarise(v, n, summary);
      EXPECT_EQ(summary.differenceHalfWidth, n);
      std::vector<float> d(v.size(), std::numeric_limits<float>::quiet_NaN());
      for (size_t j = n; j + n + 1 < v.size(); ++j) d[j] = v[j + n + 1] - v[j - n];
      // Those that fit the series: the whole, where every difference exists, and two inside.
      const std::array<std::pair<int32_t, int32_t>, 4> stretches{
          {{0, length}, {n, length - n - 1}, {1000, 9000}, {4095, 4097}}};
      for (const auto& [begin, end] : stretches) {
        if (begin >= end || end > length) continue;
        ASSERT_TRUE(
            SameRange(FromBlocks(d, summary.differences, begin, end), OneByOne(d, begin, end)))
            << length << " " << n << ": " << begin << " .. " << end;
        ASSERT_TRUE(SameRange(FromBlocks(v, summary.values, begin, end), OneByOne(v, begin, end)))
            << length << " " << n << ": values " << begin << " .. " << end;
      }
    }
  }
}

// Both widths give the same blocks to the bit, with NaN and infinities among the values and their
// differences.
TEST(SeriesSummary, FourAndEightLanesGiveTheSameBlocks) {
  std::mt19937 rng(14);
  std::uniform_real_distribution<float> level(-1.0f, 1.0f);
  std::vector<float> v(50021);
  for (float& x : v) x = level(rng);
  for (size_t j = 3; j < v.size(); j += 977) {
    v[j] = j % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                      : (j % 3 == 1 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
  }
  for (const int32_t n : {-1, 0, 5, 30}) {
    SeriesSummary wide, narrow;
    Summarise(v, n, wide);
    UseNarrowSummaryLanes(true);
    Summarise(v, n, narrow);
    UseNarrowSummaryLanes(false);
    EXPECT_TRUE(wide == narrow) << n;
  }
}

TEST(SeriesSummary, TakesAtMostAQuarterOfTheSeriesAndNothingForShortOnes) {
  for (const size_t positions : {size_t{31}, size_t{36000}, size_t{360000}}) {
    const std::vector<float> v(positions, 1.0f);
    SeriesSummary summary;
    Summarise(v, 5, summary);
    EXPECT_LE(summary.Bytes(), positions * sizeof(float) / 4) << positions;
    EXPECT_EQ(summary.Bytes() == 0, positions < kFinestBlock) << positions;
  }
}

void ExpectSummaries(const CurveSeries& series, const CurveSummaries& summaries,
                     std::span<const Curve> curves, int32_t halfWidth, const char* what) {
  for (const Curve curve : curves) {
    SeriesSummary fresh;
    Summarise(series[CurveIndex(curve)], halfWidth, fresh);
    EXPECT_TRUE(summaries[CurveIndex(curve)] == fresh) << what << " curve " << CurveIndex(curve);
  }
}

// After a full, a partial and an appending recompute, in both modes and after the half width
// changed, every drawn series has the summary of what it holds now.
TEST(SeriesSummary, FollowEveryRecompute) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> level(0.5f, 1.5f);
  LoadedSet loaded;
  const auto add = [&](int32_t samples, int32_t taskStart) {
    Recording& r = AddDataset(loaded, Seconds(samples), taskStart);
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      std::vector<float> values(static_cast<size_t>(samples));
      for (float& x : values) x = level(rng);
      SetCurve(r, curve, values);
    }
  };
  add(3000, 100);
  add(5000, 700);
  AnalysisResult result;
  const auto check = [&](const AnalysisChoices& choices, int32_t selected, const char* what) {
    const auto curves = InstrumentCurves(loaded.deviceKind);
    ExpectSummaries(result.smoothMean, result.meanSummary, curves, choices.halfWidth, what);
    ExpectSummaries(result.selectedSmooth, result.selectedSummary, curves, -1, what);
    ASSERT_EQ(result.comparisonSummary.size(), result.comparison.size()) << what;
    for (size_t d = 0; d < result.comparison.size(); ++d) {
      ExpectSummaries(result.comparison[d], result.comparisonSummary[d], curves, choices.halfWidth,
                      what);
    }
    EXPECT_EQ(result.comparison.empty(), !choices.comparison()) << what << " " << selected;
  };
  const AnalysisChoices comparison{AnalysisMode::Comparison, CurveMode::Derivative, 3, {}};
  RecomputeAnalysis(loaded, result, 0, true, comparison);
  check(comparison, 0, "full");
  RecomputeAnalysis(loaded, result, 1, false, comparison);
  check(comparison, 1, "partial");
  add(4000, 900);  // moves the alignment
  RecomputeAfterAppend(loaded, result, 2, 2, comparison);
  check(comparison, 2, "append");
  const AnalysisChoices wider{AnalysisMode::Comparison, CurveMode::Derivative, 7, {}};
  RecomputeAnalysis(loaded, result, 2, true, wider);
  check(wider, 2, "wider");
  const AnalysisChoices mean{AnalysisMode::Mean, CurveMode::Standard, 7, {}};
  RecomputeAnalysis(loaded, result, 0, true, mean);
  check(mean, 0, "mean");
}

}  // namespace
}  // namespace pallvane
