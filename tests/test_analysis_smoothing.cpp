/*
 * Checks the centred moving average and the derivative taken from a smoothed series. Without gaps
 * the average is a running sum in float whose rounding is part of the result, so it is compared
 * bit for bit with a plain three-loop version. With a gap rule only values above the floor count,
 * and the expected values come from windows summed afresh. The order of the float operations
 * matters in both helpers; changing it changes the expected bits.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/smoothing.h"

namespace pallvane {
namespace {

// With gaps, a value is a measurement only if it lies strictly above the floor; anything else
// comes out as the floor itself.
constexpr GapRule kNoGaps{};
constexpr GapRule kPositiveOnly{true, 0.0f};          // StO2 as measured
constexpr GapRule kMarkedGaps{true, kNoMeasurement};  // a baseline-corrected StO2

std::vector<float> Smooth(const std::vector<float>& x, int32_t halfWidth, GapRule gaps) {
  // Filled with a value the tests do not expect, so that an element left unwritten shows up.
  std::vector<float> y(x.size(), -99.0f);
  MovingAverage(x, halfWidth, gaps, y);
  return y;
}

// The running sum written as its three loops (prefix, full window, suffix); valid for
// n >= 2N+1.
std::vector<float> ThreeLoopAverage(const std::vector<float>& x, int32_t halfWidth) {
  // The prefix starts with N values and adds one before each division, so y[0] is over N + 1
  // values and y[N] over 2N + 1. It reads up to x[2N], hence the needed length.
  const auto n = static_cast<int32_t>(x.size());
  std::vector<float> y(x.size());
  float s = 0.0f;
  for (int32_t i = 0; i < halfWidth; ++i) s = s + x[i];
  float c = static_cast<float>(halfWidth);
  for (int32_t j = 0; j <= halfWidth; ++j) {
    s = s + x[j + halfWidth];
    c = c + 1.0f;
    y[j] = s / c;
  }
  for (int32_t j = halfWidth + 1; j <= n - halfWidth - 1; ++j) {
    // The leaving value is subtracted before the new one is added; in float the other order can
    // give another sum.
    s = (s - x[j - halfWidth - 1]) + x[j + halfWidth];
    y[j] = s / c;
  }
  for (int32_t j = n - halfWidth; j <= n - 1; ++j) {
    // Behind the last full window values only leave, so the divisor falls by one each step, from
    // 2N down to N + 1.
    c = c - 1.0f;
    s = s - x[j - halfWidth - 1];
    y[j] = s / c;
  }
  return y;
}

// Each window summed afresh in index order, over its values above `floor` only; `floor` where the
// value itself is not above it.
std::vector<float> FreshMeasuredAverage(const std::vector<float>& x, int32_t halfWidth,
                                        float floor) {
  const auto n = static_cast<int32_t>(x.size());
  std::vector<float> y(x.size(), floor);
  for (int32_t j = 0; j < n; ++j) {
    // Written as a negation so that a NaN, too, would be passed over.
    if (!(x[j] > floor)) continue;
    float sum = 0.0f;
    float count = 0.0f;
    for (int32_t i = std::max(0, j - halfWidth); i <= std::min(n - 1, j + halfWidth); ++i) {
      if (x[i] > floor) {
        sum += x[i];
        count += 1.0f;
      }
    }
    y[j] = sum / count;
  }
  return y;
}

// The same seed gives the same series again, so a failure can be repeated.
std::vector<float> RandomSeries(size_t n, unsigned seed, float low, float high) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(low, high);
  std::vector<float> x(n);
  for (float& v : x) v = value(rng);
  return x;
}

// The spike counts in the windows of positions 0 to 6. The first window is cut to four values,
// giving 7 / 4; once the spike has left, the sum is exactly 0 again.
TEST(SmoothingTest, HalfWidthThreeAroundOneSpike) {
  const auto y = Smooth({0, 0, 0, 7, 0, 0, 0, 0, 0, 0}, 3, kNoGaps);
  EXPECT_FLOAT_EQ(y[0], 7.0f / 4.0f);
  EXPECT_FLOAT_EQ(y[3], 1.0f);
  EXPECT_FLOAT_EQ(y[6], 1.0f);
  EXPECT_EQ(y[7], 0.0f);
  EXPECT_EQ(y[9], 0.0f);  // window 6..9 holds four zeros
}

// Exact only because the old value leaves first: with 2.25 still in the sum, adding 1e-30 would be
// lost. Under the gap rule -3 becomes 0 even though nothing is averaged.
TEST(SmoothingTest, ZeroHalfWidthCopiesTheSeries) {
  const std::vector<float> x{-1.5f, 2.25f, 1e-30f, 7.0f};
  EXPECT_EQ(Smooth(x, 0, kNoGaps), x);
  EXPECT_EQ(Smooth({50, 0, 60, -3}, 0, kPositiveOnly), (std::vector<float>{50, 0, 60, 0}));
}

TEST(SmoothingTest, WindowsAreCutAtBothEnds) {
  const std::vector<float> x{1, 2, 3, 4, 5, 6, 7, 8};
  const auto y = Smooth(x, 2, kNoGaps);
  EXPECT_FLOAT_EQ(y[0], (1 + 2 + 3) / 3.0f);
  EXPECT_FLOAT_EQ(y[1], (1 + 2 + 3 + 4) / 4.0f);
  EXPECT_FLOAT_EQ(y[7], (6 + 7 + 8) / 3.0f);
}

TEST(SmoothingTest, SeriesShorterThanTheWindowAveragesWhatItHas) {
  EXPECT_EQ(Smooth({1, 2, 3}, 5, kNoGaps), (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(Smooth({4}, 30, kNoGaps), (std::vector<float>{4}));
  const auto y = Smooth({1, 2, 3, 4}, 2, kNoGaps);  // n < 2N+1: windows cut on both sides
  EXPECT_FLOAT_EQ(y[1], 10.0f / 4.0f);
  EXPECT_FLOAT_EQ(y[2], 10.0f / 4.0f);
  EXPECT_FLOAT_EQ(y[3], 9.0f / 3.0f);
  std::vector<float> none;
  MovingAverage(none, 3, kNoGaps, none);  // nothing to write
}

// The 500 values keep the series at or above the 2N + 1 that the three loops need for these
// widths.
TEST(SmoothingTest, RunningSumMatchesThreeLoopsBitForBit) {
  for (int32_t halfWidth = 0; halfWidth <= kMaxHalfWidth; ++halfWidth) {
    const auto x = RandomSeries(500, 7u + static_cast<unsigned>(halfWidth), -0.2f, 0.3f);
    EXPECT_EQ(Smooth(x, halfWidth, kNoGaps), ThreeLoopAverage(x, halfWidth)) << "N " << halfWidth;
  }
}

TEST(SmoothingTest, SubtractBeforeAddMattersForTheResult) {
  // After the large value leaves the window, the float running sum has lost the ones that were
  // added while it was inside; subtracting before adding leaves exactly one of them.
  std::vector<float> x(1000, 1.0f);
  // Near 1e8 neighbouring floats are 8 apart, so each added 1 is rounded away. At position 4 the
  // sum is (1e8 - 1e8) + 1 = 1, and it stays 1 from there on; adding first would leave 0.
  x[0] = 1e8f;
  const auto y = Smooth(x, 3, kNoGaps);
  EXPECT_EQ(y[0], 1e8f / 4.0f);
  EXPECT_EQ(y[4], 1.0f / 7.0f);  // an exact window mean would be 1
  EXPECT_EQ(y[500], 1.0f / 7.0f);
}

TEST(SmoothingTest, LongSeriesDiffersFromSummingInDouble) {
  const auto x = RandomSeries(36000, 11u, 0.0f, 0.08f);
  const int32_t halfWidth = 30;
  const auto y = Smooth(x, halfWidth, kNoGaps);
  int differing = 0;
  for (int32_t j = halfWidth; j < 36000 - halfWidth; ++j) {
    double sum = 0.0;
    for (int32_t i = j - halfWidth; i <= j + halfWidth; ++i) sum += x[i];
    const auto onceRounded = static_cast<float>(sum / (2 * halfWidth + 1));
    if (onceRounded != y[j]) ++differing;
  }
  // Out of 35940 full windows, so summing in double is no substitute for the float running sum.
  EXPECT_GT(differing, 1000);
}

TEST(SmoothingTest, PositiveOnlyKeepsGapsAndSkipsThem) {
  EXPECT_EQ(Smooth({50, 0, 60}, 1, kPositiveOnly), (std::vector<float>{50, 0, 60}));
  const auto y = Smooth({60, -5, 70, 80, 0}, 2, kPositiveOnly);
  EXPECT_FLOAT_EQ(y[0], (60 + 70) / 2.0f);
  EXPECT_EQ(y[1], 0.0f);
  EXPECT_FLOAT_EQ(y[2], (60 + 70 + 80) / 3.0f);
  EXPECT_FLOAT_EQ(y[3], (70 + 80) / 2.0f);
  EXPECT_EQ(y[4], 0.0f);
}

// A corrected StO2: values of either sign are measurements, only the mark is none and stays.
TEST(SmoothingTest, MarkedGapsKeepTheMarkAndAverageValuesOfEitherSign) {
  const auto y = Smooth({-2, kNoMeasurement, 0, 4, kNoMeasurement}, 1, kMarkedGaps);
  EXPECT_FLOAT_EQ(y[0], -2.0f);
  EXPECT_EQ(y[1], kNoMeasurement);
  EXPECT_FLOAT_EQ(y[2], 2.0f);  // 0 counts: (0 + 4) / 2
  EXPECT_FLOAT_EQ(y[3], 2.0f);
  EXPECT_EQ(y[4], kNoMeasurement);
}

TEST(SmoothingTest, MeasuredOnlyMatchesFreshSumsForEveryWidthAndLength) {
  for (const GapRule gaps : {kPositiveOnly, kMarkedGaps}) {
    for (const size_t n : {1u, 5u, 9u, 61u, 250u, 1025u, 2500u}) {
      for (const int32_t halfWidth : {0, 1, 3, 4, 17, 30}) {
        // The range from -20 gives the zero floor its gaps by chance. For the marked rule every
        // seventh value, from the first on, is made a gap. Some lengths are shorter than the
        // window.
        auto x = RandomSeries(n, static_cast<unsigned>(n * 31 + halfWidth), -20.0f, 99.0f);
        if (gaps.Marked()) {
          for (size_t i = 0; i < n; i += 7) x[i] = kNoMeasurement;
        }
        EXPECT_EQ(Smooth(x, halfWidth, gaps), FreshMeasuredAverage(x, halfWidth, gaps.floor))
            << "floor " << gaps.floor << " n " << n << " N " << halfWidth;
      }
    }
  }
}

// The difference runs from index i - N to i + N + 1, both held within the given first and last
// index, and is divided by the distance left. For i = 5 and N = 2 it is y[6] - y[3] over 3 instead
// of 5.
TEST(DerivativeTest, SpanShrinksAtTheEnds) {
  const std::vector<float> y{1, 2, 4, 8, 16, 32, 64};
  EXPECT_FLOAT_EQ(DerivativeAt(y, 0, 2, 0, 6), (8.0f - 1.0f) / 3.0f);
  EXPECT_FLOAT_EQ(DerivativeAt(y, 5, 2, 0, 6), (64.0f - 8.0f) / 3.0f);
  EXPECT_FLOAT_EQ(DerivativeAt(y, 3, 1, 0, 6), (32.0f - 4.0f) / 3.0f);
  EXPECT_FLOAT_EQ(DerivativeAt(y, 2, 0, 0, 6), 4.0f);  // forward difference
  EXPECT_FLOAT_EQ(DerivativeAt(y, 3, 2, 2, 4), (16.0f - 4.0f) / 2.0f);
}

}  // namespace
}  // namespace pallvane
