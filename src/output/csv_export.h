// The result file: a table of the loaded datasets, the settings rows, a column header and one row
// per aligned position, in mean or comparison layout. The result readers read it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/prompts.h"

namespace pallvane {

struct ExportChoices {
  int analysisMode = 0;   // 0 mean, 1 comparison
  int curveMode = 0;      // 0 standard, 1 derivative
  int32_t halfWidth = 0;  // the moving average written: 0 when not applied
};

// The whole file: UTF-8 with a byte-order mark, CR LF line ends. In mean mode without the moving
// average it writes result.meanCurve, which the caller has filled by ComputeMeanCurves.
std::string FormatResultCsv(const LoadedSet& loaded, const AnalysisResult& result,
                            const ExportChoices& choices);

// The curves the file has columns for, in column order: the haemoglobin curves of the instrument
// (the superficial channel only when a dataset has it), then StO2 (brain: only when a dataset
// has it).
std::vector<Curve> ExportedCurves(const LoadedSet& loaded, const AnalysisResult& result);

// The value written for curve `curve` at aligned position k in mean mode (the mean, smoothed or
// not, or its derivative, with the brain StO2 rule).
float ExportedMeanValue(const LoadedSet& loaded, const AnalysisResult& result,
                        const ExportChoices& choices, Curve curve, int32_t k);

// The comparison value of dataset d (its level offset included), or nothing when position k lies
// outside the dataset.
std::optional<float> ExportedComparisonValue(const LoadedSet& loaded, const AnalysisResult& result,
                                             const ExportChoices& choices, int32_t d, Curve curve,
                                             int32_t k);

// The path written for a chosen path: ".csv" appended unless the file name (the text after the
// last "/" or "\") holds ".csv" or ".CSV" after its first character.
std::string CsvPathFor(const std::string& chosen);

// The combo selections the export reads.
struct ExportCombos {
  int movingAverage = 0;  // combo 1015: 0 none, else the half width
  int analysisMode = 0;   // combo 1021
  int curveMode = 0;      // combo 1037
};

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
// (when combo 1015 has a width) and the refusal of an existing file. Nothing when cancelled or
// refused.
std::optional<ExportTarget> ChooseExportTarget(Prompts& prompts, const ExportDialog& dialog,
                                               int movingAverage);

// The path when `written`, else "" after telling the user that the write failed.
std::string ReportExportWrite(Prompts& prompts, const std::string& path, bool written);

// The export command: asks for a file, whether to apply the moving average, refuses an existing
// file, and writes the new file completely or not at all. Returns the path written, or "".
std::string ExportCsv(Prompts& prompts, const LoadedSet& loaded, AnalysisResult& result,
                      const ExportCombos& combos);

}  // namespace pallvane
