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

// Every block statistics option on (a band, the baseline correction with StO2, the band-pass
// filter), in comparison mode as BM_FullRecompute.
AnalysisChoices AllStatisticsOn() {
  AnalysisChoices choices = ChoicesFromCombos(kHalfWidth, 1, 0);
  choices.statistics.band = SpreadBand::StandardDeviation;
  choices.statistics.baseline.on = true;
  choices.statistics.baseline.stO2 = true;
  choices.statistics.bandPass.on = true;
  return choices;
}

// A full recompute with every option on, as after a change of the moving average or the mode:
// the prepared recordings are reused, the mean and the spread rebuilt.
void BM_FullRecomputeAllOptions(benchmark::State& state) {
  auto loaded = MakeFullStore();
  AnalysisResult result;
  const AnalysisChoices choices = AllStatisticsOn();
  RecomputeAnalysis(*loaded, result, 0, true, choices);
  for (auto _ : state) {
    RecomputeAnalysis(*loaded, result, 0, true, choices);
    benchmark::DoNotOptimize(result.smoothMean[0].data());
  }
}
BENCHMARK(BM_FullRecomputeAllOptions)->Unit(benchmark::kMillisecond);

// The same after the options changed: every recording filtered and corrected again.
void BM_FullRecomputeAllOptionsChanged(benchmark::State& state) {
  auto loaded = MakeFullStore();
  AnalysisResult result;
  const AnalysisChoices choices = AllStatisticsOn();
  RecomputeAnalysis(*loaded, result, 0, true, choices);
  for (auto _ : state) {
    result.prepared = {};
    RecomputeAnalysis(*loaded, result, 0, true, choices);
    benchmark::DoNotOptimize(result.smoothMean[0].data());
  }
}
BENCHMARK(BM_FullRecomputeAllOptionsChanged)->Unit(benchmark::kMillisecond);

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
