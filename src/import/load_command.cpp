/*
 * Turns a list of paths into recordings appended to a loaded set, file by file in sorted order.
 * `CollectBatch` opens the files, takes sort keys from their beginnings or names and orders them;
 * a `BatchReader` then reads them ahead while `LoadCommand::Next` commits one result per call.
 * Because a file may be read before its predecessors have joined the set, `Commit` compares the
 * context it was read for with the present one and reads it again where they do not fit. `next_`
 * and `report_` carry the progress between calls, and `LoadAll` drives the same steps in a
 * blocking loop.
 */
#include "import/load_command.h"

#include <algorithm>
#include <new>
#include <thread>
#include <tuple>

#include "import/messages.h"
#include "text/numbers.h"
#include "text/translation.h"
#include "text/utf.h"

namespace pallvane {

namespace {

// The beginning of a file read for its sort keys, doubled while its first four lines go on (each
// try reads the head from its start, so the sizes grow geometrically), up to a bound far beyond
// the few hundred bytes those lines take: a file whose first lines go on longer gives its keys
// from its name, and the reader judges its kind.
constexpr size_t kHeadBytes = 16 * 1024;
constexpr size_t kMaxHeadBytes = 1024 * 1024;

// The order of the fields is the sort order of a batch. `std::tie` holds references, so the tuple
// must not outlive `k`.
auto KeyTuple(const SortKeys& k) {
  return std::tie(k.year, k.monthDay, k.hourMinute, k.fileNumber, k.channel);
}

// Reads the beginning of a file until its sort keys are known; nothing after a read error.
std::optional<SortKeysResult> ReadHead(FileBytes& bytes, FileEncoding& encoding) {
  // Sizes run 16 KiB, 32 KiB and so on to 1 MiB, seven tries at most. A head shorter than the size
  // asked for tells `ReadSortKeys` that the text ends there.
  for (size_t size = kHeadBytes;; size *= 2) {
    const std::string_view head = bytes.Peek(size);
    if (bytes.failed()) return std::nullopt;
    encoding = SniffEncoding(head);
    const SortKeysResult keys = ReadSortKeys(head, encoding, head.size() < size);
    if (keys.complete || size >= kMaxHeadBytes) return keys;
  }
}

// Relies on `NameRecordings` storing the path in each recording, so a path given twice in one
// batch is also caught once its first copy has added recordings.
bool AlreadyLoaded(const LoadedSet& loaded, const std::string& path) {
  return std::any_of(loaded.recordings.begin(), loaded.recordings.end(),
                     [&](const Recording& r) { return r.sourcePath == path; });
}

// Lists the recordings of one file: names, source path, the task start time the list shows.
void NameRecordings(std::vector<Recording>& recordings, bool fromComparisonFile,
                    const std::string& path) {
  const std::u16string name = ShownFileName(path);
  const auto count = static_cast<int>(recordings.size());
  for (int j = 0; j < count; ++j) {
    Recording& recording = recordings[static_cast<size_t>(j)];
    recording.name = fromComparisonFile ? RecordingDisplayName(name, j + 1, count) : name;
    recording.sourcePath = path;
    // An index outside the samples, as in a recording without any, gives time 0 instead of a read
    // past the series.
    const int32_t start = recording.taskStartIndex;
    recording.taskStartTime = start >= 0 && start < recording.sampleCount()
                                  ? recording.time[static_cast<size_t>(start)]
                                  : 0;
  }
}

}  // namespace

// The number is in the two characters after the fourth underscore: "A_B_C_D_07.txt" gives 7. A
// name with fewer underscores, or with a single character after the fourth as in "x_1_2_3_4",
// gives 100, which sorts after every two-digit number.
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
  // Each underscore overwrites the year, so the last one decides: "AB3_2019_7" first gives 2019,
  // then 3000 for the "7". A name without an underscore keeps year 0 and sorts first, while 3000
  // puts a name without a usable year behind the real ones.
  for (size_t at = fileName.find(u'_'); at != std::u16string_view::npos;
       at = fileName.find(u'_', at + 1)) {
    const int32_t v = ParseLeadingInt(fileName.substr(at + 1, 4));
    keys.year = v > 2000 ? v : 3000;
  }
  return keys;
}

std::u16string LoadSummary(const LoadReport& report) {
  // `refused` is a set, so a path refused both in `CollectBatch` and in `Commit` counts once.
  if (report.refused.size() < 2) return {};
  std::u16string text;
  const auto list = [&text](const char16_t* heading, const std::vector<std::string>& paths) {
    text += FormatS(Tr(heading), FromUtf8(std::to_string(paths.size())));
    for (const std::string& path : paths) text += u"\n  " + ShownFileName(path);
  };
  list(msg::kFilesLoaded, report.loaded);
  text += u'\n';
  list(msg::kFilesNotLoaded, report.notLoaded);
  return text;
}

std::vector<BatchFile> CollectBatch(Prompts& prompts, const std::vector<std::string>& paths,
                                    LoadReport* report) {
  std::vector<BatchFile> batch;
  for (size_t i = 0; i < paths.size() && i < kMaxBatchFiles; ++i) {
    const std::string& path = paths[i];
    auto bytes = FileBytes::Open(path);
    // A file that does not open gets no message here and is not counted as refused, only as not
    // loaded.
    if (!bytes) {
      if (report) report->notLoaded.push_back(path);
      continue;
    }
    FileEncoding encoding = FileEncoding::CodePageText;
    const std::optional<SortKeysResult> head = ReadHead(*bytes, encoding);
    const std::u16string name = ShownFileName(path);
    if (!head) {
      prompts.TellAboutFile(FormatS(Tr(msg::kCannotAccessNamed), FromUtf8(path)), name);
      if (report) {
        report->notLoaded.push_back(path);
        report->refused.insert(path);
      }
      continue;
    }
    // The file stays in the batch after this message. Its path is therefore not added to
    // `notLoaded` here: that happens when `Next` reaches it or `Finish` lists the rest.
    if (head->refused) {
      prompts.TellAboutFile(FormatS(Tr(msg::kUnknownFormatNamed), FromUtf8(path)), name);
      if (report) report->refused.insert(path);
    }
    SortKeys keys = head->keys;
    // Even with four keys found, the file number comes from the name. With fewer, the keys found
    // are dropped and all come from the name, so the two sources are not mixed further.
    if (head->found == 4) {
      keys.fileNumber = FileNumberFromName(name);
    } else {
      keys = SortKeysFromName(name);
    }
    batch.push_back({path, keys, encoding, std::move(*bytes)});
  }
  // With 35 paths, those at 32, 33 and 34 are noted here without having been opened.
  for (size_t i = kMaxBatchFiles; report && i < paths.size(); ++i) {
    report->notLoaded.push_back(paths[i]);
  }
  OrderBatch(batch);
  return batch;
}

void OrderBatch(std::vector<BatchFile>& batch) {
  std::stable_sort(batch.begin(), batch.end(), [](const BatchFile& a, const BatchFile& b) {
    return KeyTuple(a.keys) < KeyTuple(b.keys);
  });
}

// The number is followed by a space when `count` is below 10: number 2 of 3 ends in " 2 ", number
// 2 of 12 in " 2". The suffix is plain ASCII, so copying its bytes into UTF-16 units is enough.
std::u16string RecordingDisplayName(const std::u16string& fileName, int number, int count) {
  const std::string suffix = " " + std::to_string(number) + (count < 10 ? " " : "");
  return fileName + u" データ" + std::u16string(suffix.begin(), suffix.end());
}

std::u16string ShownFileName(const std::string& path) {
  return FileNamePart(FromUtf8(path));
}

// `hardware_concurrency` may return 0 when the number is unknown, which becomes 1 here; 16 becomes
// 8.
int LoadCommand::DefaultThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

LoadCommand::LoadCommand(Prompts& prompts, const std::vector<std::string>& paths,
                         const LoadedSet& loaded, std::function<void()> onRead, int threads)
    : prompts_(prompts) {
  // Built in the body, not in the initializer list: `report_` is declared after `reader_`, and
  // `CollectBatch` writes into it, so it must be constructed first.
  reader_ = std::make_unique<BatchReader>(CollectBatch(prompts, paths, &report_),
                                          SetContext::Of(loaded), std::move(onRead), threads);
}

LoadCommand::~LoadCommand() = default;

size_t LoadCommand::fileCount() const {
  return reader_->size();
}

std::u16string LoadCommand::NextFileName() const {
  return next_ < reader_->size() ? ShownFileName(reader_->path(next_)) : std::u16string();
}

LoadCommand::Step LoadCommand::Finish() {
  // `Next` may be called again after the end; the flag keeps the files not reached from being
  // listed twice. Stopped at 3 of 5, files 3 and 4 are added once.
  if (!finished_) {
    for (size_t i = next_; i < reader_->size(); ++i) report_.notLoaded.push_back(reader_->path(i));
  }
  finished_ = true;
  return Step::Finished;
}

void LoadCommand::Refuse(const std::string& path, std::u16string_view text) {
  prompts_.TellAboutFile(text, ShownFileName(path));
  report_.notLoaded.push_back(path);
  report_.refused.insert(path);
}

LoadCommand::Step LoadCommand::Next(LoadedSet& loaded, ModeHints& hints, bool wait) {
  if (cancelled_ || finished_ || next_ >= reader_->size()) return Finish();
  const std::string& path = reader_->path(next_);
  // The duplicate check comes before the limit, so a file already in a full set is skipped with
  // its own message and does not end the batch. Neither check needs the file to have been read.
  if (AlreadyLoaded(loaded, path)) {
    Refuse(path, FormatS(Tr(msg::kAlreadyLoaded), ShownFileName(path)));
    reader_->Take(next_++);
    return Step::Skipped;
  }
  // `next_` is not advanced here, so `Finish` counts this file among those not loaded.
  if (loaded.count() >= kMaxDatasets) {
    prompts_.Tell(Tr(msg::kTooManyDatasets));
    return Finish();
  }
  if (!wait && !reader_->IsRead(next_)) return Step::Waiting;
  // `next_` has moved on by the time `Commit` runs, which is why that method uses `next_ - 1`.
  return Commit(loaded, hints, reader_->Take(next_++));
}

LoadCommand::Step LoadCommand::Commit(LoadedSet& loaded, ModeHints& hints, ReadFile file) {
  const std::string& path = reader_->path(next_ - 1);
  if (file.failure) {
    const bool outOfMemory = file.failure == msg::kOutOfMemory;
    Refuse(path, outOfMemory ? FormatS(Tr(msg::kOutOfMemory), FromUtf8(path))
                             : std::u16string(Tr(file.failure)));
    return Step::Skipped;
  }
  // Taken before anything is added, so `context.empty` below still tells whether this file is the
  // first of the set.
  const SetContext context = SetContext::Of(loaded);
  ReadOutcome& outcome = file.outcome;
  const char16_t* failure = nullptr;
  try {
    const std::string channel = ChooseSnirfChannel(outcome, path);
    // The file was read with its first channel, so only another choice calls for a second read.
    const bool otherChannel = !channel.empty() && channel != outcome.snirfChannels.front();
    // Read for another set than the one it joins, and not known to fit it, or for another
    // channel than the one chosen: read it again.
    if (((file.context != context && !FitsSet(outcome, context)) || otherChannel) && file.bytes) {
      failure = ReadAnyFile(*file.bytes, reader_->encoding(next_ - 1), context, channel, outcome);
    }
    // Room for the new recordings first, so that running out of memory leaves the set whole.
    loaded.recordings.reserve(loaded.recordings.size() + outcome.recordings.size());
  } catch (const std::bad_alloc&) {
    Refuse(path, FormatS(Tr(msg::kOutOfMemory), FromUtf8(path)));
    return Step::Skipped;
  }
  file.bytes.reset();
  if (failure) {
    prompts_.Tell(failure);
    return Step::Skipped;
  }
  // Flags are joined with "or": once a file has set one, later files cannot clear it.
  hints.selectComparison |= outcome.hints.selectComparison;
  hints.selectStandardCurve |= outcome.hints.selectStandardCurve;
  if (!outcome.ok()) {
    const bool named = outcome.failure == msg::kSnirfUnreadable;
    const std::u16string_view text = Tr(outcome.failure);
    Refuse(path, named ? FormatS(text, FromUtf8(path)) : std::u16string(text));
    return Step::Skipped;
  }
  if (outcome.recordings.empty()) {
    report_.notLoaded.push_back(path);
    return Step::Skipped;
  }
  NameRecordings(outcome.recordings, outcome.hints.selectComparison, path);
  // The first file to add recordings fixes the device kind that later files are compared with.
  if (context.empty) {
    loaded.deviceKind = outcome.deviceKind;
    loaded.derivativeData = outcome.checksDerivative && outcome.derivativeData;
  }
  for (Recording& recording : outcome.recordings) loaded.recordings.push_back(std::move(recording));
  // Must follow the appending, so that the reader is given the context of the set with this file
  // in it.
  reader_->Publish(SetContext::Of(loaded));
  report_.loaded.push_back(path);
  return Step::Added;
}

std::string LoadCommand::ChooseSnirfChannel(const ReadOutcome& outcome, const std::string& path) {
  const std::vector<std::string>& channels = outcome.snirfChannels;
  if (!outcome.ok() || channels.size() < 2) return {};
  std::vector<std::u16string> items;
  for (const std::string& channel : channels) items.push_back(FromUtf8(channel));
  const auto chosen =
      prompts_.ChooseItem(FormatS(Tr(msg::kChooseSnirfChannel), FromUtf8(path)), items);
  // A dismissed prompt or an index out of range falls back to the first channel, so the file still
  // loads.
  return chosen && *chosen < channels.size() ? channels[*chosen] : channels.front();
}

int LoadAll(Prompts& prompts, const std::vector<std::string>& paths, LoadedSet& loaded,
            ModeHints& hints, const std::function<void(int32_t firstNew)>& onAdded) {
  LoadCommand command(prompts, paths, loaded);
  int added = 0;
  for (;;) {
    // The count before the call is also the index of the first recording the file adds. As `wait`
    // is true, `Waiting` does not occur in this loop.
    const int32_t before = loaded.count();
    const LoadCommand::Step step = command.Next(loaded, hints, true);
    if (step == LoadCommand::Step::Finished) return added;
    if (step != LoadCommand::Step::Added) continue;
    added += loaded.count() - before;
    if (onAdded) onAdded(before);
  }
}

}  // namespace pallvane
