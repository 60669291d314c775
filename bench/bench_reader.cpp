// Parsing speed of a 36,000-row brain file (superficial channel and StO2) in each encoding, from
// bytes in memory, against a floor that only decodes the same bytes and counts line feeds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "brain_file_options.h"
#include "import/file_bytes.h"
#include "import/measurement_reader.h"
#include "import/text_source.h"
#include "lowest_times.h"
#include "make_fixture/fixture_writer.h"

namespace {

namespace fs = std::filesystem;
using pallvane::FileEncoding;
using pallvane::fixture::TextEncoding;

constexpr int kRows = pallvane::bench::kBrainFileRows;

// The name goes into the file name and the benchmark names, and PrintRatios looks results up by
// it, so it must be unique. WriteInputs fills path, bytes and content.
struct Input {
  const char* name;
  TextEncoding fixtureEncoding;
  FileEncoding encoding;  // the decoder the reader is given, as the file sniffs
  std::string path;
  int64_t bytes = 0;
  std::string content;
};

std::vector<Input> inputs = {
    {"utf16", TextEncoding::Utf16LeBom, FileEncoding::UnicodeText, {}, 0, {}},
    {"utf8", TextEncoding::Utf8Bom, FileEncoding::UnicodeText, {}, 0, {}},
    {"cp932", TextEncoding::Cp932, FileEncoding::CodePageText, {}, 0, {}},
};

bool WriteInputs(const fs::path& dir) {
  pallvane::fixture::FixtureOptions options = pallvane::bench::BrainFileOptions();
  for (Input& input : inputs) {
    // One options object serves every input, so the files differ only in their encoding.
    options.encoding = input.fixtureEncoding;
    input.path = (dir / (std::string("brain_36000_") + input.name + ".csv")).string();
    if (!pallvane::fixture::WriteFixture(input.path, options)) return false;
    auto file = pallvane::FileBytes::Open(input.path);
    if (!file) return false;
    // Asking for the largest size_t makes Peek return all it can, and the copy into a string keeps
    // the bytes after the file object is gone. failed() is checked afterwards because a read error
    // can only show once bytes were requested.
    input.content = std::string(file->Peek(std::numeric_limits<size_t>::max()));
    if (file->failed()) return false;
    input.bytes = static_cast<int64_t>(input.content.size());
  }
  return true;
}

void Parse(benchmark::State& state, const Input& input) {
  for (auto _ : state) {
    const pallvane::ReadOutcome outcome =
        pallvane::ReadMeasurement(input.content, input.encoding, {});
    // ok() comes first, so that recordings[0] is not touched after a refused read.
    if (!outcome.ok() || outcome.recordings[0].sampleCount() != kRows) {
      state.SkipWithError("the reader refused the file or lost rows");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.bytes);
}

void Floor(benchmark::State& state, const Input& input) {
  int64_t lineFeeds = 0;
  for (auto _ : state) {
    pallvane::TextReader reader(input.content, input.encoding);
    // Reset on every pass, since the check below compares the count of a single pass with the
    // file's total.
    lineFeeds = 0;
    for (auto block = reader.NextBlock(); !block.empty(); block = reader.NextBlock()) {
      lineFeeds += std::count(block.begin(), block.end(), u'\n');
    }
    // The file holds five line feeds beyond one per data row: 36,000 rows give 36,005.
    if (lineFeeds != kRows + 5) {
      state.SkipWithError("the decoder lost lines");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.bytes);
}

// The parser/floor ratio of the lowest times, per encoding.
void PrintRatios(const pallvane::bench::LowestTimes& lowest) {
  for (const Input& input : inputs) {
    const auto parse = lowest.find(std::string("Parse/") + input.name);
    const auto floor = lowest.find(std::string("Floor/") + input.name);
    // A command line filter can leave out either half of a pair, and then there is no ratio to
    // print.
    if (parse == lowest.end() || floor == lowest.end()) continue;
    // A parse of 30 ms over a floor of 10 ms prints 3.00; lower is better, and 1.00 would mean
    // parsing costs no more than decoding.
    std::printf("parser/floor %-6s %.2f\n", input.name, parse->second / floor->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The process id keeps simultaneous runs out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("pallvane_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (!WriteInputs(dir)) {
    std::fprintf(stderr, "cannot write the input files in %s\n", dir.c_str());
    fs::remove_all(dir);
    return 1;
  }
  // Registered at run time, after WriteInputs, because the benchmarks need the filled content. The
  // prefixes must match those PrintRatios searches for.
  for (const Input& input : inputs) {
    benchmark::RegisterBenchmark((std::string("Parse/") + input.name).c_str(), Parse, input)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
    benchmark::RegisterBenchmark((std::string("Floor/") + input.name).c_str(), Floor, input)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
  }
  // Colour and aligned columns are for a terminal only; redirected output stays plain.
  pallvane::bench::LowestTimeReporter reporter(isatty(STDOUT_FILENO)
                                                   ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_None,
                                               PrintRatios);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(dir);
  return 0;
}
