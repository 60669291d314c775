#include "analysis/smoothing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace pallvane {

namespace {

// One running sum S and count C over the window; for n >= 2N+1 this is the prefix loop, the
// full-window loop and the suffix loop, and shorter series follow the same subtract-then-add
// order with the window cut at both ends.
void OrdinaryMovingAverage(std::span<const float> x, int32_t halfWidth, std::span<float> y) {
  const auto n = static_cast<int32_t>(x.size());
  float sum = 0.0f;
  float count = 0.0f;
  for (int32_t i = 0; i < std::min(halfWidth, n); ++i) {
    sum += x[i];
    count += 1.0f;
  }
  for (int32_t j = 0; j < n; ++j) {
    const int32_t leaving = j - halfWidth - 1;
    const int32_t entering = j + halfWidth;
    if (leaving >= 0) {
      sum -= x[leaving];
      count -= 1.0f;
    }
    if (entering < n) {
      sum += x[entering];
      count += 1.0f;
    }
    y[j] = sum / count;
  }
}

constexpr int32_t kLanes = 8;
constexpr int32_t kChunk = 1024;

// x[first ..] with the values that are no measurement and the positions outside the series as
// +0.0.
void FillMeasured(std::span<const float> x, int32_t first, float floor, std::span<float> measured) {
  const auto n = static_cast<int32_t>(x.size());
  for (size_t t = 0; t < measured.size(); ++t) {
    const int32_t i = first + static_cast<int32_t>(t);
    measured[t] = i >= 0 && i < n && x[i] > floor ? x[i] : 0.0f;
  }
}

// Adding +0.0 leaves a float sum unchanged unless the sum is -0.0, which a sum started at +0.0
// never is (an exact zero sum is +0.0), so every window is summed over all its 2N+1 places with the
// missing values as +0.0, still in index order. A block of windows is summed side by side to keep
// the adder busy; the count of measured values slides along.
void MeasuredOnlyMovingAverage(std::span<const float> x, int32_t halfWidth, float floor,
                               std::span<float> y) {
  const auto n = static_cast<int32_t>(x.size());
  const int32_t width = 2 * halfWidth + 1;
  std::array<float, kChunk + 2 * kMaxHalfWidth + kLanes> measured;
  int32_t count = 0;
  for (int32_t i = 0; i < std::min(halfWidth, n); ++i) count += x[i] > floor ? 1 : 0;
  for (int32_t chunk = 0; chunk < n; chunk += kChunk) {
    const int32_t chunkEnd = std::min(n, chunk + kChunk);
    FillMeasured(x, chunk - halfWidth, floor,
                 {measured.data(), size_t(chunkEnd - chunk + 2 * halfWidth + kLanes)});
    for (int32_t j0 = chunk; j0 < chunkEnd; j0 += kLanes) {
      float sum[kLanes] = {};
      for (int32_t k = 0; k < width; ++k) {
        const float* window = &measured[j0 - chunk + k];
        for (int32_t lane = 0; lane < kLanes; ++lane) sum[lane] += window[lane];
      }
      for (int32_t lane = 0, j = j0; lane < kLanes && j < chunkEnd; ++lane, ++j) {
        if (j - halfWidth - 1 >= 0 && x[j - halfWidth - 1] > floor) --count;
        if (j + halfWidth < n && x[j + halfWidth] > floor) ++count;
        y[j] = x[j] > floor ? sum[lane] / static_cast<float>(count) : floor;
      }
    }
  }
}

}  // namespace

void MovingAverage(std::span<const float> x, int32_t halfWidth, GapRule gaps, std::span<float> y) {
  // A curve of +0.0 only (one a recording does not have) smooths to +0.0 by either rule: its
  // sums never leave +0.0. Real data end this test at their first value.
  if (std::all_of(x.begin(), x.end(), [](float v) { return std::bit_cast<uint32_t>(v) == 0; })) {
    std::fill_n(y.begin(), x.size(), 0.0f);
    return;
  }
  halfWidth = std::clamp(halfWidth, 0, kMaxHalfWidth);
  if (gaps) {
    MeasuredOnlyMovingAverage(x, halfWidth, gaps.floor, y);
  } else {
    OrdinaryMovingAverage(x, halfWidth, y);
  }
}

float DerivativeAt(std::span<const float> y, int32_t j, int32_t halfWidth, int32_t first,
                   int32_t last) {
  const int32_t lo = std::max(j - halfWidth, first);
  const int32_t hi = std::min(j + halfWidth + 1, last);
  return (y[hi] - y[lo]) / static_cast<float>(hi - lo);
}

}  // namespace pallvane
