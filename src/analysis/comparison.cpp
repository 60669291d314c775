/*
 * Builds, for each loaded recording, smoothed copies of the instrument's curves, shifted so that
 * every task start falls on one common index and raised by the recording's level offsets.
 * BuildComparisonSeries gathers what a build depends on into a ComparisonSource and compares it
 * with the one stored beside the series to decide whether they can stay. Otherwise each curve goes
 * through MovingAverage, the level shift and SummariseCurve in turn. result.alignIndex must be set
 * beforehand and be no smaller than any recording's taskStartIndex, because the difference becomes
 * part of a vector length.
 */
#include "analysis/comparison.h"

#include <algorithm>
#include <array>

#include "analysis/series_read.h"
#include "analysis/smoothing.h"

namespace pallvane {

namespace {

constexpr std::array kBrainCurves{Curve::OxHb35, Curve::DxHb35, Curve::ToHb35,
                                  Curve::OxHb4,  Curve::DxHb4,  Curve::StO2};
constexpr std::array kMuscleCurves{Curve::OxHb, Curve::DxHb, Curve::ToHb, Curve::StO2};

void BuildCurve(const Recording& recording, int32_t offset, Curve curve, int32_t halfWidth,
                GapRule gaps, CurveSeries& series) {
  const int k = CurveIndex(curve);
  const auto n = static_cast<size_t>(recording.sampleCount());
  const std::span<const float> x(recording.curve[k].data(), n);
  // The first `offset` positions are zeros ahead of the recording. With alignIndex 120 and
  // taskStartIndex 100 the offset is 20, so sample 100, the task start, lands at index 120.
  series[k].assign(static_cast<size_t>(offset) + n, 0.0f);
  const std::span<float> y(series[k].data() + offset, n);
  MovingAverage(x, halfWidth, gaps, y);
  const float level = recording.levels.offset[k];
  for (size_t i = 0; i < n; ++i) {
    // Without a measurement the raw value stays, without the offset.
    y[i] = gaps.Measured(x[i]) ? y[i] + level : x[i];
  }
}

// The series of recording d from `offset` on, each summarised right after it is built.
void BuildRecordingSeries(const LoadedSet& loaded, int32_t d, int32_t offset, int32_t halfWidth,
                          CurveSeries& series, CurveSummaries& summaries) {
  // Clearing first leaves the curves this instrument lacks empty instead of holding an earlier
  // build's values; they still go to SummariseCurve below.
  for (auto& curve : series) curve.clear();
  const auto drawn = InstrumentCurves(loaded.deviceKind);
  for (int k = 0; k < kCurveCount; ++k) {
    const auto curve = static_cast<Curve>(k);
    if (std::find(drawn.begin(), drawn.end(), curve) != drawn.end()) {
      BuildCurve(loaded[d], offset, curve, halfWidth, AveragingGaps(loaded, curve), series);
    }
    SummariseCurve(series[k], curve, drawn, halfWidth, summaries);
  }
}

ComparisonSource SourceOf(const LoadedSet& loaded, int32_t d, int32_t alignIndex,
                          int32_t halfWidth) {
  const Recording& recording = loaded[d];
  ComparisonSource source{.whole = true,
                          .offset = alignIndex - recording.taskStartIndex,
                          .samples = recording.sampleCount(),
                          .halfWidth = halfWidth,
                          .kind = loaded.deviceKind,
                          .levels = recording.levels.offset};
  for (int k = 0; k < kCurveCount; ++k) {
    source.gaps[k] = AveragingGaps(loaded, static_cast<Curve>(k));
  }
  return source;
}

}  // namespace

std::span<const Curve> InstrumentCurves(DeviceKind kind) {
  if (kind == DeviceKind::Muscle) return kMuscleCurves;
  return kBrainCurves;
}

void BuildComparisonSeries(const LoadedSet& loaded, int32_t halfWidth, int32_t unchangedBefore,
                           AnalysisResult& result) {
  const size_t count = loaded.recordings.size();
  result.comparison.resize(count);
  result.comparisonSummary.resize(count);
  result.comparisonSources.resize(count);
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const auto at = static_cast<size_t>(d);
    const ComparisonSource source = SourceOf(loaded, d, result.alignIndex, halfWidth);
    ComparisonSource& built = result.comparisonSources[at];
    // Equal sources do not prove equal samples, as a source holds no curve values; hence the index
    // test. With unchangedBefore 2 and three recordings, 0 and 1 may be kept, while 2 is rebuilt
    // whatever its source.
    if (d < unchangedBefore && built == source) continue;
    built = {};  // until the series below are whole
    BuildRecordingSeries(loaded, d, source.offset, halfWidth, result.comparison[at],
                         result.comparisonSummary[at]);
    built = source;
  }
}

}  // namespace pallvane
