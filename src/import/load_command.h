// Loading a batch of files: ordering by recording date, the duplicate check, the dataset limit,
// and the recordings committed one by one in batch order while workers read the files ahead.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "import/batch_reader.h"
#include "import/file_kind.h"
#include "import/read_outcome.h"
#include "platform/prompts.h"

namespace pallvane {

inline constexpr size_t kMaxBatchFiles = 32;

// Sort keys taken from the file name alone, and the file number of a name.
SortKeys SortKeysFromName(std::u16string_view fileName);
int32_t FileNumberFromName(std::u16string_view fileName);

// What became of the files of a batch, by path.
struct LoadReport {
  std::vector<std::string> loaded;     // files that added recordings, in the order committed
  std::vector<std::string> notLoaded;  // refused, adding nothing, or not reached
  std::set<std::string> refused;       // files refused with a message
};

// The summary that ends a batch in which several files were refused: the files loaded and the
// files not loaded, each under a heading with their number. Empty for fewer than two refusals.
std::u16string LoadSummary(const LoadReport& report);

// Opens each openable path (the first 32 paths), reads its beginning for the sort keys, and orders
// the files. Shows the messages of files refused on their first line, in the order given, and
// notes the files it leaves out in `report`.
std::vector<BatchFile> CollectBatch(Prompts& prompts, const std::vector<std::string>& paths,
                                    LoadReport* report = nullptr);

// Stable ascending order by year, monthDay, hourMinute, fileNumber, channel.
void OrderBatch(std::vector<BatchFile>& batch);

// The name a recording of a comparison-result file is listed under.
std::u16string RecordingDisplayName(const std::u16string& fileName, int number, int count);

// The name of a path as the list shows it: what follows the last separator, undecodable bytes
// replaced.
std::u16string ShownFileName(const std::string& path);

// A batch being loaded. Made on the window's thread, which then calls Next until it says
// Finished; nothing else changes the set meanwhile.
class LoadCommand {
 public:
  enum class Step {
    Added,     // recordings were appended to the set
    Skipped,   // the file was refused (after a message) or added nothing
    Waiting,   // the next file is still being read
    Finished,  // the batch is done, stopped at the limit, or cancelled
  };

  // `onRead` is called on a worker thread whenever a file has been read.
  LoadCommand(Prompts& prompts, const std::vector<std::string>& paths, const LoadedSet& loaded,
              std::function<void()> onRead = nullptr, int threads = DefaultThreads());
  ~LoadCommand();

  // Commits the next file into `loaded`, showing its messages; with `wait` false returns Waiting
  // instead of blocking while the file is read. Result files may set `hints`.
  Step Next(LoadedSet& loaded, ModeHints& hints, bool wait);
  // Stops at the next file; what was committed stays.
  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

  size_t fileCount() const;
  // The file Next commits next (fileCount() when finished).
  size_t nextFile() const { return next_; }
  std::u16string NextFileName() const;

  // The files handled so far; complete once Next said Finished.
  const LoadReport& report() const { return report_; }

  static int DefaultThreads();

 private:
  Step Commit(LoadedSet& loaded, ModeHints& hints, ReadFile file);
  // A message about the file at `path`, which is not loaded.
  void Refuse(const std::string& path, std::u16string_view text);
  // Ends the batch: the files not reached are not loaded.
  Step Finish();
  // The long channel the user picks for a SNIRF file that offers several; "" otherwise.
  std::string ChooseSnirfChannel(const ReadOutcome& outcome, const std::string& path);

  Prompts& prompts_;
  std::unique_ptr<BatchReader> reader_;
  size_t next_ = 0;
  bool cancelled_ = false;
  bool finished_ = false;
  LoadReport report_;
};

// Loads the batch to its end on the calling thread; `onAdded(firstNew)` runs after each file that
// added recordings. Returns the number of recordings added.
int LoadAll(Prompts& prompts, const std::vector<std::string>& paths, LoadedSet& loaded,
            ModeHints& hints, const std::function<void(int32_t firstNew)>& onAdded = nullptr);

}  // namespace pallvane
