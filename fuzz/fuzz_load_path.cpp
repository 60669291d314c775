// The whole path of the batch tool on bytes: the load command reads them as two files (the
// second one joins the set the first made), the analysis is recomputed in every mode and curve,
// the result file and the SNIRF file are written to memory, and the set is dumped as JSON.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "analysis/recompute.h"
#include "app/handlers.h"
#include "cli/json_dump.h"
#include "fuzz/hdf5_close_check.h"
#include "fuzz/reader_checks.h"
#include "output/csv_export.h"
#include "output/snirf_export.h"

namespace {

using namespace pallvane;

// Answers every question with its first button and shows nothing.
class QuietPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view, std::u16string_view,
                            MessageButtons buttons) override {
    return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
  }
};

// A file in memory with the bytes, named as the load command opens it.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(memfd_create("input", MFD_CLOEXEC)) {
    if (fd_ < 0 || write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      __builtin_trap();
  }
  ~MemoryFile() { close(fd_); }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

// The result file, and with `snirfFile` a SNIRF file where they differ from the last ones (they
// hold the standard curves in either curve mode). Every SNIRF series is built but one written: the
// files of a comparison differ only in the recording they hold, and the library's work for each
// file took more than half of this target's time.
void WriteEverything(MainModel& model, bool snirfFile) {
  size_t written = 0;
  const CsvSink count = [&written](std::string_view piece) {
    written += piece.size();
    return true;
  };
  const AnalysisChoices choices = CurrentChoices(model.window);
  ComputeMeanCurves(model.loaded, model.result);
  WriteResultCsv(model.loaded, model.result, choices, count, 4096);
  if (choices.derivative()) return;
  const std::vector<SnirfSeries> series = BuildSnirfSeries(model.loaded, model.result, choices);
  if (snirfFile && !series.empty() && !SnirfFileImage(series.front())) __builtin_trap();
}

constexpr int64_t kMaxSamplesAnalysed = 8192;  // over the whole loaded set

void RunWholePath(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::BytesOf(data, size);
  const MemoryFile first(bytes), second(bytes);
  QuietPrompts prompts;
  MainModel model;
  InitMainModel(model, 1920, 1050);
  WindowContext context{model, prompts, [](int32_t) {}};
  LoadPaths(context, {first.path(), second.path()});
  // A sample number may run up to 65,536 rows ahead, so a few KB can make recordings of tens of
  // thousands of samples, whose analysis and exports take seconds under the sanitizers: the same
  // code as for short ones, at a cost that would leave little time for other inputs.
  int64_t samples = 0;
  for (const Recording& recording : model.loaded.recordings) samples += recording.sampleCount();
  if (samples > kMaxSamplesAnalysed) return;
  const int32_t smoothing = static_cast<int32_t>(size % 4);
  // The SNIRF file of one analysis mode, which the input picks: a file still took half the time of
  // an input, and the inputs of either size reach both.
  const int32_t snirfMode = static_cast<int32_t>(size / 4 % 2);
  OnMovingAverageChanged(context, smoothing);
  for (const int32_t mode : {0, 1}) {
    OnAnalysisModeChanged(context, mode);
    for (const int32_t curve : {0, 1}) {
      OnCurveModeChanged(context, curve);
      WriteEverything(model, mode == snirfMode);
    }
  }
  if (model.loaded.count() > 1) SelectDataset(context, 0);
  cli::DumpStoreJson(model.loaded, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunWholePath(data, size);
  fuzz::CheckHdf5ClosesWhenAsked();
  return 0;
}
