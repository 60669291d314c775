// Reads the files of an ordered batch on worker threads, each into its own recordings, while the
// caller commits them one by one in batch order.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "import/file_bytes.h"
#include "import/file_kind.h"
#include "import/read_outcome.h"

namespace pallvane {

struct BatchFile {
  std::string path;
  SortKeys keys;
  FileEncoding encoding = FileEncoding::CodePageText;
  FileBytes bytes;  // the beginning read for the sort keys; the rest is read by a worker
};

// One file as the workers left it.
struct ReadFile {
  const char16_t* failure = nullptr;  // a message shown before the file's kind is known
  ReadOutcome outcome;
  SetContext context;              // the set the file was read for
  std::optional<FileBytes> bytes;  // kept open while the file may have to be read again
};

// Reads a file of a known kind from the input's first byte for a set in `context`.
// `snirfChannel` names the long channel of a SNIRF file ("" the first).
ReadOutcome ReadRecordingFile(ByteInput& input, FileEncoding encoding, FileKind kind,
                              const SetContext& context, std::string_view snirfChannel = {});
ReadOutcome ReadRecordingFile(std::string_view bytes, FileEncoding encoding, FileKind kind,
                              const SetContext& context, std::string_view snirfChannel = {});

// Reads a file from the input's first byte for a set in `context`: its kind, then its reader.
// Returns the message for a file that gives no outcome (a failed read, a first line that names
// no kind); a failed read anywhere leaves nothing of the file in `outcome`.
const char16_t* ReadAnyFile(ByteInput& input, FileEncoding encoding, const SetContext& context,
                            std::string_view snirfChannel, ReadOutcome& outcome);

class BatchReader {
 public:
  // `onRead` is called on a worker thread after each file. With no threads the caller reads each
  // file as it takes it (and `onRead` is never called): for runs of many small batches, where
  // starting threads costs more than reading.
  BatchReader(std::vector<BatchFile> batch, SetContext context, std::function<void()> onRead,
              int threads);
  ~BatchReader();
  BatchReader(const BatchReader&) = delete;
  BatchReader& operator=(const BatchReader&) = delete;

  size_t size() const { return files_.size(); }
  const std::string& path(size_t i) const { return files_[i].path; }
  FileEncoding encoding(size_t i) const { return files_[i].encoding; }
  bool IsRead(size_t i) const;
  // Waits for file i and hands it over; files are taken in order, once each.
  ReadFile Take(size_t i);
  // The set as it is after a commit: files read from now on are read for it.
  void Publish(const SetContext& context);

 private:
  void Work();
  ReadFile ReadOne(BatchFile& file, const SetContext& context);

  size_t threads_;  // 0: read by the caller
  std::vector<BatchFile> files_;
  std::vector<std::optional<ReadFile>> read_;
  std::function<void()> onRead_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  SetContext context_;
  size_t next_ = 0;   // the next file a worker takes up
  size_t taken_ = 0;  // files handed over to the caller
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace pallvane
