#include "import/load_command.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "import/measurement_reader.h"
#include "import/messages.h"
#include "text/numbers.h"
#include "text/utf.h"

namespace pallvane {

namespace {

constexpr char16_t kOutOfMemory[] = u"メモリが不足しているため読み込みできません。\nファイル名 %s";

auto KeyTuple(const SortKeys& k) {
  return std::tie(k.year, k.monthDay, k.hourMinute, k.fileNumber, k.channel);
}

// Reads one file of a known kind into slot `datasetCount`; returns the datasets it stored.
int ReadIntoNextSlot(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
                     const std::string& path, FileEncoding encoding, FileKind kind) {
  const int slot = store.datasetCount;
  switch (kind) {
    case FileKind::Measurement:
      return ReadMeasurementFile(prompts, store, path, encoding, slot);
    case FileKind::AveragedResult:
      return ReadAveragedResultFile(prompts, store, combos, path, encoding, slot);
    case FileKind::ComparisonResult:
      return ReadComparisonResultFile(prompts, store, combos, path, encoding, slot);
    case FileKind::Unknown:
      return 0;
  }
  return 0;
}

}  // namespace

int32_t FileNumberFromName(std::u16string_view fileName) {
  size_t at = std::u16string_view::npos;
  for (int k = 0; k < 4; ++k) {
    at = fileName.find(u'_', at == std::u16string_view::npos ? 0 : at + 1);
    if (at == std::u16string_view::npos) return 100;
  }
  if (at + 2 >= fileName.size()) return 100;  // the two characters after it must exist
  return ParseLeadingInt(fileName.substr(at + 1, 2));
}

SortKeys SortKeysFromName(std::u16string_view fileName) {
  SortKeys keys{0, 0, 0, 0, 10};
  if (fileName.size() >= 3) {
    const int32_t channel = ParseLeadingInt(fileName.substr(2, 1));
    if (channel >= 1 && channel <= 4) keys.channel = channel;
  }
  for (size_t at = fileName.find(u'_'); at != std::u16string_view::npos;
       at = fileName.find(u'_', at + 1)) {
    const int32_t v = ParseLeadingInt(fileName.substr(at + 1, 4));
    keys.year = v > 2000 ? v : 3000;
  }
  return keys;
}

std::vector<BatchFile> CollectBatch(Prompts& prompts, const std::vector<std::string>& paths) {
  std::vector<BatchFile> batch;
  for (size_t i = 0; i < paths.size() && i < kMaxBatchFiles; ++i) {
    const std::string& path = paths[i];
    const auto encoding = SniffEncoding(path);
    if (!encoding) continue;
    const SortKeysResult header = ReadSortKeys(prompts, path, *encoding);
    const std::u16string name = FileNamePart(FromUtf8(path));
    SortKeys keys = header.keys;
    if (header.found == 4) {
      keys.fileNumber = FileNumberFromName(name);
    } else {
      keys = SortKeysFromName(name);
    }
    batch.push_back({path, keys});
  }
  OrderBatch(batch);
  return batch;
}

void OrderBatch(std::vector<BatchFile>& batch) {
  std::stable_sort(batch.begin(), batch.end(), [](const BatchFile& a, const BatchFile& b) {
    return KeyTuple(a.keys) < KeyTuple(b.keys);
  });
}

void ListDataset(DatasetStore& store, int slot, const std::u16string& displayName,
                 const std::u16string& sourcePath) {
  Dataset& dataset = store.slots[static_cast<size_t>(slot)];
  dataset.taskStartTime = dataset.time[static_cast<size_t>(dataset.taskStartIndex)];
  const std::u16string entry = EntryText(displayName, dataset.taskStartTime);
  auto& tables = store.tables;
  const auto at = static_cast<size_t>(slot);
  tables.listLines.insert(tables.listLines.begin() + at, ListLine(slot + 1, entry));
  tables.entryText.insert(tables.entryText.begin() + at, entry);
  tables.displayName.insert(tables.displayName.begin() + at, displayName);
  tables.sourcePath.insert(tables.sourcePath.begin() + at, sourcePath);
}

std::u16string RecordingDisplayName(const std::u16string& fileName, int number, int count) {
  const std::string suffix = " " + std::to_string(number) + (count < 10 ? " " : "");
  return fileName + u" データ" + std::u16string(suffix.begin(), suffix.end());
}

int LoadBatch(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
              const std::vector<BatchFile>& batch, const DatasetsAdded& onAdded,
              const FileStarting& onFileStarting) {
  int added = 0;
  FileEncoding encoding = FileEncoding::CodePageText;
  for (size_t index = 0; index < batch.size(); ++index) {
    const BatchFile& file = batch[index];
    if (onFileStarting) onFileStarting(index, batch.size());
    const std::u16string path16 = FromUtf8(file.path);
    const std::u16string name = FileNamePart(path16);
    bool duplicate = false;
    for (int d = 0; d < store.datasetCount; ++d) {
      if (store.tables.sourcePath[static_cast<size_t>(d)] != path16) continue;
      prompts.Tell(FormatS(msg::kAlreadyLoaded, name));
      duplicate = true;
    }
    if (duplicate) continue;
    if (const auto sniffed = SniffEncoding(file.path)) encoding = *sniffed;
    if (store.datasetCount >= kMaxDatasets) {
      prompts.Tell(msg::kTooManyDatasets);
      break;
    }
    const FileKind kind = DetectFileKind(prompts, file.path, encoding);
    const int firstSlot = store.datasetCount;
    int stored = 0;
    try {
      stored = ReadIntoNextSlot(prompts, store, combos, file.path, encoding, kind);
    } catch (const std::bad_alloc&) {
      prompts.Tell(FormatS(kOutOfMemory, path16));
    }
    if (stored == 0) continue;
    if (kind == FileKind::ComparisonResult) {
      for (int j = 0; j < stored; ++j) {
        ListDataset(store, firstSlot + j, RecordingDisplayName(name, j + 1, stored), path16);
        prompts.PumpOnce();
      }
    } else {
      ListDataset(store, firstSlot, name, path16);
    }
    store.datasetCount = firstSlot + stored;
    store.selectedIndex = store.datasetCount - 1;
    added += stored;
    if (onAdded) onAdded(firstSlot);
  }
  return added;
}

}  // namespace pallvane
