// Reading a curve series at a position: its value or its derivative, and the gap rule of StO2.
// The graphs, the CSV export and the SNIRF export read every series through these functions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "analysis/series_summary.h"
#include "analysis/smoothing.h"
#include "import/recording.h"

namespace pallvane {

// One curve series at aligned positions, in standard form or as the derivative over
// [first, last].
struct SeriesSource {
  std::span<const float> values;
  bool derivative = false;
  int32_t halfWidth = 0;
  int32_t first = 0;
  int32_t last = 0;
  bool gaps = false;                       // values <= 0 mean no measurement
  const SeriesSummary* summary = nullptr;  // of `values`, where one was built
};

// Whether the set's values of `curve` of 0 or below mean no measurement: the brain instrument's
// StO2 while the values are not derivatives read from a result file.
inline bool HasGaps(const LoadedSet& loaded, Curve curve) {
  return curve == Curve::StO2 && loaded.deviceKind == DeviceKind::Brain && !loaded.derivativeData;
}

// The two samples DerivativeAt subtracts.
struct DerivativeSpan {
  int32_t lo = 0;
  int32_t hi = 0;
};

inline DerivativeSpan DerivativeSpanAt(int32_t j, int32_t halfWidth, int32_t first, int32_t last) {
  return {std::max(j - halfWidth, first), std::min(j + halfWidth + 1, last)};
}

// Whether position j lies in a gap: a value, or a sample the derivative uses, of 0 or below.
// Meaningful only for a source with gaps.
inline bool IsGap(const SeriesSource& source, int32_t j) {
  if (!source.derivative) return source.values[static_cast<size_t>(j)] <= 0.0f;
  const DerivativeSpan span = DerivativeSpanAt(j, source.halfWidth, source.first, source.last);
  return source.values[static_cast<size_t>(span.lo)] <= 0.0f ||
         source.values[static_cast<size_t>(span.hi)] <= 0.0f;
}

// The value or the derivative at j, gaps or not.
inline float ValueAt(const SeriesSource& source, int32_t j) {
  if (!source.derivative) return source.values[static_cast<size_t>(j)];
  return DerivativeAt(source.values, j, source.halfWidth, source.first, source.last);
}

// What a file holds at j: the value or the derivative, 0 in a gap.
inline float ValueOrZeroAt(const SeriesSource& source, int32_t j) {
  return source.gaps && IsGap(source, j) ? 0.0f : ValueAt(source, j);
}

}  // namespace pallvane
