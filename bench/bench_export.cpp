// Export time of the largest comparison: 30 brain recordings of 36,000 samples with the
// superficial channel and StO2, standard and derivative, with the moving average; and the SNIRF
// export of the same comparison (one file image per recording), which should take no longer than
// the CSV one; and the cost of a small SNIRF file written and read.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/recompute.h"
#include "bench_datasets.h"
#include "import/snirf_reader.h"
#include "output/csv_export.h"
#include "output/snirf_export.h"

namespace pallvane {
namespace {

std::unique_ptr<LoadedSet> MakeStore() {
  auto loaded = std::make_unique<LoadedSet>();
  bench::FillBrainSet(*loaded, 7);
  // Recordings of different lengths, so comparison rows hold empty cells too.
  for (int32_t d = 0; d < bench::kDatasets; ++d) {
    Recording& recording = (*loaded)[d];
    const auto n = static_cast<size_t>(bench::kSamples - 50 * d);
    recording.time.resize(n);
    for (auto& series : recording.curve) series.resize(n);
  }
  return loaded;
}

void BM_ExportComparison(benchmark::State& state) {
  auto loaded = MakeStore();
  AnalysisResult result;
  const int32_t halfWidth = 5;
  RecomputeAnalysis(*loaded, result, 0, true, halfWidth);
  const AnalysisChoices choices = ChoicesFromCombos(halfWidth, 1, static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = FormatResultCsv(*loaded, result, choices);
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

void BM_ExportSnirfComparison(benchmark::State& state) {
  auto loaded = MakeStore();
  AnalysisResult result;
  const int32_t halfWidth = 5;
  RecomputeAnalysis(*loaded, result, 0, true, halfWidth);
  const AnalysisChoices choices = ChoicesFromCombos(halfWidth, 1, 0);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const SnirfSeries& series : BuildSnirfSeries(*loaded, result, choices)) {
      const auto image = SnirfFileImage(series);
      bytes += image ? image->size() : 0;
      benchmark::DoNotOptimize(image);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ExportSnirfComparison)->Unit(benchmark::kMillisecond);

// The fixed cost of a SNIRF file, which the library's work per group and dataset sets: the mean of
// two recordings of 60 samples.
SnirfSeries SmallMean() {
  LoadedSet loaded;
  bench::FillBrainSet(loaded, 7);
  loaded.recordings.resize(2);
  for (int32_t d = 0; d < 2; ++d) {
    Recording& recording = loaded[d];
    recording.time.resize(60);
    for (auto& series : recording.curve) series.resize(60);
    recording.taskStartIndex = 10 + d;
    recording.taskStartTime = recording.time[static_cast<size_t>(recording.taskStartIndex)];
    recording.taskEndIndex = 50;
    recording.taskEndTime = recording.time[50];
  }
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, 0);
  return BuildSnirfSeries(loaded, result, ChoicesFromCombos(0, 0, 0)).at(0);
}

void BM_WriteSnirfSmallMean(benchmark::State& state) {
  const SnirfSeries series = SmallMean();
  for (auto _ : state) benchmark::DoNotOptimize(SnirfFileImage(series));
}
BENCHMARK(BM_WriteSnirfSmallMean)->Unit(benchmark::kMicrosecond);

void BM_ReadSnirfSmallMean(benchmark::State& state) {
  const std::string image = SnirfFileImage(SmallMean()).value();
  for (auto _ : state) benchmark::DoNotOptimize(ReadSnirf(image, {}, {}));
}
BENCHMARK(BM_ReadSnirfSmallMean)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pallvane

BENCHMARK_MAIN();
