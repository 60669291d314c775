// The statistics file written beside the result file when a spread band is chosen: per aligned
// position the time and, for each exported curve, the number of recordings behind its mean, the
// mean, their standard deviation and the standard error of the mean.
#pragma once

#include <string>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "output/csv_export.h"

namespace pallvane {

// "<name>_stats.csv" beside the result file "<name>.csv" (any other name gets "_stats.csv"
// appended).
std::string StatsPathFor(const std::string& csvPath);

// Writes the file as the result file is written (UTF-8 with a byte-order mark, CR LF): the
// options line, a column header, one row per aligned position. The mean is the one the result
// file holds in standard form (smoothed when choices.halfWidth is a width); SD and SE are of the
// recordings' values before smoothing and stay empty where fewer than two recordings count, the
// mean where none does. Needs result.meanCurve (ComputeMeanCurves) and result.spreadSd of it
// (ComputeSpread).
bool WriteStatisticsCsv(const LoadedSet& loaded, const AnalysisResult& result,
                        const AnalysisChoices& choices, const CsvSink& sink,
                        size_t chunkBytes = kCsvChunkBytes);

}  // namespace pallvane
