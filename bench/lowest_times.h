// A console reporter that also keeps the lowest wall time per iteration of every benchmark over
// its repetitions (the machines are shared: the lowest time is the one least disturbed), and
// hands them to a summary printed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pallvane::bench {

// Seconds per iteration by benchmark name ("Load/utf8"), without the repetition suffixes.
using LowestTimes = std::map<std::string, double>;

class LowestTimeReporter : public benchmark::ConsoleReporter {
 public:
  LowestTimeReporter(OutputOptions options, std::function<void(const LowestTimes&)> summary)
      : ConsoleReporter(options), summary_(std::move(summary)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto [it, fresh] = lowest_.emplace(run.run_name.function_name, seconds);
      if (!fresh) it->second = std::min(it->second, seconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(lowest_);
  }

 private:
  std::function<void(const LowestTimes&)> summary_;
  LowestTimes lowest_;
};

}  // namespace pallvane::bench
