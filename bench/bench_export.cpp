// Export time of the largest comparison: 30 brain recordings of 36,000 samples with the
// superficial channel and StO2, standard and derivative, with the moving average.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "output/csv_export.h"

namespace pallvane {
namespace {

constexpr int32_t kDatasets = 30;
constexpr int32_t kSamples = 36000;

std::unique_ptr<DatasetStore> MakeStore() {
  auto store = std::make_unique<DatasetStore>();
  store->sharedIntervalMs() = 100;
  std::mt19937 rng(7);
  std::normal_distribution<float> hb(0.0f, 0.05f);
  std::uniform_real_distribution<float> saturation(55.0f, 75.0f);
  for (int32_t d = 0; d < kDatasets; ++d) {
    Dataset& slot = store->slots[static_cast<size_t>(d)];
    PrepareSlot(slot);
    EnsureSlotArrays(slot, kSamples);
    for (int32_t i = 0; i < kSamples; ++i) {
      slot.time[static_cast<size_t>(i)] = i / 10;
      for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
        slot.curve[CurveIndex(curve)][static_cast<size_t>(i)] =
            curve == Curve::StO2 ? saturation(rng) : hb(rng);
      }
    }
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      slot.curvePresent[CurveIndex(curve)] = 1;
    }
    slot.sampleCount = kSamples - 50 * d;
    slot.taskStartIndex = 3000 + 37 * d;
    slot.taskStartTime = slot.time[static_cast<size_t>(slot.taskStartIndex)];
    ResetLevels(slot);
    store->tables.displayName.push_back(u"recording.csv");
    store->datasetCount = d + 1;
  }
  return store;
}

void BM_ExportComparison(benchmark::State& state) {
  auto store = MakeStore();
  AnalysisResult result;
  const int32_t halfWidth = 5;
  RecomputeAnalysis(*store, result, 0, true, halfWidth);
  const ExportChoices choices{1, static_cast<int>(state.range(0)), halfWidth};
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = FormatResultCsv(*store, result, choices);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ExportComparison)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("derivative")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pallvane

BENCHMARK_MAIN();
