// Every dataset's comparison series: its own smoothed curves on the common aligned axis, raised
// or lowered by its level offsets.
#pragma once

#include <cstdint>
#include <span>

#include "import/dataset_store.h"

namespace pallvane {

// The curves that have a comparison series and a level offset for an instrument.
std::span<const Curve> InstrumentCurves(DeviceKind kind);

// Rebuilds comparisonCurve of every curve of the instrument for every loaded dataset, at the
// aligned positions of `alignIndex`.
void BuildComparisonSeries(DatasetStore& store, int32_t alignIndex, int32_t halfWidth);

}  // namespace pallvane
