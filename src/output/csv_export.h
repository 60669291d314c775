// The result file: a table of the loaded datasets, the settings rows, a column header and one row
// per aligned position, in mean or comparison layout. The result readers read it back.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis_result.h"
#include "import/dataset_store.h"
#include "platform/prompts.h"

namespace pallvane {

struct ExportChoices {
  int analysisMode = 0;     // 0 mean, 1 comparison
  int curveMode = 0;        // 0 standard, 1 derivative
  int32_t halfWidth = 0;    // the moving average written: 0 when not applied
};

// The whole file: UTF-8 with a byte-order mark, CR LF line ends. In mean mode without the moving
// average it writes result.meanCurve, which the caller has filled by ComputeMeanCurves.
std::string FormatResultCsv(const DatasetStore& store, const AnalysisResult& result,
                            const ExportChoices& choices);

// The path written for a chosen path: ".csv" appended unless the file name holds ".csv" or
// ".CSV" after its first character.
std::string CsvPathFor(const std::string& chosen);

// The combo selections the export reads.
struct ExportCombos {
  int movingAverage = 0;  // combo 1015: 0 none, else the half width
  int analysisMode = 0;   // combo 1021
  int curveMode = 0;      // combo 1037
};

// The export command: asks for a file, whether to apply the moving average, refuses an existing
// file, and writes the new file completely or not at all. Returns the path written, or "".
std::string ExportCsv(Prompts& prompts, const DatasetStore& store, AnalysisResult& result,
                      const ExportCombos& combos);

}  // namespace pallvane
