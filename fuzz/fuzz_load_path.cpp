// The whole path of the batch tool on bytes: the load command reads them as two files (the
// second one joins the set the first made), the analysis is recomputed in the mode and curve the
// input picks, the result file and the SNIRF file are written to memory, and the set is dumped as
// JSON.
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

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

// The result file, and with `snirfFile` a SNIRF file (it holds the standard curves in either curve
// mode). Every SNIRF series is built but one written: the files of a comparison differ only in the
// recording they hold, and the library's work for each file took more than half of this target's
// time.
void WriteEverything(MainModel& model, bool snirfFile) {
  size_t written = 0;
  const CsvSink count = [&written](std::string_view piece) {
    written += piece.size();
    return true;
  };
  const AnalysisChoices choices = CurrentChoices(model.window);
  ComputeMeanCurves(model.loaded, model.result);
  WriteResultCsv(model.loaded, model.result, choices, count, 4096);
  const std::vector<SnirfSeries> series = BuildSnirfSeries(model.loaded, model.result, choices);
  if (snirfFile && !series.empty() && !SnirfFileImage(series.front())) __builtin_trap();
}

// What an input does after the load, picked by its size, so that the inputs of nearly any length
// reach every choice. One analysis per input, and a SNIRF file for one input in eight: running all
// four analyses and writing the file for half of the inputs held this target at a third of its
// speed, and the writer depends on the input only through what the analysis gives.
struct PathChoices {
  int32_t smoothing = 0;
  int32_t analysisMode = 0;
  int32_t curveMode = 0;
  bool snirfFile = false;
  bool secondFile = false;  // the bytes are loaded again, joining the set the first load made

  explicit PathChoices(size_t size)
      : smoothing(static_cast<int32_t>(size % 4)),
        analysisMode(static_cast<int32_t>(size / 4 % 2)),
        curveMode(static_cast<int32_t>(size / 8 % 2)),
        snirfFile(size / 16 % 8 == 0),
        secondFile(size / 128 % 2 == 0) {}
};

constexpr int64_t kMaxSamplesAnalysed = 8192;  // over the whole loaded set

void RunWholePath(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::BytesOf(data, size);
  const PathChoices choices(size);
  const MemoryFile first(bytes);
  std::vector<std::string> paths{first.path()};
  const std::optional<MemoryFile> second =
      choices.secondFile ? std::optional<MemoryFile>(bytes) : std::nullopt;
  if (second) paths.push_back(second->path());
  QuietPrompts prompts;
  MainModel model;
  InitMainModel(model, 1920, 1050);
  WindowContext context{model, prompts, [](int32_t) {}};
  // Read without worker threads: starting two threads for each input cost more than reading it.
  LoadPaths(context, paths, 0);
  // A sample number may run up to 65,536 rows ahead, so a few KB can make recordings of tens of
  // thousands of samples, whose analysis and exports take seconds under the sanitizers: the same
  // code as for short ones, at a cost that would leave little time for other inputs.
  int64_t samples = 0;
  for (const Recording& recording : model.loaded.recordings) samples += recording.sampleCount();
  if (samples > kMaxSamplesAnalysed) return;
  OnMovingAverageChanged(context, choices.smoothing);
  OnAnalysisModeChanged(context, choices.analysisMode);
  OnCurveModeChanged(context, choices.curveMode);
  WriteEverything(model, choices.snirfFile);
  if (model.loaded.count() > 1) SelectDataset(context, 0);
  cli::DumpStoreJson(model.loaded, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunWholePath(data, size);
  fuzz::CheckHdf5ClosesWhenAsked();
  return 0;
}
