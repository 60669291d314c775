// The SNIRF file (HDF5): the exported curves with their time axis, metadata and stimulus marks,
// readable by the community's fNIRS tools. The values are the result file's standard values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "output/csv_export.h"
#include "platform/prompts.h"

namespace pallvane {

// One column of dataTimeSeries with its measurementList entry.
struct SnirfChannel {
  Curve curve = Curve::OxHb35;
  std::string label;           // dataTypeLabel: "HbO", "HbR", "HbT" or "StO2"
  std::string unit;            // dataUnit: "M" or "%"
  int32_t detector = 1;        // 1 the deep (or muscle) channel, 2 the superficial one
  std::vector<double> values;  // molar for haemoglobin; NaN where nothing was measured
};

// A stim group: rows of start time, duration and value.
struct SnirfStim {
  std::string name;
  std::vector<std::array<double, 3>> rows;
};

// One /nirs group.
struct SnirfSeries {
  std::string subjectId;
  std::string measurementDate;  // the instrument's local "YYYY-MM-DD", or "unknown"
  std::string measurementTime;  // the instrument's local "hh:mm:ss" (no zone), or "unknown"
  DeviceKind kind = DeviceKind::Brain;
  std::vector<double> time;     // seconds from the first exported sample, one per row
  double taskStartSeconds = 0;  // where the recordings were aligned, on the same clock
  std::vector<std::pair<std::string, std::string>> tags;  // further metaDataTags strings
  std::vector<SnirfChannel> channels;
  // "task" first where a recording has a task start mark, then one per numbered-mark digit, then
  // (comparison series) "RESET".
  std::vector<SnirfStim> stims;
};

// The date and time of a start text ("2026年05月12日 10時30分15秒", or the instrument's fields
// joined, "202605/1210:30:15"), each "unknown" where it cannot be read.
std::array<std::string, 2> SnirfDateAndTime(std::u16string_view startText);

// The series of the export: mean mode one, comparison mode one per dataset in list order. Standard
// values only (choices.curve is ignored); choices.halfWidth is the moving average written. Mean
// mode without the moving average needs result.meanCurve filled by ComputeMeanCurves, as for the
// result file. A mean's SubjectID is the subject when all recordings share one, else "mean of N
// recordings" with the subjects in the "Subjects" tag; its date and time are those of the
// earliest recording whose start is known. Comparison series leave out the level offsets (kept in
// the "LevelOffsets" tag). The "DeviceKind" tag ("brain" or "muscle") lets the import read the
// curves back onto the instrument's own.
std::vector<SnirfSeries> BuildSnirfSeries(const LoadedSet& loaded, const AnalysisResult& result,
                                          const AnalysisChoices& choices);

// The bytes of the HDF5 file of one series (one run, in /nirs), built in memory; nothing on an
// HDF5 failure.
std::optional<std::string> SnirfFileImage(const SnirfSeries& series);

// Writes the series as a new file at `path`, complete or not at all; never replaces a file.
bool WriteSnirfFile(const std::string& path, const SnirfSeries& series);

// The file names of a comparison export, one per recording in list order: the recording's file
// name with ".snirf" for its extension, the recordings of a comparison-result file numbered
// ("x_2.snirf"), a repeated name numbered from 2.
std::vector<std::string> SnirfFileNames(const LoadedSet& loaded);

// Writes the comparison series of recording i at paths[i], every file or none, building one
// file at a time. Throws std::bad_alloc, with no file left behind, when memory runs out.
bool WriteSnirfFiles(const std::vector<std::string>& paths, const LoadedSet& loaded,
                     const AnalysisResult& result, const AnalysisChoices& choices);

// The path written for a chosen path: ".snirf" appended when the file name has no extension.
std::string SnirfPathFor(const std::string& chosen);

// The export command. Mean mode: the save dialog, the moving-average question and the refusal of
// an existing file as for the result file, then the whole file or nothing. Comparison mode: a
// folder, the same question, then one file per recording (SnirfFileNames), refused when any of
// them exists, all written or none. With the derivative shown it first tells the user that the
// standard curves are written. Returns the path (or folder) written, or "".
std::string ExportSnirf(Prompts& prompts, const LoadedSet& loaded, AnalysisResult& result,
                        const AnalysisChoices& shown);

}  // namespace pallvane
