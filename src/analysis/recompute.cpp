#include "analysis/recompute.h"

#include <algorithm>
#include <span>

#include "analysis/comparison.h"
#include "analysis/series_read.h"
#include "analysis/smoothing.h"
#include "analysis/spread.h"

namespace pallvane {

namespace {

// The curves whose mean is divided by coverCount; the others carry their own count.
constexpr std::array kCoveredCurves{Curve::OxHb35, Curve::DxHb35, Curve::ToHb35,
                                    Curve::OxHb,   Curve::DxHb,   Curve::ToHb};

int32_t AlignedOffset(const Recording& dataset, int32_t alignIndex) {
  return alignIndex - dataset.taskStartIndex;
}

int32_t AlignedEnd(const Recording& dataset, int32_t alignIndex) {
  return AlignedOffset(dataset, alignIndex) + dataset.sampleCount();
}

bool Present(const Recording& dataset, Curve curve) {
  return dataset.curvePresent[CurveIndex(curve)] != 0;
}

std::span<const float> Samples(const Recording& dataset, Curve curve) {
  return {dataset.curve[CurveIndex(curve)].data(), static_cast<size_t>(dataset.sampleCount())};
}

// A time stamp of the dataset, or 0 outside its samples (a dataset whose task start is its
// sample count has no time at its task start).
int32_t TimeAt(const Recording& dataset, int32_t i) {
  return i >= 0 && i < dataset.sampleCount() ? dataset.time[i] : 0;
}

// Lowest-numbered dataset with the largest value of `key`.
template <typename Key>
int32_t FirstLargest(const LoadedSet& loaded, Key key) {
  int32_t best = 0;
  for (int32_t d = 1; d < loaded.count(); ++d) {
    if (key(loaded[d]) > key(loaded[best])) best = d;
  }
  return best;
}

int32_t LargestTaskStart(const LoadedSet& loaded) {
  return loaded[FirstLargest(loaded, [](const Recording& d) { return d.taskStartIndex; })]
      .taskStartIndex;
}

int32_t ResultLength(const LoadedSet& loaded, int32_t alignIndex) {
  int32_t length = 0;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    length = std::max(length, AlignedEnd(loaded[d], alignIndex));
  }
  return length;
}

// A partial recompute reuses alignIndex, which must still place every dataset inside the series.
bool AlignmentHoldsStore(const LoadedSet& loaded, const AnalysisResult& result) {
  if (result.resultCapacity == 0) return false;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const Recording& dataset = loaded[d];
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

// Fills a series outside [begin, end), the part its caller writes next.
template <typename T>
void FillOutside(std::vector<T>& series, size_t begin, size_t end, T value) {
  std::fill(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(begin), value);
  std::fill(series.begin() + static_cast<std::ptrdiff_t>(end), series.end(), value);
}

void FillOutside(CurveSeries& curves, size_t begin, size_t end, float value) {
  for (auto& series : curves) FillOutside(series, begin, end, value);
}

void AddSamples(std::span<const float> x, float* sum) {
  for (size_t i = 0; i < x.size(); ++i) sum[i] += x[i];
}

void CountSamples(size_t n, int8_t* count) {
  for (size_t i = 0; i < n; ++i) ++count[i];
}

void AccumulateStO2(std::span<const float> x, GapRule gaps, float* sum, int8_t* count) {
  for (size_t i = 0; i < x.size(); ++i) {
    if (!gaps.Measured(x[i])) continue;
    sum[i] += x[i];
    ++count[i];
  }
}

void AccumulateDataset(const Recording& dataset, GapRule stO2Gaps, AnalysisResult& result) {
  const int32_t p = AlignedOffset(dataset, result.alignIndex);
  auto sumOf = [&](Curve curve) { return result.meanCurve[CurveIndex(curve)].data() + p; };
  CountSamples(static_cast<size_t>(dataset.sampleCount()), result.coverCount.data() + p);
  for (const Curve curve : kCoveredCurves) {
    if (Present(dataset, curve)) AddSamples(Samples(dataset, curve), sumOf(curve));
  }
  if (Present(dataset, Curve::OxHb4)) {
    AddSamples(Samples(dataset, Curve::OxHb4), sumOf(Curve::OxHb4));
    CountSamples(static_cast<size_t>(dataset.sampleCount()), result.coverCountOxHb4.data() + p);
  }
  if (Present(dataset, Curve::DxHb4)) {
    AddSamples(Samples(dataset, Curve::DxHb4), sumOf(Curve::DxHb4));
    CountSamples(static_cast<size_t>(dataset.sampleCount()), result.coverCountDxHb4.data() + p);
  }
  if (Present(dataset, Curve::StO2)) {
    AccumulateStO2(Samples(dataset, Curve::StO2), stO2Gaps, sumOf(Curve::StO2),
                   result.coverCountStO2.data() + p);
  }
}

// mean[p] = sum[p] / count[p]; where nothing is counted 0, or the gap floor of a curve with gaps
// (no measurement); mean may be sum itself.
void DivideByCounts(const std::vector<float>& sum, const std::vector<int8_t>& count, GapRule gaps,
                    std::vector<float>& mean) {
  const float none = gaps ? gaps.floor : 0.0f;
  for (size_t p = 0; p < sum.size(); ++p) {
    mean[p] = count[p] >= 1 ? sum[p] / static_cast<float>(count[p]) : none;
  }
}

int32_t DatasetsWith(const LoadedSet& loaded, Curve curve) {
  int32_t count = 0;
  for (int32_t d = 0; d < loaded.count(); ++d) count += Present(loaded[d], curve) ? 1 : 0;
  return count;
}

// Every curve of `from`, n values each, smoothed into `to` from position `at` on, and each drawn
// one summarised with the differences for `summaryHalfWidth`.
void SmoothCurves(const LoadedSet& loaded, const CurveSeries& from, size_t n, int32_t halfWidth,
                  CurveSeries& to, size_t at, int32_t summaryHalfWidth, CurveSummaries& summaries) {
  for (int k = 0; k < kCurveCount; ++k) {
    const auto curve = static_cast<Curve>(k);
    MovingAverage({from[k].data(), n}, halfWidth, AveragingGaps(loaded, curve),
                  {to[k].data() + at, n});
    SummariseCurve(to[k], curve, InstrumentCurves(loaded.deviceKind), summaryHalfWidth, summaries);
  }
}

void SmoothMeans(const LoadedSet& loaded, int32_t halfWidth, AnalysisResult& result) {
  SmoothCurves(loaded, result.meanCurve, static_cast<size_t>(result.resultLength), halfWidth,
               result.smoothMean, 0, halfWidth, result.meanSummary);
}

void ZeroCounts(AnalysisResult& result) {
  Fill(result.coverCount, int8_t{0});
  Fill(result.coverCountOxHb4, int8_t{0});
  Fill(result.coverCountDxHb4, int8_t{0});
  Fill(result.coverCountStO2, int8_t{0});
}

// Moves a series `by` positions up, zero below: the same values at a larger alignment.
template <typename T>
void MoveUp(std::vector<T>& series, int32_t by) {
  const auto shift = static_cast<size_t>(by);
  std::copy_backward(series.begin(), series.end() - static_cast<std::ptrdiff_t>(shift),
                     series.end());
  std::fill(series.begin(), series.begin() + static_cast<std::ptrdiff_t>(shift), T{});
}

// Divides the sums into meanCurve for the curves some recording has.
void DivideSums(const LoadedSet& loaded, const CurveSeries& sums, AnalysisResult& result) {
  for (int k = 0; k < kCurveCount; ++k) {
    const auto curve = static_cast<Curve>(k);
    if (DatasetsWith(loaded, curve) >= 1) {
      result.meanCurve[k].resize(sums[k].size());
      DivideByCounts(sums[k], CoverCountOf(result, curve), AveragingGaps(loaded, curve),
                     result.meanCurve[k]);
    } else {
      result.meanCurve[k] = sums[k];
    }
  }
}

// The mean of all recordings, from the kept sums where they hold recordings [0, firstNew) at the
// current series length; from nothing otherwise.
void AppendMeanCurves(const LoadedSet& loaded, int32_t firstNew, AnalysisResult& result) {
  MeanSums& kept = result.meanSums;
  const bool reusable = firstNew > 0 && kept.recordings == firstNew &&
                        kept.capacity == result.resultCapacity &&
                        kept.alignIndex <= result.alignIndex;
  kept.recordings = -1;  // until they hold the whole set again
  if (reusable) {
    const int32_t by = result.alignIndex - kept.alignIndex;
    if (by > 0) {
      for (auto& series : kept.sums) MoveUp(series, by);
      for (auto* counts : {&result.coverCount, &result.coverCountOxHb4, &result.coverCountDxHb4,
                           &result.coverCountStO2}) {
        MoveUp(*counts, by);
      }
    }
  } else {
    for (auto& series : kept.sums) series.assign(static_cast<size_t>(result.resultCapacity), 0.0f);
    ZeroCounts(result);
    firstNew = 0;
  }
  std::swap(result.meanCurve, kept.sums);  // accumulate into the kept sums
  for (int32_t d = firstNew; d < loaded.count(); ++d) {
    AccumulateDataset(loaded[d], AveragingGaps(loaded, Curve::StO2), result);
  }
  std::swap(result.meanCurve, kept.sums);
  kept = {loaded.count(), result.alignIndex, result.resultCapacity, std::move(kept.sums)};
  DivideSums(loaded, kept.sums, result);
}

void PrepareMean(const LoadedSet& loaded, AnalysisResult& result) {
  EnsureResultCapacity(result, TargetResultCapacity(loaded));
  result.alignIndex = LargestTaskStart(loaded);
  // The smoothed mean and the time axis are written over [0, length) later in the recompute.
  const auto length = static_cast<size_t>(ResultLength(loaded, result.alignIndex));
  FillOutside(result.smoothMean, 0, length, 0.0f);
  FillOutside(result.resultTime, 0, length, 0);
}

void FinishMean(const LoadedSet& loaded, int32_t halfWidth, AnalysisResult& result) {
  result.resultLength = ResultLength(loaded, result.alignIndex);
  SmoothMeans(loaded, halfWidth, result);
}

// The spread is kept only while a band is chosen.
void UpdateSpread(const LoadedSet& loaded, const AnalysisChoices& choices, AnalysisResult& result) {
  if (choices.spread()) {
    ComputeSpread(loaded, result);
  } else {
    for (auto& series : result.spreadSd) std::vector<float>().swap(series);
  }
}

void RecomputeMean(const LoadedSet& loaded, const AnalysisChoices& choices,
                   AnalysisResult& result) {
  PrepareMean(loaded, result);
  ComputeMeanCurves(loaded, result);
  UpdateSpread(loaded, choices, result);
  FinishMean(loaded, choices.halfWidth, result);
}

void BuildTheRest(const LoadedSet& loaded, int32_t selectedIndex, const AnalysisChoices& choices,
                  int32_t unchangedBefore, AnalysisResult& result);

void AlignSelectedMarks(const Recording& selected, int32_t offset, AnalysisResult& result) {
  const int32_t resets = std::clamp(selected.resetCount, 0, kMaxMarks);
  for (int32_t r = 0; r < resets; ++r) {
    result.selectedResetPos[r] = selected.resetIndex[r] + offset;
  }
  for (int digit = 0; digit < kDigitCount; ++digit) {
    const int32_t marks = std::clamp(selected.numberedMarkCount[digit], 0, kMaxMarks);
    for (int32_t m = 0; m < marks; ++m) {
      result.selectedMarkPos[digit][m] = selected.numberedMarkIndex[digit][m] + offset;
    }
  }
}

void BuildSelectedSeries(const LoadedSet& loaded, int32_t s, int32_t halfWidth,
                         AnalysisResult& result) {
  Fill(result.meanCurve, 0.0f);
  const Recording& selected = loaded[s];
  const int32_t offset = AlignedOffset(selected, result.alignIndex);
  const auto n = static_cast<size_t>(selected.sampleCount());
  const auto at = static_cast<size_t>(offset);
  FillOutside(result.selectedSmooth, at, at + n, 0.0f);
  FillOutside(result.selectedTime, at, at + n, -1);
  result.selectedTaskEndPos = selected.taskEndIndex >= 1 ? selected.taskEndIndex + offset : 0;
  AlignSelectedMarks(selected, offset, result);
  std::copy_n(selected.time.begin(), n, result.selectedTime.begin() + offset);
  // The lower graph draws it in standard form only: no differences.
  SmoothCurves(loaded, selected.curve, n, halfWidth, result.selectedSmooth, at, -1,
               result.selectedSummary);
}

// Before the task start the axis follows the dataset with the largest task-start index; from
// the task start on it follows the longest dataset's own time stamps.
void BuildTimeAxis(const LoadedSet& loaded, AnalysisResult& result) {
  const int32_t align = result.alignIndex;
  const int32_t longest =
      FirstLargest(loaded, [align](const Recording& d) { return AlignedEnd(d, align); });
  const int32_t earliest =
      FirstLargest(loaded, [](const Recording& d) { return d.taskStartIndex; });
  const Recording& l = loaded[longest];
  const Recording& e = loaded[earliest];
  const int32_t lStart = TimeAt(l, l.taskStartIndex);
  for (int32_t p = align; p < result.resultLength; ++p) {
    result.resultTime[p] = TimeAt(l, p - align + l.taskStartIndex) - lStart;
  }
  const int32_t eStart = TimeAt(e, align);
  for (int32_t p = 0; p < std::min(align, result.resultLength); ++p) {
    result.resultTime[p] = TimeAt(e, p) - eStart;
  }
}

void FinishBookkeeping(const LoadedSet& loaded, int32_t s, AnalysisResult& result) {
  result.resultLength = ResultLength(loaded, result.alignIndex);
  BuildTimeAxis(loaded, result);
  result.selectedEnd = AlignedEnd(loaded[s], result.alignIndex);
  for (int k = 0; k < kCurveCount; ++k) {
    result.curveDatasetCount[k] = DatasetsWith(loaded, static_cast<Curve>(k));
  }
}

}  // namespace

void ComputeMeanCurves(const LoadedSet& loaded, AnalysisResult& result) {
  result.meanSums.recordings = -1;
  Fill(result.meanCurve, 0.0f);
  ZeroCounts(result);
  for (int32_t d = 0; d < loaded.count(); ++d) {
    AccumulateDataset(loaded[d], AveragingGaps(loaded, Curve::StO2), result);
  }
  for (int k = 0; k < kCurveCount; ++k) {
    const auto curve = static_cast<Curve>(k);
    if (DatasetsWith(loaded, curve) >= 1) {
      DivideByCounts(result.meanCurve[k], CoverCountOf(result, curve), AveragingGaps(loaded, curve),
                     result.meanCurve[k]);
    }
  }
}

void RecomputeAnalysis(const LoadedSet& loaded, AnalysisResult& result, int32_t selectedIndex,
                       bool full, int32_t movingAverageHalfWidth) {
  RecomputeAnalysis(loaded, result, selectedIndex, full,
                    ChoicesFromCombos(movingAverageHalfWidth, 1, 0));
}

void RecomputeAnalysis(const LoadedSet& loaded, AnalysisResult& result, int32_t selectedIndex,
                       bool full, const AnalysisChoices& choices) {
  if (loaded.count() <= 0 || selectedIndex < 0 || selectedIndex >= loaded.count()) return;
  const LoadedSet& input = PrepareRecordings(loaded, choices, result.prepared);
  if (full || !AlignmentHoldsStore(input, result)) RecomputeMean(input, choices, result);
  // A partial recompute follows a change of the selection alone, so the recordings are those the
  // last recompute read.
  BuildTheRest(input, selectedIndex, choices, full ? 0 : input.count(), result);
}

void RecomputeAfterAppend(const LoadedSet& loaded, AnalysisResult& result, int32_t selectedIndex,
                          int32_t firstNew, const AnalysisChoices& choices) {
  if (loaded.count() <= 0 || selectedIndex < 0 || selectedIndex >= loaded.count()) return;
  const LoadedSet& input = PrepareRecordings(loaded, choices, result.prepared);
  PrepareMean(input, result);
  AppendMeanCurves(input, firstNew, result);
  UpdateSpread(input, choices, result);
  FinishMean(input, choices.halfWidth, result);
  BuildTheRest(input, selectedIndex, choices, firstNew, result);
}

namespace {

// What follows the mean in every recompute; the recordings before `unchangedBefore` are those the
// last recompute read.
void BuildTheRest(const LoadedSet& loaded, int32_t selectedIndex, const AnalysisChoices& choices,
                  int32_t unchangedBefore, AnalysisResult& result) {
  BuildSelectedSeries(loaded, selectedIndex, choices.halfWidth, result);
  if (choices.comparison()) {
    BuildComparisonSeries(loaded, choices.halfWidth, unchangedBefore, result);
  } else {
    result.comparison.clear();
    result.comparisonSummary.clear();
    result.comparisonSources.clear();
  }
  FinishBookkeeping(loaded, selectedIndex, result);
}

}  // namespace

}  // namespace pallvane
