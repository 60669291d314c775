/*
 * Moves a dataset's task start to a typed time and keeps the graphs on the time they showed.
 * ChangeTaskStart refuses a time at or past the last sample before it touches anything; otherwise
 * it marks the sample, notes the time at the left edge, recomputes, and looks that time up in the
 * new result.
 */
#include "analysis/task_start.h"

#include <algorithm>

#include "analysis/messages.h"
#include "analysis/recompute.h"

namespace pallvane {

namespace {

// Sums in 64 bits, since 600000 hours make 2160000000 seconds, more than int32_t holds.
int64_t TotalSeconds(HourMinuteSecond t) {
  return int64_t{t.seconds} + 60 * (int64_t{t.minutes} + 60 * int64_t{t.hours});
}

int32_t FirstSampleAtOrAfter(const Recording& dataset, int32_t t) {
  const auto begin = dataset.time.begin();
  return static_cast<int32_t>(
      std::find_if(begin, begin + dataset.sampleCount(), [t](int32_t time) { return time >= t; }) -
      begin);
}

// The relative time at the left edge of the graphs.
int32_t LeftEdgeTime(const AnalysisResult& result, const ViewWindow& view) {
  // Needs a non-empty result: with resultLength 0 the index would be -1.
  return result.resultTime[std::min(result.resultLength - 1, std::max(view.viewStart, 0))];
}

void RestoreLeftEdge(const AnalysisResult& result, int32_t leftTime, int32_t graphWidth,
                     ViewWindow& view) {
  const auto begin = result.resultTime.begin();
  const auto found = std::find_if(begin, begin + result.resultLength,
                                  [leftTime](int32_t t) { return t >= leftTime; });
  if (found == begin + result.resultLength) return;
  const auto o = static_cast<int32_t>(found - begin);
  // Caps the start so that the plot stays filled: with 1000 positions and graphWidth 520 it is at
  // most 499, and viewEnd is then 999.
  view.viewStart = std::max(std::min(o, result.resultLength - graphWidth + 19), 0);
  view.viewEnd = std::min(view.viewStart + graphWidth - 20, result.resultLength - 1);
}

}  // namespace

HourMinuteSecond SplitSeconds(int32_t t) {
  return {t / 3600, (t % 3600) / 60, t % 60};
}

HourMinuteSecond CurrentTaskStart(const Recording& dataset) {
  return SplitSeconds(dataset.taskStartTime);
}

bool ChangeTaskStart(LoadedSet& loaded, AnalysisResult& result, int32_t d, HourMinuteSecond typed,
                     const AnalysisChoices& choices, int32_t graphWidth, ViewWindow& view,
                     Prompts& prompts) {
  if (d < 0 || d >= loaded.count()) return false;
  Recording& dataset = loaded[d];
  const int64_t g = TotalSeconds(typed);
  if (dataset.sampleCount() == 0 || g >= dataset.time[dataset.sampleCount() - 1]) {
    prompts.ShowMessage(Tr(msg::kTaskStartBeyondRecording), msg::kProgramCaption,
                        MessageButtons::Ok);
    return false;
  }
  // The last sample lies after g, so the search below finds a sample.
  const auto typedTime = static_cast<int32_t>(g);
  dataset.taskStartIndex = FirstSampleAtOrAfter(dataset, typedTime);
  dataset.taskStartUnmarked = false;
  const bool hasView = result.resultLength > 0;
  // Read before the recompute, which can change the time that viewStart refers to.
  const int32_t leftTime = hasView ? LeftEdgeTime(result, view) : 0;
  RecomputeAnalysis(loaded, result, d, true, choices);
  if (hasView) RestoreLeftEdge(result, leftTime, graphWidth, view);
  dataset.taskStartTime = typedTime;
  return true;
}

}  // namespace pallvane
