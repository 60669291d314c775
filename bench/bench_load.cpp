// The whole load command on 30 brain files of 36,000 rows (superficial channel, StO2, marks) in
// each encoding: open and read, decode, parse, order, commit and the recompute after every file,
// as the load button runs it. Beside it a floor that reads the same files and counts line feeds.
// The run ends with the MB/s of both and their ratio, from the lowest time of the repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/handlers.h"
#include "brain_file_options.h"
#include "import/file_bytes.h"
#include "import/sample_rows.h"
#include "lowest_times.h"
#include "make_fixture/fixture_writer.h"
#include "make_fixture/silent_prompts.h"

namespace {

namespace fs = std::filesystem;
using pallvane::fixture::TextEncoding;

constexpr int kFiles = 30;
constexpr int kRows = pallvane::bench::kBrainFileRows;

struct Batch {
  const char* name;
  TextEncoding encoding;
  std::vector<std::string> paths;
  int64_t bytes = 0;
};

std::vector<Batch> batches = {
    {"utf8", TextEncoding::Utf8Bom, {}, 0},
    {"utf16", TextEncoding::Utf16LeBom, {}, 0},
    {"cp932", TextEncoding::Cp932, {}, 0},
};

bool WriteBatches(const fs::path& dir) {
  pallvane::fixture::FixtureOptions options = pallvane::bench::BrainFileOptions();
  for (Batch& batch : batches) {
    options.encoding = batch.encoding;
    for (int i = 0; i < kFiles; ++i) {
      options.seed = static_cast<uint32_t>(i + 1);
      options.marks = {{3000 + 37 * i, "START"}};
      const fs::path path = dir / (std::string(batch.name) + "_" + std::to_string(i) + ".csv");
      if (!pallvane::fixture::WriteFixture(path.string(), options)) return false;
      batch.paths.push_back(path.string());
      batch.bytes += static_cast<int64_t>(fs::file_size(path));
    }
  }
  return true;
}

void Load(benchmark::State& state, const Batch& batch) {
  pallvane::fixture::SilentPrompts prompts;
  for (auto _ : state) {
    auto model = std::make_unique<pallvane::MainModel>();
    pallvane::InitMainModel(*model, 1920, 1050);
    pallvane::WindowContext context{*model, prompts, [](int32_t) {}};
    pallvane::LoadPaths(context, batch.paths);
    if (model->loaded.count() != kFiles) {
      state.SkipWithError("the load lost files");
      break;
    }
    state.PauseTiming();
    model.reset();  // freeing is no part of a load
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * batch.bytes);
}

void Floor(benchmark::State& state, const Batch& batch) {
  for (auto _ : state) {
    int64_t lineFeeds = 0;
    for (const std::string& path : batch.paths) {
      auto file = pallvane::FileBytes::Open(path);
      if (!file) {
        state.SkipWithError("cannot read a file");
        return;
      }
      lineFeeds += pallvane::CountLines(*file);
    }
    benchmark::DoNotOptimize(lineFeeds);
  }
  state.SetBytesProcessed(state.iterations() * batch.bytes);
}

// Per encoding the lowest time of each as MB/s, and the ratio of the two.
void PrintSummary(const pallvane::bench::LowestTimes& lowest) {
  for (const Batch& batch : batches) {
    const auto load = lowest.find(std::string("Load/") + batch.name);
    const auto floor = lowest.find(std::string("Floor/") + batch.name);
    if (load == lowest.end() || floor == lowest.end()) continue;
    const double mb = static_cast<double>(batch.bytes) / 1e6;
    std::printf("%-6s %6.1f MB: load %7.1f MB/s, floor %7.1f MB/s, load/floor time %.2f\n",
                batch.name, mb, mb / load->second, mb / floor->second,
                load->second / floor->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const fs::path dir =
      fs::temp_directory_path() / ("pallvane_bench_load_" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (!WriteBatches(dir)) {
    std::fprintf(stderr, "cannot write the input files in %s\n", dir.c_str());
    fs::remove_all(dir);
    return 1;
  }
  for (const Batch& batch : batches) {
    using Measure = void (*)(benchmark::State&, const Batch&);
    for (const auto& [kind, function] :
         {std::pair<const char*, Measure>{"Load/", Load}, {"Floor/", Floor}}) {
      benchmark::RegisterBenchmark((std::string(kind) + batch.name).c_str(), function, batch)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(5)
          ->ReportAggregatesOnly(false);
    }
  }
  pallvane::bench::LowestTimeReporter reporter(isatty(STDOUT_FILENO)
                                                   ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_None,
                                               PrintSummary);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(dir);
  return 0;
}
