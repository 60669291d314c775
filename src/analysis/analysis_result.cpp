/*
 * Sizes the series of an AnalysisResult for a loaded set and tells which coverage count and which
 * optional channels apply to it. TargetResultCapacity works out a length from the recordings, and
 * EnsureResultCapacity allocates to a given length. The remaining functions only read counts
 * already stored in the result.
 */
#include "analysis/analysis_result.h"

#include <algorithm>

namespace pallvane {

namespace {

template <typename T>
void Reallocate(std::vector<T>& series, int32_t capacity) {
  // Release first so the old and the new block are never held together.
  std::vector<T>().swap(series);
  series.assign(static_cast<size_t>(capacity), T{});
}

void Reallocate(CurveSeries& curves, int32_t capacity) {
  for (auto& series : curves) Reallocate(series, capacity);
}

}  // namespace

int32_t TargetResultCapacity(const LoadedSet& loaded) {
  int32_t maxPre = 0;
  int32_t maxPost = 0;
  // The longest lead and the longest tail may come from different recordings: 100 samples before
  // the task start and 900 after in one, 300 and 400 in another, need 300 + 900 = 1200 positions.
  for (const Recording& recording : loaded.recordings) {
    maxPre = std::max(maxPre, recording.taskStartIndex);
    maxPost = std::max(maxPost, recording.sampleCount() - recording.taskStartIndex);
  }
  const int32_t need = maxPre + maxPost;
  // A need of 1200 gives 2048, an exact 1024 also gives 2048, and an empty set gives 1024.
  return (need / kResultCapacityStep + 1) * kResultCapacityStep;
}

void EnsureResultCapacity(AnalysisResult& result, int32_t capacity) {
  // Returning here leaves the old values in the series; only growth zeroes them.
  if (result.resultCapacity >= capacity) return;
  // Out of memory part-way leaves some series empty: the next call then makes them all again.
  result.resultCapacity = 0;
  Reallocate(result.meanCurve, capacity);
  Reallocate(result.smoothMean, capacity);
  Reallocate(result.selectedSmooth, capacity);
  Reallocate(result.resultTime, capacity);
  Reallocate(result.selectedTime, capacity);
  Reallocate(result.coverCount, capacity);
  Reallocate(result.coverCountOxHb4, capacity);
  Reallocate(result.coverCountDxHb4, capacity);
  Reallocate(result.coverCountStO2, capacity);
  result.resultCapacity = capacity;
}

const std::vector<int8_t>& CoverCountOf(const AnalysisResult& result, Curve curve) {
  switch (curve) {
    case Curve::OxHb4:
      return result.coverCountOxHb4;
    case Curve::DxHb4:
      return result.coverCountDxHb4;
    case Curve::StO2:
      return result.coverCountStO2;
    default:
      return result.coverCount;
  }
}

bool HasSuperficial(const AnalysisResult& result) {
  return result.curveDatasetCount[CurveIndex(Curve::OxHb4)] >= 1 ||
         result.curveDatasetCount[CurveIndex(Curve::DxHb4)] >= 1;
}

bool HasStO2(const AnalysisResult& result) {
  return result.curveDatasetCount[CurveIndex(Curve::StO2)] >= 1;
}

}  // namespace pallvane
