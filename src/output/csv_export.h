// The result file: a table of the loaded datasets, the settings rows, a column header and one row
// per aligned position, in mean or comparison layout. The result readers read it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/prompts.h"

namespace pallvane {

// Receives the file piece after piece; false stops the writing.
using CsvSink = std::function<bool(std::string_view piece)>;
inline constexpr size_t kCsvChunkBytes = 1 << 20;

// Writes the file to `sink` in pieces of about `chunkBytes`, so that it is never in memory at
// once: UTF-8 with a byte-order mark, CR LF line ends. choices.halfWidth is the moving average
// written (0 when not applied). In mean mode without the moving average it writes
// result.meanCurve, which the caller has filled by ComputeMeanCurves. False when `sink` failed.
bool WriteResultCsv(const LoadedSet& loaded, const AnalysisResult& result,
                    const AnalysisChoices& choices, const CsvSink& sink,
                    size_t chunkBytes = kCsvChunkBytes);

// The whole file as one text, as WriteResultCsv writes it.
std::string FormatResultCsv(const LoadedSet& loaded, const AnalysisResult& result,
                            const AnalysisChoices& choices);

// The column header name of a curve: "oxhb-35", ..., "StO2".
const char* HeaderName(Curve curve);

// The line that records the block statistics options, after the settings rows; a reader skips
// it. Nothing when every option is off, so that the file stays as without them.
void AppendStatisticsOptionsLine(std::string& out, const StatisticsChoices& statistics);

// The first three fields of the row of aligned position k ("START"/"END", the time, the row
// number), each followed by a comma.
void AppendRowStart(std::string& out, const LoadedSet& loaded, const AnalysisResult& result,
                    const AnalysisChoices& choices, int32_t k);

// The curves the file has columns for, in column order: the haemoglobin curves of the instrument
// (the superficial channel only when a dataset has it), then StO2 (brain: only when a dataset
// has it).
std::vector<Curve> ExportedCurves(const LoadedSet& loaded, const AnalysisResult& result);

// The value written for curve `curve` at aligned position k in mean mode (the mean, smoothed or
// not, or its derivative), with StO2's gap rule: where it has no measurement 0, or nothing once
// corrected (FileGapValue).
std::optional<float> ExportedMeanValue(const LoadedSet& loaded, const AnalysisResult& result,
                                       const AnalysisChoices& choices, Curve curve, int32_t k);

// The comparison value of dataset d (its level offset included), or nothing when position k lies
// outside the dataset or in a gap of a corrected StO2.
std::optional<float> ExportedComparisonValue(const LoadedSet& loaded, const AnalysisResult& result,
                                             const AnalysisChoices& choices, int32_t d, Curve curve,
                                             int32_t k);

// The path written for a chosen path: ".csv" appended unless the file name (the text after the
// last "/" or "\") holds ".csv" or ".CSV" after its first character.
std::string CsvPathFor(const std::string& chosen);

// The save dialog of one export: its filter, and the rule that turns the chosen path into the
// path written (none: the path as chosen).
struct ExportDialog {
  std::u16string_view filterName;
  std::u16string_view pattern;
  std::string (*pathFor)(const std::string& chosen) = nullptr;
};

struct ExportTarget {
  std::string path;
  int32_t halfWidth = 0;  // the moving average to apply: 0 when not
};

// The steps every export shares before writing: the save dialog, the moving-average question
// (when `halfWidth` is a width) and the refusal of an existing file. Nothing when cancelled or
// refused.
std::optional<ExportTarget> ChooseExportTarget(Prompts& prompts, const ExportDialog& dialog,
                                               int32_t halfWidth);

// The path when `written`, else "" after telling the user that the write failed.
std::string ReportExportWrite(Prompts& prompts, const std::string& path, bool written);

// "" after telling the user that memory ran out before the file was written; the loaded data
// stay as they are.
std::string ReportExportOutOfMemory(Prompts& prompts, const std::string& path);

// The export command for what the window shows: asks for a file, whether to apply the moving
// average, refuses an existing file, and writes the new file completely or not at all. Returns the
// path written, or "".
std::string ExportCsv(Prompts& prompts, const LoadedSet& loaded, AnalysisResult& result,
                      const AnalysisChoices& shown);

}  // namespace pallvane
