#include "analysis/comparison.h"

#include <array>

#include "analysis/recompute.h"
#include "analysis/smoothing.h"

namespace pallvane {

namespace {

// The step of the store's slot capacity rule.

constexpr std::array kBrainCurves{Curve::OxHb35, Curve::DxHb35, Curve::ToHb35,
                                  Curve::OxHb4,  Curve::DxHb4,  Curve::StO2};
constexpr std::array kMuscleCurves{Curve::OxHb, Curve::DxHb, Curve::ToHb, Curve::StO2};

void BuildCurve(Dataset& dataset, int32_t offset, Curve curve, int32_t halfWidth,
                bool positiveOnly) {
  const int k = CurveIndex(curve);
  const auto n = static_cast<size_t>(dataset.sampleCount);
  const std::span<const float> x(dataset.curve[k].data(), n);
  const std::span<float> y(dataset.comparisonCurve[k].data() + offset, n);
  MovingAverage(x, halfWidth, positiveOnly, y);
  const float level = dataset.levelOffset[k];
  for (size_t i = 0; i < n; ++i) {
    // Without a measurement the raw value stays, without the offset.
    y[i] = (positiveOnly && !(x[i] > 0.0f)) ? x[i] : y[i] + level;
  }
}

}  // namespace

std::span<const Curve> InstrumentCurves(DeviceKind kind) {
  if (kind == DeviceKind::Muscle) return kMuscleCurves;
  return kBrainCurves;
}

void BuildComparisonSeries(DatasetStore& store, int32_t alignIndex, int32_t halfWidth) {
  for (int32_t d = 0; d < store.datasetCount; ++d) {
    Dataset& dataset = store.slots[d];
    const int32_t offset = alignIndex - dataset.taskStartIndex;
    GrowSlotArrays(dataset, offset + dataset.sampleCount);
    for (const Curve curve : InstrumentCurves(store.deviceKind)) {
      const bool positiveOnly = curve == Curve::StO2 && StO2PositiveOnly(store);
      BuildCurve(dataset, offset, curve, halfWidth, positiveOnly);
    }
  }
}

}  // namespace pallvane
