// The recordings as the analysis reads them when a baseline correction or a band-pass filter is
// chosen: a copy of the loaded set with every curve filtered and corrected per recording. Each
// recording is rebuilt only when it, its task start or the choices change, so a recompute that
// changes nothing else (the moving average, the mode, the selection) reuses the prepared curves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_choices.h"
#include "import/recording.h"

namespace pallvane {

// Why a recording, or only its StO2, was left as it was by one of the two steps.
enum class PrepareSkip { None, TooFewSamples, TooFewStO2Samples, EdgesOutOfRange };

struct PreparedRecordings {
  LoadedSet set;  // the prepared copies, in the order of the loaded set
  // What each copy was built from, to tell when it must be built again.
  struct Source {
    const int32_t* data = nullptr;  // the recording's time stamps
    int32_t sampleCount = 0;
    int32_t taskStartIndex = 0;
    int32_t intervalMs = 0;
    std::string sourcePath;
    bool operator==(const Source&) const = default;
  };
  std::vector<Source> sources;
  BaselineChoice baseline;
  BandPassChoice bandPass;
  std::vector<PrepareSkip> baselineSkips;  // per recording
  std::vector<PrepareSkip> bandPassSkips;  // per recording
  bool active = false;                     // `set` is what the analysis reads
};

// The fraction of the baseline window that must hold samples of a recording for it to be
// corrected; a window reaching before the first sample is cut to the samples there are.
inline constexpr double kMinBaselineCoverage = 0.5;

// The set the analysis reads for `choices`: `loaded` itself when nothing is preprocessed, else
// `prepared.set`, brought up to date.
const LoadedSet& PrepareRecordings(const LoadedSet& loaded, const AnalysisChoices& choices,
                                   PreparedRecordings& prepared);

// The set the last PrepareRecordings returned for `loaded`.
inline const LoadedSet& AnalysisInput(const LoadedSet& loaded, const PreparedRecordings& prepared) {
  return prepared.active ? prepared.set : loaded;
}

// Subtracts from each haemoglobin curve of `recording` its mean over the baseline window (in
// double, written back as float), and with `baseline.stO2` from StO2 the mean of its measured
// values there. `stO2Gaps`: StO2's values of 0 or below are no measurement; a corrected StO2 holds
// kNoMeasurement in their place, also where it is left uncorrected. TooFewSamples, leaving the
// curves as they were, when the window holds too few of the recording's samples;
// TooFewStO2Samples, leaving StO2 as it was, when it holds too few measured StO2 values.
PrepareSkip CorrectBaseline(Recording& recording, const BaselineChoice& baseline, bool stO2Gaps);

// The user's note on what the last preparation left as it was (names of the recordings and the
// reason); "" when every recording was prepared.
std::u16string PrepareNotes(const PreparedRecordings& prepared);

}  // namespace pallvane
