#include "analysis/recompute.h"

#include <algorithm>
#include <span>

#include "analysis/comparison.h"
#include "analysis/smoothing.h"

namespace pallvane {

namespace {

// The curves whose mean is divided by coverCount; the others carry their own count.
constexpr std::array kCoveredCurves{Curve::OxHb35, Curve::DxHb35, Curve::ToHb35,
                                    Curve::OxHb,   Curve::DxHb,   Curve::ToHb};

int32_t AlignedOffset(const Dataset& dataset, int32_t alignIndex) {
  return alignIndex - dataset.taskStartIndex;
}

int32_t AlignedEnd(const Dataset& dataset, int32_t alignIndex) {
  return AlignedOffset(dataset, alignIndex) + dataset.sampleCount;
}

bool Present(const Dataset& dataset, Curve curve) {
  return dataset.curvePresent[CurveIndex(curve)] != 0;
}

std::span<const float> Samples(const Dataset& dataset, Curve curve) {
  return {dataset.curve[CurveIndex(curve)].data(), static_cast<size_t>(dataset.sampleCount)};
}

// A time stamp of the dataset, or 0 outside its samples (a dataset whose task start is its
// sample count has no time at its task start).
int32_t TimeAt(const Dataset& dataset, int32_t i) {
  return i >= 0 && i < dataset.sampleCount ? dataset.time[i] : 0;
}

// Lowest-numbered dataset with the largest value of `key`.
template <typename Key>
int32_t FirstLargest(const DatasetStore& store, Key key) {
  int32_t best = 0;
  for (int32_t d = 1; d < store.datasetCount; ++d) {
    if (key(store.slots[d]) > key(store.slots[best])) best = d;
  }
  return best;
}

int32_t LargestTaskStart(const DatasetStore& store) {
  return store.slots[FirstLargest(store, [](const Dataset& d) { return d.taskStartIndex; })]
      .taskStartIndex;
}

int32_t ResultLength(const DatasetStore& store, int32_t alignIndex) {
  int32_t length = 0;
  for (int32_t d = 0; d < store.datasetCount; ++d) {
    length = std::max(length, AlignedEnd(store.slots[d], alignIndex));
  }
  return length;
}

// A partial recompute reuses alignIndex, which must still place every dataset inside the series.
bool AlignmentHoldsStore(const DatasetStore& store, const AnalysisResult& result) {
  if (result.resultCapacity == 0) return false;
  for (int32_t d = 0; d < store.datasetCount; ++d) {
    const Dataset& dataset = store.slots[d];
    if (AlignedOffset(dataset, result.alignIndex) < 0 ||
        AlignedEnd(dataset, result.alignIndex) > result.resultCapacity) {
      return false;
    }
  }
  return true;
}

template <typename T>
void Fill(std::vector<T>& series, T value) {
  std::fill(series.begin(), series.end(), value);
}

void Fill(CurveSeries& curves, float value) {
  for (auto& series : curves) Fill(series, value);
}

void AddSamples(std::span<const float> x, float* sum) {
  for (size_t i = 0; i < x.size(); ++i) sum[i] += x[i];
}

void CountSamples(size_t n, int8_t* count) {
  for (size_t i = 0; i < n; ++i) ++count[i];
}

void AccumulateStO2(std::span<const float> x, bool positiveOnly, float* sum, int8_t* count) {
  for (size_t i = 0; i < x.size(); ++i) {
    if (positiveOnly && !(x[i] > 0.0f)) continue;
    sum[i] += x[i];
    ++count[i];
  }
}

void AccumulateDataset(const Dataset& dataset, bool stO2PositiveOnly, AnalysisResult& result) {
  const int32_t p = AlignedOffset(dataset, result.alignIndex);
  auto sumOf = [&](Curve curve) { return result.meanCurve[CurveIndex(curve)].data() + p; };
  CountSamples(static_cast<size_t>(dataset.sampleCount), result.coverCount.data() + p);
  for (const Curve curve : kCoveredCurves) {
    if (Present(dataset, curve)) AddSamples(Samples(dataset, curve), sumOf(curve));
  }
  if (Present(dataset, Curve::OxHb4)) {
    AddSamples(Samples(dataset, Curve::OxHb4), sumOf(Curve::OxHb4));
    CountSamples(static_cast<size_t>(dataset.sampleCount), result.coverCountOxHb4.data() + p);
  }
  if (Present(dataset, Curve::DxHb4)) {
    AddSamples(Samples(dataset, Curve::DxHb4), sumOf(Curve::DxHb4));
    CountSamples(static_cast<size_t>(dataset.sampleCount), result.coverCountDxHb4.data() + p);
  }
  if (Present(dataset, Curve::StO2)) {
    AccumulateStO2(Samples(dataset, Curve::StO2), stO2PositiveOnly, sumOf(Curve::StO2),
                   result.coverCountStO2.data() + p);
  }
}

const std::vector<int8_t>& DivisorOf(const AnalysisResult& result, Curve curve) {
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

void DivideByCounts(std::vector<float>& sum, const std::vector<int8_t>& count) {
  for (size_t p = 0; p < sum.size(); ++p) {
    sum[p] = count[p] >= 1 ? sum[p] / static_cast<float>(count[p]) : 0.0f;
  }
}

int32_t DatasetsWith(const DatasetStore& store, Curve curve) {
  int32_t count = 0;
  for (int32_t d = 0; d < store.datasetCount; ++d) count += Present(store.slots[d], curve) ? 1 : 0;
  return count;
}

void SmoothMeans(const DatasetStore& store, int32_t halfWidth, AnalysisResult& result) {
  const auto n = static_cast<size_t>(result.resultLength);
  for (int k = 0; k < kCurveCount; ++k) {
    const bool positiveOnly = k == CurveIndex(Curve::StO2) && StO2PositiveOnly(store);
    MovingAverage({result.meanCurve[k].data(), n}, halfWidth, positiveOnly,
                  {result.smoothMean[k].data(), n});
  }
}

void RecomputeMean(const DatasetStore& store, int32_t halfWidth, AnalysisResult& result) {
  EnsureResultCapacity(result, TargetResultCapacity(store));
  Fill(result.smoothMean, 0.0f);
  Fill(result.resultTime, 0);
  result.alignIndex = LargestTaskStart(store);
  ComputeMeanCurves(store, result);
  result.resultLength = ResultLength(store, result.alignIndex);
  SmoothMeans(store, halfWidth, result);
}

void AlignSelectedMarks(Dataset& selected, int32_t offset, AnalysisResult& result) {
  const int32_t resets = std::clamp(selected.resetCount, 0, kMaxMarks);
  for (int32_t r = 0; r < resets; ++r) {
    selected.alignedResetPos[r] = selected.resetIndex[r] + offset;
  }
  for (int digit = 0; digit < kDigitCount; ++digit) {
    const int32_t marks = std::clamp(selected.numberedMarkCount[digit], 0, kMaxMarks);
    for (int32_t m = 0; m < marks; ++m) {
      result.selectedMarkPos[digit][m] = selected.numberedMarkIndex[digit][m] + offset;
    }
  }
}

void BuildSelectedSeries(DatasetStore& store, int32_t s, int32_t halfWidth,
                         AnalysisResult& result) {
  Fill(result.selectedSmooth, 0.0f);
  Fill(result.selectedTime, -1);
  Fill(result.meanCurve, 0.0f);
  Dataset& selected = store.slots[s];
  const int32_t offset = AlignedOffset(selected, result.alignIndex);
  result.selectedTaskEndPos = selected.taskEndIndex >= 1 ? selected.taskEndIndex + offset : 0;
  AlignSelectedMarks(selected, offset, result);
  const auto n = static_cast<size_t>(selected.sampleCount);
  std::copy_n(selected.time.begin(), n, result.selectedTime.begin() + offset);
  for (int k = 0; k < kCurveCount; ++k) {
    const bool positiveOnly = k == CurveIndex(Curve::StO2) && StO2PositiveOnly(store);
    MovingAverage(Samples(selected, static_cast<Curve>(k)), halfWidth, positiveOnly,
                  {result.selectedSmooth[k].data() + offset, n});
  }
}

// Before the task start the axis follows the dataset with the largest task-start index; from
// the task start on it follows the longest dataset's own time stamps.
void BuildTimeAxis(const DatasetStore& store, AnalysisResult& result) {
  const int32_t align = result.alignIndex;
  const int32_t longest =
      FirstLargest(store, [align](const Dataset& d) { return AlignedEnd(d, align); });
  const int32_t earliest = FirstLargest(store, [](const Dataset& d) { return d.taskStartIndex; });
  const Dataset& l = store.slots[longest];
  const Dataset& e = store.slots[earliest];
  const int32_t lStart = TimeAt(l, l.taskStartIndex);
  for (int32_t p = align; p < result.resultLength; ++p) {
    result.resultTime[p] = TimeAt(l, p - align + l.taskStartIndex) - lStart;
  }
  const int32_t eStart = TimeAt(e, align);
  for (int32_t p = 0; p < std::min(align, result.resultLength); ++p) {
    result.resultTime[p] = TimeAt(e, p) - eStart;
  }
}

void FinishBookkeeping(const DatasetStore& store, int32_t s, AnalysisResult& result) {
  result.resultLength = ResultLength(store, result.alignIndex);
  BuildTimeAxis(store, result);
  result.selectedEnd = AlignedEnd(store.slots[s], result.alignIndex);
  for (int k = 0; k < kCurveCount; ++k) {
    result.curveDatasetCount[k] = DatasetsWith(store, static_cast<Curve>(k));
  }
}

}  // namespace

void ComputeMeanCurves(const DatasetStore& store, AnalysisResult& result) {
  Fill(result.meanCurve, 0.0f);
  Fill(result.coverCount, int8_t{0});
  Fill(result.coverCountOxHb4, int8_t{0});
  Fill(result.coverCountDxHb4, int8_t{0});
  Fill(result.coverCountStO2, int8_t{0});
  for (int32_t d = 0; d < store.datasetCount; ++d) {
    AccumulateDataset(store.slots[d], StO2PositiveOnly(store), result);
  }
  for (int k = 0; k < kCurveCount; ++k) {
    const auto curve = static_cast<Curve>(k);
    if (DatasetsWith(store, curve) >= 1) {
      DivideByCounts(result.meanCurve[k], DivisorOf(result, curve));
    }
  }
}

void RecomputeAnalysis(DatasetStore& store, AnalysisResult& result, int32_t selectedIndex,
                       bool full, int32_t movingAverageHalfWidth) {
  if (store.datasetCount <= 0 || selectedIndex < 0 || selectedIndex >= store.datasetCount) return;
  const int32_t halfWidth = std::clamp(movingAverageHalfWidth, 0, kMaxHalfWidth);
  if (full || !AlignmentHoldsStore(store, result)) RecomputeMean(store, halfWidth, result);
  BuildSelectedSeries(store, selectedIndex, halfWidth, result);
  BuildComparisonSeries(store, result.alignIndex, halfWidth);
  FinishBookkeeping(store, selectedIndex, result);
}

}  // namespace pallvane
