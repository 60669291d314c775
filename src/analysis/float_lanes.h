// Four floats in one vector register (GCC and Clang vector extensions; each lane rounds exactly as
// scalar code does), and the lowest and the highest of values taken lane by lane, with NaN passed
// over as `v < kept ? v : kept` passes it over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pallvane {

inline constexpr int32_t kLanes = 4;
using FloatLanes = float __attribute__((vector_size(4 * kLanes)));

// The same four values widened to double (__builtin_convertvector, exact), for arithmetic that
// scalar code does in double.
using DoubleLanes = double __attribute__((vector_size(8 * kLanes)));

inline FloatLanes LoadLanes(const float* values) {
  FloatLanes lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

inline void StoreLanes(FloatLanes lanes, float* values) {
  std::memcpy(values, &lanes, sizeof lanes);
}

// Lane by lane `v < kept ? v : kept` and `v > kept ? v : kept`: a NaN in v leaves the lane as it
// was. (On x86-64 the compilers make these minps and maxps, which have exactly this rule.)
inline FloatLanes LowerOf(FloatLanes v, FloatLanes kept) {
  return v < kept ? v : kept;
}

inline FloatLanes HigherOf(FloatLanes v, FloatLanes kept) {
  return v > kept ? v : kept;
}

inline float LowerOf(float v, float kept) {
  return v < kept ? v : kept;
}
inline float HigherOf(float v, float kept) {
  return v > kept ? v : kept;
}

// Every lane holds a number, or every lane NaN.
inline float LowestLane(FloatLanes lanes) {
  lanes = LowerOf(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1));
  return LowerOf(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2))[0];
}
inline float HighestLane(FloatLanes lanes) {
  lanes = HigherOf(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1));
  return HigherOf(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2))[0];
}

// The lowest and the highest of a stretch of values, found as one by one from its first value:
// NaN only when the first value is NaN, otherwise the extremes of the values that are numbers.
struct ValueRange {
  float low = 0.0f;
  float high = 0.0f;
};

// Widens `range` by the values at [0, count) to what feeding them to LowerOf and HigherOf one by
// one gives; lanes(j) gives the four values from j, one(j) the value at j. The lowest are taken
// from lowLanes and lowOne, the highest from highLanes and highOne, which differ only where a
// stretch is summed up by the extremes of its blocks. Every lane starts from the range so far, so
// a NaN is passed over unless the range is NaN already (then every lane stays NaN, as one by one).
// A stretch of n values takes ceil(n / 4) chunks, the last ending at the last value and
// overlapping the one before, which min and max do not mind: the loop ends after a count that
// neighbouring stretches share, not on the data.
template <typename LowLanes, typename HighLanes, typename LowOne, typename HighOne>
[[gnu::always_inline]] inline void WidenOver(ValueRange& range, int32_t count, LowLanes lowLanes,
                                             HighLanes highLanes, LowOne lowOne, HighOne highOne) {
  if (count < kLanes) {
    for (int32_t j = 0; j < count; ++j) {
      range.low = LowerOf(lowOne(j), range.low);
      range.high = HigherOf(highOne(j), range.high);
    }
    return;
  }
  FloatLanes low = FloatLanes{} + range.low, high = FloatLanes{} + range.high;
  const int32_t chunks = (count + kLanes - 1) / kLanes, lastChunk = count - kLanes;
  for (int32_t k = 0; k < chunks; ++k) {
    const int32_t at = std::min(k * kLanes, lastChunk);
    low = LowerOf(lowLanes(at), low);
    high = HigherOf(highLanes(at), high);
  }
  // The lanes began at the range so far, so they hold the whole answer.
  range.low = LowestLane(low);
  range.high = HighestLane(high);
}

// The same where one set of values gives both, each chunk read once.
template <typename Lanes, typename One>
[[gnu::always_inline]] inline void WidenOver(ValueRange& range, int32_t count, Lanes lanes,
                                             One one) {
  if (count < kLanes) {
    for (int32_t j = 0; j < count; ++j) {
      range.low = LowerOf(one(j), range.low);
      range.high = HigherOf(one(j), range.high);
    }
    return;
  }
  FloatLanes low = FloatLanes{} + range.low, high = FloatLanes{} + range.high;
  const int32_t chunks = (count + kLanes - 1) / kLanes, lastChunk = count - kLanes;
  for (int32_t k = 0; k < chunks; ++k) {
    const FloatLanes v = lanes(std::min(k * kLanes, lastChunk));
    low = LowerOf(v, low);
    high = HigherOf(v, high);
  }
  range.low = LowestLane(low);
  range.high = HighestLane(high);
}

}  // namespace pallvane
