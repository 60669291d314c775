// Export time of the largest comparison: 30 brain recordings of 36,000 samples with the
// superficial channel and StO2, standard and derivative, with the moving average.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/recompute.h"
#include "bench_datasets.h"
#include "output/csv_export.h"

namespace pallvane {
namespace {

std::unique_ptr<DatasetStore> MakeStore() {
  auto store = std::make_unique<DatasetStore>();
  bench::FillBrainSet(*store, 7);
  // Recordings of different lengths, so comparison rows hold empty cells too.
  for (int32_t d = 0; d < bench::kDatasets; ++d) {
    store->slots[static_cast<size_t>(d)].sampleCount = bench::kSamples - 50 * d;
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
