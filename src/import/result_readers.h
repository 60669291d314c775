// Reads the program's own CSV output back: an averaged-result file becomes one dataset, a
// comparison-result file one dataset per recording it holds.
#pragma once

#include <string>

#include "import/dataset_store.h"
#include "import/text_source.h"
#include "platform/prompts.h"

namespace pallvane {

// The mode combos a result file may switch: 0 mean / 1 comparison, 0 standard / 1 derivative.
struct ModeCombos {
  int analysisMode = 0;
  int curveMode = 0;
};

// Returns 1 when the slot was filled, 0 after a message. Finding derivative data selects the
// standard curve mode, as the stored values already are derivatives.
int ReadAveragedResultFile(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
                           const std::string& path, FileEncoding encoding, int slot);

// Returns the number of recordings stored from `firstSlot` on (at most up to slot 31), 0 after
// a message. Selects the comparison mode as soon as the file is opened.
int ReadComparisonResultFile(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
                             const std::string& path, FileEncoding encoding, int firstSlot);

// The interval of a result file without an interval line, from its time column; 0 when no
// estimate results.
int32_t EstimateIntervalMs(const int32_t* time, int32_t sampleCount);

}  // namespace pallvane
