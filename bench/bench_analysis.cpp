// Recompute times for a full set: 30 brain recordings of 36,000 samples with the superficial
// channel and StO2, half width 30, against a floor that reads every sample once.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/analysis_result.h"
#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "bench_datasets.h"
#include "import/recording.h"

namespace pallvane {
namespace {

constexpr int32_t kHalfWidth = 30;

std::unique_ptr<LoadedSet> MakeFullStore() {
  auto loaded = std::make_unique<LoadedSet>();
  bench::FillBrainSet(*loaded);
  return loaded;
}

void BM_FullRecompute(benchmark::State& state) {
  auto loaded = MakeFullStore();
  AnalysisResult result;
  RecomputeAnalysis(*loaded, result, 0, true, kHalfWidth);  // sizes everything once
  for (auto _ : state) {
    RecomputeAnalysis(*loaded, result, 0, true, kHalfWidth);
    benchmark::DoNotOptimize(result.smoothMean[0].data());
  }
}
BENCHMARK(BM_FullRecompute)->Unit(benchmark::kMillisecond);

void BM_PartialRecompute(benchmark::State& state) {
  auto loaded = MakeFullStore();
  AnalysisResult result;
  RecomputeAnalysis(*loaded, result, 0, true, kHalfWidth);
  int32_t selected = 0;
  for (auto _ : state) {
    selected = (selected + 1) % bench::kDatasets;
    RecomputeAnalysis(*loaded, result, selected, false, kHalfWidth);
    benchmark::DoNotOptimize(result.selectedSmooth[0].data());
  }
}
BENCHMARK(BM_PartialRecompute)->Unit(benchmark::kMillisecond);

// One pass that sums every sample of every curve once.
void BM_FloorSumEverySample(benchmark::State& state) {
  auto loaded = MakeFullStore();
  for (auto _ : state) {
    float total = 0.0f;
    for (int32_t d = 0; d < loaded->count(); ++d) {
      const Recording& slot = loaded->recordings[d];
      for (const Curve curve : InstrumentCurves(loaded->deviceKind)) {
        const float* x = slot.curve[CurveIndex(curve)].data();
        float sum = 0.0f;
        for (int32_t i = 0; i < slot.sampleCount(); ++i) sum += x[i];
        total += sum;
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_FloorSumEverySample)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pallvane

BENCHMARK_MAIN();
