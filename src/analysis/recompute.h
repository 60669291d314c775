// Rebuilds the analysis results from the loaded datasets.
#pragma once

#include <cstdint>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "import/recording.h"

namespace pallvane {

// Recomputes the results for the loaded datasets with the moving-average half width
// `movingAverageHalfWidth` (clamped to 0..30). A full recompute aligns the datasets at their task
// starts and rebuilds the mean; a partial one (after a change of the list selection) keeps
// alignIndex and smoothMean of the last full recompute and rebuilds the selected dataset's series
// (writing its aligned RESET positions into its slot), the comparison series of every dataset
// whose offset, length, half width, gap rules or level offsets changed since they were built, the
// time axis and the per-curve dataset counts: it takes up no other change of a dataset. A partial
// recompute that the last full one cannot hold (none yet, or datasets changed since) runs as a
// full one. Does nothing without datasets or with a selectedIndex that names no loaded dataset.
void RecomputeAnalysis(const LoadedSet& loaded, AnalysisResult& result, int32_t selectedIndex,
                       bool full, int32_t movingAverageHalfWidth);

// The same for what the window shows: the comparison series are built only in comparison mode (the
// mean mode shows and writes none, and they cost one smoothing per curve and recording); in mean
// mode result.comparison is left empty.
void RecomputeAnalysis(const LoadedSet& loaded, AnalysisResult& result, int32_t selectedIndex,
                       bool full, const AnalysisChoices& choices);

// A full recompute after recordings [firstNew, count) were appended to a set whose mean the last
// recompute built: the sums of the earlier recordings are kept, moved to the new alignment, and
// only the new recordings are added, in the same order as a full recompute adds them, so the
// results are the same to the bit. The earlier recordings keep their comparison series and
// summaries where the alignment did not move them.
void RecomputeAfterAppend(const LoadedSet& loaded, AnalysisResult& result, int32_t selectedIndex,
                          int32_t firstNew, const AnalysisChoices& choices);

// Rebuilds meanCurve and the coverage counts at the aligned positions of result.alignIndex: the
// mean before smoothing, with the same counts and StO2 rule as the full recompute. The export
// writes these values when it does not apply the moving average, so the file holds what the graph
// shows.
void ComputeMeanCurves(const LoadedSet& loaded, AnalysisResult& result);

}  // namespace pallvane
