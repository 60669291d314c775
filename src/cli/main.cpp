// pallvane-export: loads recordings without a window, edits them as the window's controls would,
// and dumps or exports them.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/levels.h"
#include "analysis/recompute.h"
#include "analysis/smoothing.h"
#include "app/handlers.h"
#include "app/snirf_command.h"
#include "cli/batch_options.h"
#include "cli/cli_prompts.h"
#include "cli/input_files.h"
#include "cli/json_dump.h"
#include "cli/load_check.h"
#include "pallvane_version.h"
#include "text/utf.h"

namespace pallvane::cli {
namespace {

// The exit statuses listed in this text are the values main and Run return, so a change to either
// side has to be made in both.
constexpr char kUsage[] =
    "usage: pallvane-export dump [--samples] [EDITS] FILE...\n"
    "       pallvane-export export [--mode mean|comparison] [--curve standard|derivative]\n"
    "                      [--smooth N] [--export-smoothed yes|no] [EDITS] [STATISTICS]\n"
    "                      -o OUT.csv FILE...\n"
    "       pallvane-export snirf [--mode mean|comparison] [--smooth N]\n"
    "                      [--export-smoothed yes|no] [EDITS] [STATISTICS] -o OUT.snirf|DIR "
    "FILE...\n"
    "STATISTICS: --baseline FROM:TO subtracts each curve's mean over FROM..TO s\n"
    "       from the task start (StO2 only with --baseline-sto2, by the mean of its measured\n"
    "       values there); --bandpass LOW:HIGH[:ORDER] filters each recording with a\n"
    "       zero-phase Butterworth band-pass (Hz, order 1..8, default 3) before the baseline\n"
    "       correction and the moving average; --band sd|se (export only) also writes\n"
    "       OUT_stats.csv beside OUT.csv with the count, mean, SD and SE per position and curve.\n"
    "EDITS: --task-start K=H:M:S and --level K:CURVE=TEXT for list entry K (from 1), applied in\n"
    "       order as ENTER in the window; CURVE is one of OxHb35 DxHb35 ToHb35 OxHb4 DxHb4 OxHb\n"
    "       DxHb ToHb StO2. Files load as the load button loads them; messages and questions\n"
    "       go to standard error as MSG: lines, every question answered OK.\n"
    "snirf writes the standard values of export as SNIRF (HDF5): the mean at OUT.snirf "
    "(\".snirf\"\n"
    "added when the name has no extension), comparison mode one file per recording in the\n"
    "existing folder DIR. FILE may be an instrument or result CSV file or a\n"
    "SNIRF file; --snirf-channel S1_D1 (any verb) picks the long channel of SNIRF files that\n"
    "have several (default: the first).\n"
    "--strict (any verb): when a file does not load, stop before the dump or the export.\n"
    "--lang ja|en (any verb): the language of the messages and the list lines (default ja).\n"
    "Exit status: 0 loaded (dump) or written (export, snirf), 1 otherwise or when --strict\n"
    "stopped, 2 usage error. pallvane-export --version prints the version.\n";

// EditOfCurve reads kCurveNames at the position CurveIndex gives, so the table needs exactly one
// name per curve.
static_assert(std::size(kCurveNames) == kCurveCount);

// Searches in reverse: it tries each level edit, asks which curve that edit moves on this kind of
// instrument, and compares the curve's name with the wanted one. The match is exact, including
// upper and lower case. A valid curve name still gives nullopt when no edit moves that curve on
// this instrument.
std::optional<LevelEdit> EditOfCurve(const std::string& name, DeviceKind kind) {
  for (int e = 0; e < kLevelEditCount; ++e) {
    const auto edit = static_cast<LevelEdit>(e);
    const auto curve = LevelEditCurve(edit, kind);
    // An edit may have no curve on this instrument, so the test for a value has to come before
    // *curve.
    if (curve && name == kCurveNames[CurveIndex(*curve)]) return edit;
  }
  return std::nullopt;
}

// Types one step into the edits of list entry K and confirms it with ENTER. An entry the list does
// not hold is an error: the result would pass for one with the edit.
bool ApplyEditStep(WindowContext& context, const EditStep& step) {
  MainModel& model = context.model;
  // Entries count from 1 and the list from 0: with three recordings loaded, entry 3 gives index 2
  // and is accepted, while 0 gives -1 and 4 gives 3, which are both refused.
  const int32_t d = step.entry - 1;
  if (d < 0 || d >= model.loaded.count()) {
    std::fprintf(stderr, "pallvane-export: %s for list entry %d: the list holds %d\n",
                 step.taskStart ? "--task-start" : "--level", step.entry, model.loaded.count());
    return false;
  }
  std::optional<LevelEdit> edit;
  if (!step.taskStart) {
    // Looked up before the selection moves, so a step that is passed over changes neither the
    // selection nor an edit field. It returns true, and Run goes on with the next step.
    edit = EditOfCurve(step.curve, model.loaded.deviceKind);
    if (!edit) return true;  // a curve without a level edit on this instrument: passed over
  }
  // The window has one set of edit fields for the whole list, so the entry must be selected before
  // the fields are filled and confirmed.
  if (d != model.window.listSelection) SelectDataset(context, d);
  if (step.taskStart) {
    model.window.taskStartEdits = {FromUtf8(step.hours), FromUtf8(step.minutes),
                                   FromUtf8(step.seconds)};
  } else {
    model.window.levels.text[static_cast<size_t>(*edit)] = FromUtf8(step.text);
  }
  HandleEnter(context);
  return true;
}

// A dump cut short (a full disk, a file-size limit, a closed output) fails with a message rather
// than passing for a whole one.
bool WriteStandardOutput(const std::string& text) {
  // fwrite may only have filled the buffer, and a full disk can show up first when the buffer is
  // flushed, so both results count.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  std::fprintf(stderr, "pallvane-export: writing the standard output failed: %s\n",
               std::strerror(errno));
  return false;
}

// Returns the exit status, 0 or 1. The order matters: settings go into the model before loading,
// edits need the loaded list because they name entries by position, and the modes must be in place
// before the analysis is recomputed for an export.
int Run(const BatchOptions& options) {
  CliPrompts prompts;
  prompts.yesNoAnswer = options.exportSmoothed ? MessageResult::Yes : MessageResult::No;
  prompts.chosenItem = options.snirfChannel;
  auto model = std::make_unique<MainModel>();
  InitMainModel(*model, 1920, 1050);
  WindowContext context{*model, prompts, [](int32_t) {}};
  // An out-of-range width is not clamped: kMaxHalfWidth + 1 becomes -1, the same as a negative
  // value, while 0 is kept as 0.
  model->window.movingAverage =
      options.smooth >= 0 && options.smooth <= kMaxHalfWidth ? options.smooth : -1;
  model->window.statistics = options.statistics;
  LoadPaths(context, options.files);
  if (options.strict && !AllFilesLoaded(model->loaded, options.files)) return 1;
  for (const EditStep& step : options.edits) {
    // The first step that fails ends the run before anything is dumped or exported; the steps
    // before it have changed only the model.
    if (!ApplyEditStep(context, step)) return 1;
  }
  if (options.analysisMode) model->window.analysisMode = *options.analysisMode;
  if (options.curveMode) model->window.curveMode = *options.curveMode;
  if (options.verb == "dump") {
    if (!WriteStandardOutput(DumpStoreJson(model->loaded, options.samples))) return 1;
    // An empty list is still dumped as JSON, but the exit status 1 tells the caller that nothing
    // was loaded.
    return model->loaded.count() > 0 ? 0 : 1;
  }
  // The dump above prints the loaded recordings and does not need this step; the exports do, and
  // it has to follow the mode assignments so that it works on the chosen mode.
  if (!RecomputeShownAnalysis(context)) return 1;
  // The export commands take no path argument; the output name reaches them through the prompts,
  // as the answer to the save question.
  prompts.savePath = options.output;
  const std::string written =
      options.verb == "snirf" ? ExportSnirfCommand(context) : ExportCsvCommand(context);
  // An empty name means that nothing was written.
  return written.empty() ? 1 : 0;
}

}  // namespace
}  // namespace pallvane::cli

int main(int argc, char** argv) {
  // A write beyond the file-size limit fails with EFBIG and is reported like a full disk,
  // instead of killing the program and leaving its temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string error;
  const auto options =
      pallvane::cli::ParseBatchOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (options && options->version) {
    std::puts("pallvane-export " PALLVANE_VERSION);
    return 0;
  }
  // Missing options mean a parse error: the message and the usage go to standard error with status
  // 2. A request for help prints the same usage to standard output with status 0. The version test
  // above comes first, so it wins when both are asked for.
  if (!options || options->help) {
    if (!error.empty()) std::fprintf(stderr, "pallvane-export: %s\n", error.c_str());
    std::fputs(pallvane::cli::kUsage, options ? stdout : stderr);
    return options ? 0 : 2;
  }
  // Set before the first message about a file, so that the reports and the whole run use the
  // chosen language.
  pallvane::SetLanguage(options->language);
  // This only reports: Run still gets the full list of files, and it is the strict check there
  // that stops the program.
  pallvane::cli::ReportUnopenableFiles(options->files);
  return pallvane::cli::Run(*options);
}
