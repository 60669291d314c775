// The series that the graphs, the export and printing show, indexed by aligned position: sample
// i of dataset d lies at i + alignIndex - taskStartIndex of d, so every task start falls on
// alignIndex.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/preprocess.h"
#include "analysis/series_summary.h"
#include "analysis/smoothing.h"
#include "import/recording.h"

namespace pallvane {

inline constexpr int32_t kResultCapacityStep = 1024;

using CurveSeries = std::array<std::vector<float>, kCurveCount>;

// The sums behind the mean before they are divided, kept from one recompute to the next while a
// batch appends recordings, so that each commit adds only the new recordings to them.
struct MeanSums {
  int32_t recordings = -1;  // the loaded recordings [0, recordings) they hold; -1 when none
  int32_t alignIndex = 0;   // the alignment they were summed at
  int32_t capacity = 0;     // the series length they were summed at
  CurveSeries sums;
};

// What a recording's comparison series were built from besides its values: a recompute after an
// append keeps the series of the recordings before it, with their summaries, while this holds.
struct ComparisonSource {
  bool whole = false;  // the series were built to the end
  int32_t offset = 0;  // of the recording's first sample on the aligned axis
  int32_t samples = 0;
  int32_t halfWidth = 0;
  DeviceKind kind = DeviceKind::Brain;
  std::array<GapRule, kCurveCount> gaps{};
  std::array<float, kCurveCount> levels{};
  friend bool operator==(const ComparisonSource&, const ComparisonSource&) = default;
};

struct AnalysisResult {
  int32_t resultCapacity = 0;           // length of every series; 0 before the first full recompute
  int32_t alignIndex = 0;               // the largest taskStartIndex at the last full recompute
  int32_t resultLength = 0;             // one past the last aligned position of any dataset
  CurveSeries meanCurve;                // scratch of the full recompute; all 0 between recomputes
  CurveSeries smoothMean;               // the published mean, smoothed over [0, resultLength)
  std::vector<int8_t> coverCount;       // datasets with a sample at the position
  std::vector<int8_t> coverCountOxHb4;  // datasets contributing OxHb4
  std::vector<int8_t> coverCountDxHb4;  // datasets contributing DxHb4
  std::vector<int8_t> coverCountStO2;   // datasets contributing a StO2 value
  std::vector<int32_t> resultTime;      // seconds relative to the task start
  std::vector<CurveSeries> comparison;  // per recording: its smoothed curves plus its level
                                        // offsets at aligned positions; 0 before its first
  std::vector<ComparisonSource> comparisonSources;  // per recording, what comparison was built from
  CurveSeries selectedSmooth;                       // the selected dataset, smoothed; 0 outside it
  std::vector<int32_t> selectedTime;                // the selected dataset's time; -1 outside it
  int32_t selectedEnd = 0;
  int32_t selectedTaskEndPos = 0;  // 0: the selected dataset has no task end
  std::array<std::array<int32_t, kMaxMarks>, kDigitCount> selectedMarkPos{};  // [digit - 1]
  std::array<int32_t, kMaxMarks> selectedResetPos{};
  std::array<int32_t, kCurveCount> curveDatasetCount{};
  MeanSums meanSums;            // with the coverage counts above, while a batch appends
  CurveSeries spreadSd;         // the recordings' standard deviation; empty unless a band is chosen
  PreparedRecordings prepared;  // the recordings the analysis read, when preprocessed
  // The block extremes of the drawn series, rebuilt with the series of each instrument curve (the
  // differences for the moving average's half width, which the derivative shares); the graphs
  // read long stretches from them.
  CurveSummaries meanSummary;                     // of smoothMean
  std::vector<CurveSummaries> comparisonSummary;  // of comparison, per recording
  CurveSummaries selectedSummary;                 // of selectedSmooth
};

// The series length for the loaded recordings: the next multiple of kResultCapacityStep strictly
// above the aligned need.
int32_t TargetResultCapacity(const LoadedSet& loaded);

// Makes every series at least `capacity` long. Series never shrink; growing reallocates them
// zero-filled. When memory runs out (std::bad_alloc) the capacity reads 0, so that the next
// call makes every series again.
void EnsureResultCapacity(AnalysisResult& result, int32_t capacity);

// The coverage count that divides the mean of `curve`.
const std::vector<int8_t>& CoverCountOf(const AnalysisResult& result, Curve curve);

// Whether any loaded dataset has the superficial channel, or StO2, by the last recompute.
bool HasSuperficial(const AnalysisResult& result);
bool HasStO2(const AnalysisResult& result);

}  // namespace pallvane
