// The centred moving average and the derivative rule shared by every consumer of the curves.
#pragma once

#include <cstdint>
#include <span>

namespace pallvane {

inline constexpr int32_t kMaxHalfWidth = 30;

// Writes y[j] for j in [0, x.size()): the mean of x over the window j-N .. j+N cut at both ends,
// in float rounded after every operation. The ordinary rule keeps one running sum (the leaving
// sample subtracted before the entering one is added). The positive-only rule (StO2, where 0 or
// below means no measurement) averages only the values above 0 and gives 0 where x[j] <= 0.
// y must hold at least x.size() values and must not overlap x.
void MovingAverage(std::span<const float> x, int32_t halfWidth, bool positiveOnly,
                   std::span<float> y);

// The rate of change of y at j per sample interval over the span of the smoothing window, cut to
// [first, last]. Defined for first <= j < last.
float DerivativeAt(std::span<const float> y, int32_t j, int32_t halfWidth, int32_t first,
                   int32_t last);

}  // namespace pallvane
