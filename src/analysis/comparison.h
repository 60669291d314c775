// Every dataset's comparison series: its own smoothed curves on the common aligned axis, raised
// or lowered by its level offsets.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/analysis_result.h"
#include "import/recording.h"

namespace pallvane {

// The curves that have a comparison series and a level offset for an instrument.
std::span<const Curve> InstrumentCurves(DeviceKind kind);

// Rebuilds result.comparison and its summaries: every curve of the instrument for every loaded
// recording, at the aligned positions of result.alignIndex. The recordings before `unchangedBefore`
// hold the values the last build read (as after an append): their series are kept where they were
// built at the same place, length, half width, gap rules and level offsets.
void BuildComparisonSeries(const LoadedSet& loaded, int32_t halfWidth, int32_t unchangedBefore,
                           AnalysisResult& result);

}  // namespace pallvane
