// The benchmarks' data set: 30 brain recordings of 36,000 samples (10 a second; the render
// benchmark also takes ten times as many) with the superficial channel and StO2, noisy haemoglobin
// around 0 and StO2 of 55 .. 75 % with short gaps, task starts spread over 3000 .. 4073.
#pragma once

#include <memory>
#include <random>

#include "analysis/comparison.h"
#include "import/recording.h"

namespace pallvane::bench {

inline constexpr int32_t kDatasets = 30;
inline constexpr int32_t kSamples = 36000;

inline void FillBrainRecording(Recording& slot, int32_t d, std::mt19937& rng,
                               int32_t samples = kSamples) {
  std::normal_distribution<float> hb(0.0f, 0.05f);
  std::uniform_real_distribution<float> saturation(55.0f, 75.0f);
  slot.time.assign(static_cast<size_t>(samples), 0);
  for (auto& series : slot.curve) series.assign(static_cast<size_t>(samples), 0.0f);
  for (int32_t i = 0; i < samples; ++i) {
    slot.time[static_cast<size_t>(i)] = i / 10;
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      slot.curve[CurveIndex(curve)][static_cast<size_t>(i)] =
          curve == Curve::StO2 ? saturation(rng) : hb(rng);
    }
    if (i % 5000 < 20) slot.curve[CurveIndex(Curve::StO2)][static_cast<size_t>(i)] = 0.0f;
  }
  for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
    slot.curvePresent[CurveIndex(curve)] = 1;
  }
  slot.taskStartIndex = 3000 + 37 * d;
  slot.taskStartTime = slot.time[static_cast<size_t>(slot.taskStartIndex)];
  slot.taskEndIndex = 30000;
  slot.taskEndTime = slot.time[30000];
  slot.intervalMs = 100;
  slot.name = u"recording.csv";
}

// Fills `loaded` with kDatasets recordings of `samples` samples.
inline void FillBrainSet(LoadedSet& loaded, uint32_t seed = 2026, int32_t samples = kSamples) {
  std::mt19937 rng(seed);
  loaded.deviceKind = DeviceKind::Brain;
  loaded.recordings.resize(kDatasets);
  for (int32_t d = 0; d < kDatasets; ++d) FillBrainRecording(loaded[d], d, rng, samples);
}

}  // namespace pallvane::bench
