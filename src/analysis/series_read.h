// Reading a curve series at a position: its value or its derivative, and the gap rule of StO2.
// The graphs, the CSV export and the SNIRF export read every series through these functions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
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
  GapRule gaps;                            // which values mean no measurement
  const SeriesSummary* summary = nullptr;  // of `values`, where one was built
};

// The values of `curve` that the mean, the spread and the moving average leave out: StO2's
// values of 0 or below, or its mark once corrected, while the values are not derivatives read
// from a result file.
inline GapRule AveragingGaps(const LoadedSet& loaded, Curve curve) {
  const bool active = curve == Curve::StO2 && !loaded.derivativeData;
  return {active, loaded.stO2Corrected ? kNoMeasurement : 0.0f};
}

// The values of `curve` that the graphs draw as gaps and the files write as no measurement: the
// brain instrument's StO2 as measured, and any corrected StO2, whose mark is no value to draw.
inline GapRule ShownGaps(const LoadedSet& loaded, Curve curve) {
  GapRule gaps = AveragingGaps(loaded, curve);
  gaps.active = gaps.active && (loaded.deviceKind == DeviceKind::Brain || loaded.stO2Corrected);
  return gaps;
}

// The two samples DerivativeAt subtracts.
struct DerivativeSpan {
  int32_t lo = 0;
  int32_t hi = 0;
};

inline DerivativeSpan DerivativeSpanAt(int32_t j, int32_t halfWidth, int32_t first, int32_t last) {
  return {std::max(j - halfWidth, first), std::min(j + halfWidth + 1, last)};
}

// Whether position j lies in a gap: a value, or a sample the derivative uses, not above the gap
// floor. Meaningful only for a source with gaps.
inline bool IsGap(const SeriesSource& source, int32_t j) {
  const float floor = source.gaps.floor;
  if (!source.derivative) return source.values[static_cast<size_t>(j)] <= floor;
  const DerivativeSpan span = DerivativeSpanAt(j, source.halfWidth, source.first, source.last);
  return source.values[static_cast<size_t>(span.lo)] <= floor ||
         source.values[static_cast<size_t>(span.hi)] <= floor;
}

// The value or the derivative at j, gaps or not.
inline float ValueAt(const SeriesSource& source, int32_t j) {
  if (!source.derivative) return source.values[static_cast<size_t>(j)];
  return DerivativeAt(source.values, j, source.halfWidth, source.first, source.last);
}

// What a file holds in a gap: 0 where gaps are values of 0 or below (as the instrument writes
// them), nothing where 0 is a value (a corrected StO2).
inline std::optional<float> FileGapValue(const GapRule& gaps) {
  if (gaps.Marked()) return std::nullopt;
  return 0.0f;
}

// What a file holds at j: the value or the derivative, FileGapValue in a gap.
inline std::optional<float> FileValueAt(const SeriesSource& source, int32_t j) {
  if (source.gaps && IsGap(source, j)) return FileGapValue(source.gaps);
  return ValueAt(source, j);
}

}  // namespace pallvane
