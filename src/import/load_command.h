// Loading a batch of files: ordering by recording date, duplicate check, the dataset limit and
// dispatch to the reader of each file's kind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/dataset_store.h"
#include "import/file_kind.h"
#include "import/result_readers.h"
#include "platform/prompts.h"

namespace pallvane {

inline constexpr size_t kMaxBatchFiles = 32;

struct BatchFile {
  std::string path;
  SortKeys keys;
};

// Sort keys taken from the file name alone, and the file number of a name.
SortKeys SortKeysFromName(std::u16string_view fileName);
int32_t FileNumberFromName(std::u16string_view fileName);

// Reads the sort keys of each openable path (the first 32 paths) and orders them.
std::vector<BatchFile> CollectBatch(Prompts& prompts, const std::vector<std::string>& paths);

// Stable ascending order by year, monthDay, hourMinute, fileNumber, channel.
void OrderBatch(std::vector<BatchFile>& batch);

// Called after a file added datasets: slots [firstSlot, store.datasetCount) are new and listed,
// and the last of them is selected. The window recomputes, refreshes its edits and redraws.
using DatasetsAdded = std::function<void(int firstSlot)>;

// Called before the file at `index` of a batch of `total` files is read.
using FileStarting = std::function<void(size_t index, size_t total)>;

// Reads the ordered batch into the store; returns the number of datasets added. Result files may
// switch the mode combos.
int LoadBatch(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
              const std::vector<BatchFile>& batch, const DatasetsAdded& onAdded,
              const FileStarting& onFileStarting = nullptr);

// The name a recording of a comparison-result file is listed under.
std::u16string RecordingDisplayName(const std::u16string& fileName, int number, int count);

// Appends the four table entries of the dataset in `slot` and sets its taskStartTime.
void ListDataset(DatasetStore& store, int slot, const std::u16string& displayName,
                 const std::u16string& sourcePath);

}  // namespace pallvane
