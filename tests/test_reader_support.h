// Runs a reader on bytes as the load command does for one file of a batch.
#pragma once

#include <string>

#include "import/read_outcome.h"
#include "test_support.h"

namespace pallvane::testing {

// The combos a result file switches, as the window shows them.
struct ModeCombos {
  int analysisMode = 0;
  int curveMode = 0;

  void Apply(const ModeHints& hints) {
    if (hints.selectComparison) analysisMode = 1;
    if (hints.selectStandardCurve) curveMode = 0;
  }
};

// Reads `bytes` for `loaded` (as the first file of the set when `first`): a refusal's message goes
// to `prompts`; the recordings read are appended, the first file deciding the set's kind and
// derivative state. Returns the number of recordings added.
using BytesReader = ReadOutcome (*)(std::string_view, FileEncoding, const SetContext&);

inline int ReadInto(BytesReader reader, const std::string& bytes, FileEncoding encoding, bool first,
                    LoadedSet& loaded, RecordingPrompts& prompts, ModeCombos& combos) {
  const SetContext context = first ? SetContext{} : SetContext::Of(loaded);
  ReadOutcome outcome = reader(bytes, encoding, context);
  combos.Apply(outcome.hints);
  if (!outcome.ok()) {
    prompts.Tell(outcome.failure);
    return 0;
  }
  if (first) {
    loaded.recordings.clear();
    loaded.deviceKind = outcome.deviceKind;
    loaded.derivativeData = outcome.checksDerivative && outcome.derivativeData;
  }
  const auto added = static_cast<int>(outcome.recordings.size());
  for (Recording& recording : outcome.recordings) loaded.recordings.push_back(std::move(recording));
  return added;
}

}  // namespace pallvane::testing
