#include "import/batch_reader.h"

#include <algorithm>
#include <limits>
#include <new>

#include "import/measurement_reader.h"
#include "import/messages.h"
#include "import/result_readers.h"
#include "import/snirf_reader.h"

namespace pallvane {

namespace {

// Files read ahead of the one being committed, per worker: enough to keep the workers busy,
// few enough that the bytes waiting stay small.
constexpr size_t kReadAheadPerWorker = 1;

// Whether a read stays right for every set the file may be committed into: later sets differ from
// the one it was read for only in the room left, which a file of at most two recordings always
// finds (the batch stops at kMaxDatasets).
bool HoldsForLaterSets(const ReadFile& file) {
  return !file.context.empty && file.outcome.ok() && file.outcome.recordings.size() <= 2 &&
         file.outcome.declaredRecordings <= 2;
}

}  // namespace

ReadOutcome ReadRecordingFile(ByteInput& input, FileEncoding encoding, FileKind kind,
                              const SetContext& context, std::string_view snirfChannel) {
  switch (kind) {
    case FileKind::Measurement:
      return ReadMeasurement(input, encoding, context);
    case FileKind::AveragedResult:
      return ReadAveragedResult(input, encoding, context);
    case FileKind::ComparisonResult:
      return ReadComparisonResult(input, encoding, context);
    case FileKind::Snirf:
      // HDF5 needs the whole image at once.
      input.Rewind();
      return ReadSnirf(input.Peek(std::numeric_limits<size_t>::max()), context, snirfChannel);
    case FileKind::Unknown:
      break;
  }
  return {};
}

ReadOutcome ReadRecordingFile(std::string_view bytes, FileEncoding encoding, FileKind kind,
                              const SetContext& context, std::string_view snirfChannel) {
  SpanInput input(bytes);
  return ReadRecordingFile(input, encoding, kind, context, snirfChannel);
}

const char16_t* ReadAnyFile(ByteInput& input, FileEncoding encoding, const SetContext& context,
                            std::string_view snirfChannel, ReadOutcome& outcome) {
  const KindResult kind = DetectFileKind(input, encoding);
  const char16_t* failure = kind.failure;
  if (!input.failed() && kind.kind != FileKind::Unknown) {
    outcome = ReadRecordingFile(input, encoding, kind.kind, context, snirfChannel);
  }
  if (input.failed()) {
    outcome = {};
    failure = msg::kCannotAccess;
  }
  return failure;
}

BatchReader::BatchReader(std::vector<BatchFile> batch, SetContext context,
                         std::function<void()> onRead, int threads)
    : threads_(static_cast<size_t>(std::max(threads, 0))),
      files_(std::move(batch)),
      read_(files_.size()),
      onRead_(std::move(onRead)),
      context_(context) {
  for (size_t t = 0; t < threads_ && t < files_.size(); ++t) {
    workers_.emplace_back([this] { Work(); });
  }
}

BatchReader::~BatchReader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool BatchReader::IsRead(size_t i) const {
  if (threads_ == 0) return true;  // read when taken
  std::lock_guard lock(mutex_);
  return read_[i].has_value();
}

ReadFile BatchReader::Take(size_t i) {
  if (threads_ == 0) {
    taken_ = i + 1;
    return ReadOne(files_[i], context_);
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return read_[i].has_value(); });
  ReadFile file = std::move(*read_[i]);
  read_[i].reset();
  taken_ = i + 1;
  lock.unlock();
  changed_.notify_all();
  return file;
}

void BatchReader::Publish(const SetContext& context) {
  std::lock_guard lock(mutex_);
  context_ = context;
}

void BatchReader::Work() {
  const size_t readAhead = kReadAheadPerWorker * threads_;
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [&] { return stopping_ || next_ >= files_.size() || next_ < taken_ + readAhead; });
    if (stopping_ || next_ >= files_.size()) return;
    const size_t i = next_++;
    const SetContext context = context_;
    lock.unlock();
    ReadFile file = ReadOne(files_[i], context);
    lock.lock();
    read_[i] = std::move(file);
    lock.unlock();
    changed_.notify_all();
    if (onRead_) onRead_();
  }
}

ReadFile BatchReader::ReadOne(BatchFile& batchFile, const SetContext& context) {
  ReadFile file;
  file.context = context;
  FileBytes& bytes = batchFile.bytes;
  try {
    file.failure = ReadAnyFile(bytes, batchFile.encoding, context, {}, file.outcome);
  } catch (const std::bad_alloc&) {
    file.failure = msg::kOutOfMemory;
  }
  // A SNIRF file with a choice of channels is read again for the one the user picks.
  const bool choice = file.outcome.snirfChannels.size() > 1;
  if ((HoldsForLaterSets(file) && !choice) || file.failure) {
    bytes.Release();
  } else {
    bytes.FreeWindow();
    file.bytes = std::move(bytes);
  }
  return file;
}

}  // namespace pallvane
