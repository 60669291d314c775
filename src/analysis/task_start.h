// Moving a dataset's task start to a typed time.
#pragma once

#include <cstdint>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/prompts.h"

namespace pallvane {

struct HourMinuteSecond {
  int32_t hours = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
  friend bool operator==(const HourMinuteSecond&, const HourMinuteSecond&) = default;
};

// The aligned positions at the left and right edge of the graphs.
struct ViewWindow {
  int32_t viewStart = 0;
  int32_t viewEnd = 0;
};

// Splits whole seconds into t / 3600, (t mod 3600) / 60, t mod 60.
HourMinuteSecond SplitSeconds(int32_t t);

// The task start the edits show and compare with: the time as entered, which may lie between two
// sample times.
HourMinuteSecond CurrentTaskStart(const Recording& dataset);

// Moves dataset d's task start to its first sample at or after the typed time, recomputes in
// full (with d as the selection) and keeps the same relative time at the left edge of the view.
// A time at or after the last sample is refused with a message and changes nothing; the caller
// then shows CurrentTaskStart again. Returns whether the task start changed.
bool ChangeTaskStart(LoadedSet& loaded, AnalysisResult& result, int32_t d, HourMinuteSecond typed,
                     const AnalysisChoices& choices, int32_t graphWidth, ViewWindow& view,
                     Prompts& prompts);

}  // namespace pallvane
