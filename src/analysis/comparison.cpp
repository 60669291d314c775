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
  series[k].assign(static_cast<size_t>(offset) + n, 0.0f);
  const std::span<float> y(series[k].data() + offset, n);
  MovingAverage(x, halfWidth, gaps, y);
  const float level = recording.levels.offset[k];
  for (size_t i = 0; i < n; ++i) {
    // Without a measurement the raw value stays, without the offset.
    y[i] = gaps.Measured(x[i]) ? y[i] + level : x[i];
  }
}

}  // namespace

std::span<const Curve> InstrumentCurves(DeviceKind kind) {
  if (kind == DeviceKind::Muscle) return kMuscleCurves;
  return kBrainCurves;
}

void BuildComparisonSeries(const LoadedSet& loaded, int32_t halfWidth, AnalysisResult& result) {
  result.comparison.resize(loaded.recordings.size());
  result.comparisonSummary.resize(loaded.recordings.size());
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const Recording& recording = loaded[d];
    CurveSeries& series = result.comparison[static_cast<size_t>(d)];
    for (auto& curve : series) curve.clear();
    CurveSummaries& summaries = result.comparisonSummary[static_cast<size_t>(d)];
    const int32_t offset = result.alignIndex - recording.taskStartIndex;
    const auto drawn = InstrumentCurves(loaded.deviceKind);
    for (int k = 0; k < kCurveCount; ++k) {
      const auto curve = static_cast<Curve>(k);
      if (std::find(drawn.begin(), drawn.end(), curve) != drawn.end()) {
        BuildCurve(recording, offset, curve, halfWidth, AveragingGaps(loaded, curve), series);
      }
      SummariseCurve(series[k], curve, drawn, halfWidth, summaries);
    }
  }
}

}  // namespace pallvane
