/*
 * Turns the recordings and their mean curve into a standard deviation per aligned position, and
 * reads it back with the standard error. ComputeSpread uses each curve's vector in result.spreadSd
 * first as the accumulator of squared deviations, then overwrites it with the deviations. The mean
 * and its coverage counts must therefore be current before it runs, and SpreadOf relies on its
 * output.
 */
#include "analysis/spread.h"

#include <cmath>
#include <span>

#include "analysis/float_lanes.h"
#include "analysis/series_read.h"

namespace pallvane {

namespace {

// Whether recording `recording` adds its values of `curve` to the mean (and so to the spread).
bool Contributes(const Recording& recording, Curve curve) {
  switch (curve) {
    case Curve::OxHb4:
    case Curve::DxHb4:
    case Curve::StO2:
      return recording.curvePresent[CurveIndex(curve)] != 0;
    default:
      return true;  // counted by coverCount; an absent curve counts as its zero samples
  }
}

bool AnyRecordingHas(const LoadedSet& loaded, Curve curve) {
  for (const Recording& recording : loaded.recordings) {
    if (recording.curvePresent[CurveIndex(curve)] != 0) return true;
  }
  return false;
}

// With gaps the vector loop is skipped and i stays 0, so the scalar loop tests every sample;
// without gaps it only finishes the last one to three.
void AddSquaredDeviations(std::span<const float> x, const float* mean, GapRule gaps,
                          float* squares) {
  size_t i = 0;
  if (!gaps) {  // four at a time; the same operations lane by lane
    constexpr auto kStep = static_cast<size_t>(kLanes);
    for (; i + kStep <= x.size(); i += kStep) {
      const FloatLanes deviation = LoadLanes(x.data() + i) - LoadLanes(mean + i);
      StoreLanes(LoadLanes(squares + i) + deviation * deviation, squares + i);
    }
  }
  for (; i < x.size(); ++i) {
    if (!gaps.Measured(x[i])) continue;
    const float deviation = x[i] - mean[i];
    squares[i] += deviation * deviation;
  }
}

}  // namespace

void ComputeSpread(const LoadedSet& loaded, AnalysisResult& result) {
  const auto capacity = static_cast<size_t>(result.resultCapacity);
  for (int k = 0; k < kCurveCount; ++k) {
    const auto curve = static_cast<Curve>(k);
    std::vector<float>& squares = result.spreadSd[static_cast<size_t>(k)];
    // Sized and zeroed before the skip below, so a curve that no recording has still reads as 0
    // everywhere.
    squares.assign(capacity, 0.0f);
    if (!AnyRecordingHas(loaded, curve)) continue;
    const GapRule gaps = AveragingGaps(loaded, curve);
    const float* mean = result.meanCurve[static_cast<size_t>(k)].data();
    for (const Recording& recording : loaded.recordings) {
      if (!Contributes(recording, curve)) continue;
      // Shifts sample taskStartIndex onto alignIndex: with 50 and 30, p is 20 and sample 30 lands
      // at 50. The run p to p + n must fit the capacity.
      const int32_t p = result.alignIndex - recording.taskStartIndex;
      const auto n = static_cast<size_t>(recording.sampleCount());
      AddSquaredDeviations({recording.curve[static_cast<size_t>(k)].data(), n}, mean + p, gaps,
                           squares.data() + p);
    }
    const std::vector<int8_t>& counts = CoverCountOf(result, curve);
    for (size_t p = 0; p < capacity; ++p) {
      // Values 2, 4 and 6 around mean 4 sum to 8; 8 / 2 gives a deviation of 2. A count of 1 would
      // divide by zero.
      squares[p] =
          counts[p] >= 2 ? std::sqrt(squares[p] / static_cast<float>(counts[p] - 1)) : 0.0f;
    }
  }
}

int32_t CountAt(const AnalysisResult& result, Curve curve, int32_t p) {
  return CoverCountOf(result, curve)[static_cast<size_t>(p)];
}

SpreadAt SpreadOf(const AnalysisResult& result, Curve curve, int32_t p) {
  SpreadAt spread;
  spread.count = CountAt(result, curve, p);
  // Below two recordings sd and se stay 0 and only the count is filled in.
  if (!spread.defined()) return spread;
  spread.sd = result.spreadSd[CurveIndex(curve)][static_cast<size_t>(p)];
  spread.se = spread.sd / std::sqrt(static_cast<float>(spread.count));
  return spread;
}

}  // namespace pallvane
