// Builds recordings in memory for the analysis tests.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_choices.h"
#include "import/recording.h"
#include "test_support.h"
#include "text/utf.h"

namespace pallvane::testing {

inline constexpr int kOxHb35 = CurveIndex(Curve::OxHb35);
inline constexpr int kDxHb35 = CurveIndex(Curve::DxHb35);
inline constexpr int kToHb35 = CurveIndex(Curve::ToHb35);
inline constexpr int kOxHb4 = CurveIndex(Curve::OxHb4);
inline constexpr int kDxHb4 = CurveIndex(Curve::DxHb4);
inline constexpr int kStO2 = CurveIndex(Curve::StO2);

// Appends a recording with the given time stamps and task start; curves are added with SetCurve.
inline Recording& AddDataset(LoadedSet& loaded, std::vector<int32_t> time, int32_t taskStartIndex) {
  loaded.recordings.reserve(kMaxLoaded);  // earlier references stay valid
  Recording& recording = loaded.recordings.emplace_back();
  const auto n = time.size();
  recording.time = std::move(time);
  for (auto& series : recording.curve) series.assign(n, 0.0f);
  recording.taskStartIndex = taskStartIndex;
  recording.taskStartTime = n > 0 ? recording.time[static_cast<size_t>(taskStartIndex)] : 0;
  return recording;
}

// Time stamps 0, step, 2 step, ...
inline std::vector<int32_t> Seconds(int32_t n, int32_t step = 1) {
  std::vector<int32_t> time(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) time[i] = i * step;
  return time;
}

inline void SetCurve(Recording& recording, Curve curve, const std::vector<float>& values) {
  std::copy(values.begin(), values.end(), recording.curve[CurveIndex(curve)].begin());
  recording.curvePresent[CurveIndex(curve)] = 1;
}

// The choices an export writes with: mode 1 comparison, curve 1 derivative, the moving average
// applied.
inline AnalysisChoices ExportAs(int mode, int curve, int32_t halfWidth) {
  return ChoicesFromCombos(halfWidth, mode, curve);
}

// A random walk of `n` values from 0, each step drawn evenly from [-step, step].
inline std::vector<float> RandomWalk(size_t n, float step, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> steps(-step, step);
  std::vector<float> walk(n);
  float at = 0.0f;
  for (float& v : walk) v = at += steps(rng);
  return walk;
}

inline std::vector<float> Slice(const std::vector<float>& series, int32_t begin, int32_t end) {
  return {series.begin() + begin, series.begin() + end};
}

// Also records the captions of the boxes (UTF-8).
class CaptionRecordingPrompts : public RecordingPrompts {
 public:
  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override {
    captions.push_back(ToUtf8(caption));
    return RecordingPrompts::ShowMessage(text, caption, buttons);
  }

  std::vector<std::string> captions;
};

}  // namespace pallvane::testing
