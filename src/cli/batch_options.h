// The command line of pallvane-export.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_choices.h"
#include "text/translation.h"

namespace pallvane::cli {

// The curve names of --level, in curve-index order.
inline constexpr const char* kCurveNames[] = {"OxHb35", "DxHb35", "ToHb35", "OxHb4", "DxHb4",
                                              "OxHb",   "DxHb",   "ToHb",   "StO2"};

// One --task-start K=H:M:S or --level K:CURVE=TEXT, kept in command-line order.
struct EditStep {
  int entry = 0;  // list entry, 1-based
  bool taskStart = false;
  std::string hours, minutes, seconds;  // --task-start
  std::string curve, text;              // --level
};

struct BatchOptions {
  std::string verb;  // "dump", "export" or "snirf"
  bool samples = false;
  std::optional<int> analysisMode;  // --mode
  std::optional<int> curveMode;     // --curve (not for snirf: it writes standard values only)
  int smooth = 0;                   // --smooth: combo 1015; outside 0..30 no selection
  bool exportSmoothed = true;
  std::vector<EditStep> edits;
  std::string output;
  std::string snirfChannel;  // --snirf-channel: the long channel of SNIRF inputs, "S1_D1"
  std::vector<std::string> files;
  StatisticsChoices statistics;            // --band, --baseline, --baseline-sto2, --bandpass
  bool strict = false;                     // --strict: a file that does not load makes the run fail
  Language language = Language::Japanese;  // --lang ja|en: the language of the messages
  bool help = false;
  bool version = false;
};

// The options, or nothing (with a reason) for a usage error.
std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string>& args,
                                              std::string& error);

}  // namespace pallvane::cli
