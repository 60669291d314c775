#include "analysis/smoothing.h"

#include <algorithm>
#include <vector>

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

// Summing +0.0 leaves a sum of positive values unchanged, so the series is padded with zeros
// and non-positive values become +0.0: every window then has the same 2N+1 length, and several
// windows are summed side by side (each still in index order) to keep the adder busy.
void PositiveOnlyMovingAverage(std::span<const float> x, int32_t halfWidth, std::span<float> y) {
  constexpr int32_t kLanes = 8;
  const auto n = static_cast<int32_t>(x.size());
  const int32_t width = 2 * halfWidth + 1;
  std::vector<float> positive(static_cast<size_t>(n + width + kLanes), 0.0f);
  std::vector<int32_t> positiveBefore(static_cast<size_t>(n + width + kLanes), 0);
  for (int32_t i = 0; i < n; ++i) {
    if (x[i] > 0.0f) positive[i + halfWidth] = x[i];
  }
  for (size_t i = 0; i + 1 < positiveBefore.size(); ++i) {
    positiveBefore[i + 1] = positiveBefore[i] + (positive[i] > 0.0f ? 1 : 0);
  }
  for (int32_t j0 = 0; j0 < n; j0 += kLanes) {
    float sum[kLanes] = {};
    for (int32_t k = 0; k < width; ++k) {
      const float* window = &positive[j0 + k];
      for (int32_t lane = 0; lane < kLanes; ++lane) sum[lane] += window[lane];
    }
    for (int32_t lane = 0; lane < kLanes && j0 + lane < n; ++lane) {
      const int32_t j = j0 + lane;
      const int32_t count = positiveBefore[j + width] - positiveBefore[j];
      y[j] = x[j] > 0.0f ? sum[lane] / static_cast<float>(count) : 0.0f;
    }
  }
}

}  // namespace

void MovingAverage(std::span<const float> x, int32_t halfWidth, bool positiveOnly,
                   std::span<float> y) {
  halfWidth = std::clamp(halfWidth, 0, kMaxHalfWidth);
  if (positiveOnly) {
    PositiveOnlyMovingAverage(x, halfWidth, y);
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
