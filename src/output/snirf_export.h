// The SNIRF file (HDF5): the exported curves with their time axis, metadata and stimulus marks,
// readable by the community's fNIRS tools. The values are the result file's standard values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "output/csv_export.h"
#include "platform/prompts.h"

namespace pallvane {

// One column of dataTimeSeries with its measurementList entry.
struct SnirfChannel {
  Curve curve = Curve::OxHb35;
  std::string label;     // dataTypeLabel: "HbO", "HbR", "HbT" or "StO2"
  std::string unit;      // dataUnit: "mM" or "%"
  int32_t detector = 1;  // 1 the deep channel, 2 the superficial one
  std::vector<double> values;
};

// A stim group: rows of start time, duration and value.
struct SnirfStim {
  std::string name;
  std::vector<std::array<double, 3>> rows;
};

// One /nirs group.
struct SnirfSeries {
  std::string subjectId;
  std::string measurementDate;  // "YYYY-MM-DD" or "unknown"
  std::string measurementTime;  // "hh:mm:ss" or "unknown"
  std::vector<double> time;     // seconds from the task start, one per row
  std::vector<SnirfChannel> channels;
  std::vector<SnirfStim> stims;  // "task" first, then one per numbered-mark digit present
};

// The date and time of a start text ("2026年05月12日 10時30分15秒", or the instrument's fields
// joined, "202605/1210:30:15"), each "unknown" where it cannot be read.
std::array<std::string, 2> SnirfDateAndTime(std::u16string_view startText);

// The series of the export: mean mode one, comparison mode one per dataset in list order. Standard
// values only (choices.curve is ignored); choices.halfWidth is the moving average written. Mean
// mode without the moving average needs result.meanCurve filled by ComputeMeanCurves, as for the
// result file.
std::vector<SnirfSeries> BuildSnirfSeries(const LoadedSet& loaded, const AnalysisResult& result,
                                          const AnalysisChoices& choices);

// The bytes of the HDF5 file of the series, built in memory; nothing on an HDF5 failure.
std::optional<std::string> SnirfFileImage(const std::vector<SnirfSeries>& series);

// Writes the series as a new file at `path`, complete or not at all; never replaces a file.
bool WriteSnirfFile(const std::string& path, const std::vector<SnirfSeries>& series);

// The export command: the save dialog, the moving-average question and the refusal of an existing
// file as for the result file (the path is written as chosen), then the whole file or nothing.
// Returns the path written, or "".
std::string ExportSnirf(Prompts& prompts, const LoadedSet& loaded, AnalysisResult& result,
                        const AnalysisChoices& shown);

}  // namespace pallvane
