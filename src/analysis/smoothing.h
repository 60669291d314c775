// The centred moving average and the derivative rule shared by every consumer of the curves.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace pallvane {

inline constexpr int32_t kMaxHalfWidth = 30;

// The mark of a position without a measurement in a baseline-corrected StO2 curve, whose values
// lie around 0 and so can no longer say "no measurement" by being 0 or below.
inline constexpr float kNoMeasurement = -std::numeric_limits<float>::infinity();

// Which values of a series are no measurement: none, or those not above `floor`. StO2 as
// measured marks them by 0 or below (floor 0); a corrected StO2 by kNoMeasurement, the floor then,
// which no value of a measurement reaches.
struct GapRule {
  bool active = false;
  float floor = 0.0f;

  explicit operator bool() const { return active; }
  bool Measured(float value) const { return !active || value > floor; }
  bool Marked() const { return active && floor == kNoMeasurement; }
  friend bool operator==(const GapRule&, const GapRule&) = default;
};

// Writes y[j] for j in [0, x.size()): the mean of x over the window j-N .. j+N cut at both ends,
// in float rounded after every operation. The ordinary rule keeps one running sum (the leaving
// sample subtracted before the entering one is added). With an active gap rule (StO2) only the
// measured values are averaged, and a position without a measurement gets the rule's floor.
// y must hold at least x.size() values and must not overlap x.
void MovingAverage(std::span<const float> x, int32_t halfWidth, GapRule gaps, std::span<float> y);

// The rate of change of y at j per sample interval over the span of the smoothing window, cut to
// [first, last]. Defined for first <= j < last.
float DerivativeAt(std::span<const float> y, int32_t j, int32_t halfWidth, int32_t first,
                   int32_t last);

}  // namespace pallvane
