/*
 * Carries out the main window's commands on the model: loading, removing and selecting datasets,
 * edits, view changes, export and quitting. A handler typically checks that no batch loads,
 * changes the window state, recomputes from that state and then asks for a redraw, so the state
 * has to be set before the recompute. A non-null model.load marks a running batch, which StartLoad
 * creates, ContinueLoad advances and FinishLoad ends. Changes that may exhaust memory are taken
 * back, and the time at the left edge is noted before the result changes and looked up again
 * afterwards.
 */
#include "app/handlers.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "analysis/levels.h"
#include "analysis/messages.h"
#include "analysis/recompute.h"
#include "analysis/smoothing.h"
#include "analysis/task_start.h"
#include "import/load_command.h"
#include "import/messages.h"
#include "output/csv_export.h"
#include "text/numbers.h"
#include "text/translation.h"
#include "text/utf.h"
#include "view/navigation.h"

namespace pallvane {

namespace {

constexpr char16_t kQuitQuestion[] = PALLVANE_TR("Messages", "終了しますか？");
constexpr char16_t kChangeTaskStartQuestion[] =
    PALLVANE_TR("Messages", "タスク開始時間を変更しますか？");
constexpr char16_t kLoadingProgress[] = PALLVANE_TR("Window", "読み込み中");
constexpr char16_t kRecordingFilesFilter[] =
    PALLVANE_TR("Window", "CSV・SNIRFファイル(*.csv *.snirf)");
constexpr char16_t kNegativeNumber[] = PALLVANE_TR("Messages", "マイナス数字は無効です。");

// The choices are read from the window at the time of the call, so a combo or a statistics change
// must be stored there first.
void Recompute(MainModel& model, int32_t selected, bool full) {
  RecomputeAnalysis(model.loaded, model.result, selected, full, CurrentChoices(model.window));
}

// A change that can make the analysis larger than the loaded data: the comparison series hold
// every recording over the whole aligned length, and a moved task start lengthens it. When
// memory runs out, `undo` takes the change back, the analysis is rebuilt as it was and the user
// is told; the loaded recordings stay. False then.
bool RecomputeOrUndo(WindowContext& context, int32_t selected, const std::function<void()>& change,
                     const std::function<void()>& undo) {
  MainModel& model = context.model;
  try {
    change();
    return true;
  } catch (const std::bad_alloc&) {
    // The undo comes before the rebuild because Recompute reads the model: with the change still
    // in place it would ask for the same memory again.
    undo();
    model.result = AnalysisResult{};  // what the failed recompute built goes first
    Recompute(model, selected, true);
    context.prompts.Tell(Tr(msg::kOutOfMemoryInAnalysis));
    return false;
  }
}

std::u16string NumberText(int32_t value) {
  // std::to_string yields only ASCII digits and a minus sign, so widening char by char gives valid
  // UTF-16.
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

void ShowTaskStart(WindowState& window, HourMinuteSecond time) {
  window.taskStartEdits = {NumberText(time.hours), NumberText(time.minutes),
                           NumberText(time.seconds)};
}

void ShowTaskStartOf(MainModel& model, int32_t d) {
  ShowTaskStart(model.window, CurrentTaskStart(model.loaded[d]));
}

// The edits as typed, normalised to hours < ... minutes < 60, seconds < 60; nothing when a value
// is negative.
std::optional<HourMinuteSecond> ReadTaskStartEdits(const WindowState& window) {
  int64_t parts[3];
  for (size_t i = 0; i < 3; ++i) {
    parts[i] = ParseLeadingInt(window.taskStartEdits[i]);
    if (parts[i] < 0) return std::nullopt;
  }
  // Summing first lets a part exceed its usual range: 0 h 90 min 0 s gives 5400 s, which
  // SplitSeconds turns into 1 h 30 min 0 s. The total is capped at INT32_MAX before it is
  // narrowed.
  const int64_t total = std::min<int64_t>(parts[2] + 60 * parts[1] + 3600 * parts[0], INT32_MAX);
  return SplitSeconds(static_cast<int32_t>(total));
}

// The time at the left edge of the graphs, kept across a recompute.
int32_t LeftEdgeTime(const MainModel& model) {
  const int32_t last = model.result.resultLength - 1;
  // An empty result has no time to read; 0 then stands for its start.
  if (last < 0) return 0;
  return model.result.resultTime[static_cast<size_t>(std::clamp(model.view.viewStart, 0, last))];
}

// Puts the first position at or after `time` at the left edge, `width` positions wide.
void KeepLeftEdgeTime(MainModel& model, int32_t time, int32_t width) {
  const int32_t length = model.result.resultLength;
  const auto& resultTime = model.result.resultTime;
  const auto found = std::find_if(resultTime.begin(), resultTime.begin() + std::max(length, 0),
                                  [time](int32_t t) { return t >= time; });
  // When the new result ends before `time`, the view stays as it was.
  if (found == resultTime.begin() + std::max(length, 0)) return;
  const auto p = static_cast<int32_t>(found - resultTime.begin());
  // `width` is viewEnd - viewStart, so the window covers width + 1 positions. With length 1000,
  // width 500 and p 700 the start is held at 499 and the end is 999. A result shorter than the
  // window is shown from 0 to its last position.
  model.view.viewStart = std::max(std::min(p, length - width - 1), 0);
  model.view.viewEnd = std::min(model.view.viewStart + width, length - 1);
}

int32_t PlotWidthOf(const MainModel& model) {
  return model.geometry.graphWidth - 20;
}

// The caption's progress of a larger batch, and the window's progress of every batch.
void ShowLoadProgress(WindowState& window, const LoadCommand& load) {
  const size_t total = load.fileCount();
  // Past the last file the index is held at the total, so the count of files done never exceeds
  // the batch.
  const size_t index = std::min(load.nextFile(), total);
  window.loadFilesDone = static_cast<int32_t>(index);
  window.loadFileCount = static_cast<int32_t>(total);
  window.loadFileName = load.NextFileName();
  // Batches of one or two files get no caption text. In a batch of five with nextFile 2 the
  // caption ends in 3/5, as it counts from one.
  if (total < 3 || index >= total) return;
  window.loadProgress = std::u16string(Tr(kLoadingProgress)) + u" " +
                        NumberText(static_cast<int32_t>(index + 1)) + u"/" +
                        NumberText(static_cast<int32_t>(total));
}

void FinishLoad(MainModel& model) {
  // Destroys the LoadCommand, so references to it and its report end here. The null pointer is
  // also what lets the other handlers work again.
  model.load.reset();
  model.window.loading = false;
  model.window.loadEnabled = true;
  model.window.loadProgress.clear();
  model.window.loadFileName.clear();
}

void ResetView(MainModel& model) {
  model.view.viewStart = 0;
  // With an empty result viewEnd becomes -1.
  model.view.viewEnd = std::min(PlotWidthOf(model), model.result.resultLength - 1);
}

bool AskChangeTaskStart(Prompts& prompts) {
  return prompts.ShowMessage(Tr(kChangeTaskStartQuestion), u"", MessageButtons::OkCancel) ==
         MessageResult::Ok;
}

bool MoveTaskStart(WindowContext& context, int32_t d, HourMinuteSecond time) {
  MainModel& model = context.model;
  // Copies just the RecordingMarks part of the recording, not its samples. The undo below assigns
  // that part back through a base reference.
  const RecordingMarks before = model.loaded[d];
  const ViewState view = model.view;
  bool changed = false;
  const bool fitted = RecomputeOrUndo(
      context, d,
      [&] {
        changed = ChangeTaskStart(model.loaded, model.result, d, time, CurrentChoices(model.window),
                                  model.geometry.graphWidth, model.view, context.prompts);
      },
      [&] {
        static_cast<RecordingMarks&>(model.loaded[d]) = before;
        model.view = view;
      });
  // A time refused by ChangeTaskStart leaves `changed` false without an exception; a change that
  // ran out of memory leaves `fitted` false. In both cases the edits go back to the start still in
  // force.
  if (!fitted || !changed) {
    ShowTaskStartOf(model, d);
    return false;
  }
  return true;
}

void RecountCurves(MainModel& model) {
  auto& counts = model.result.curveDatasetCount;
  // Counts anew from the recordings that remain, so it has to run after they were erased.
  counts.fill(0);
  for (const Recording& recording : model.loaded.recordings) {
    for (int k = 0; k < kCurveCount; ++k) counts[k] += recording.curvePresent[k];
  }
}

void EmptyWindow(WindowContext& context) {
  MainModel& model = context.model;
  // The filtered or corrected copies of the recordings go with them: the analysis and the exports
  // read those copies while they are active.
  model.result.prepared = PreparedRecordings{};
  model.view.curveVisible = InitialCurveVisible();
  model.loaded.derivativeData = false;
  model.view.verticalOffset = 0;
  model.view.viewStart = 0;
  model.view.viewEnd = PlotWidthOf(model);
  model.window.listSelection = -1;
  model.window.taskStartEdits = {};
  model.window.levels.text = {};
  // The index -1 stands for no dataset, like the list selection above.
  context.redraw(-1);
}

// Takes back recordings [firstNew, count) of a file whose analysis did not fit in memory: the
// user is told, and the set is shown as it was before the file.
void UndoAddedRecordings(WindowContext& context, int32_t firstNew) {
  MainModel& model = context.model;
  auto& recordings = model.loaded.recordings;
  // Copied before the erase, which destroys the recording that holds the path.
  const std::string path = recordings.back().sourcePath;
  recordings.erase(recordings.begin() + firstNew, recordings.end());
  context.prompts.Tell(FormatS(Tr(msg::kOutOfMemory), FromUtf8(path)));
  // Without recordings there is nothing to recompute. The curve counts are reset here because
  // EmptyWindow leaves them alone.
  if (firstNew == 0) {
    RecountCurves(model);
    EmptyWindow(context);
    return;
  }
  // The selection still names the dataset from before this file. The clamp also turns -1 into 0,
  // so that a remaining dataset is shown.
  const int32_t selected = std::clamp(model.window.listSelection, 0, firstNew - 1);
  model.window.listSelection = selected;
  Recompute(model, selected, true);
  context.redraw(selected);
}

// After a file added recordings [firstNew, count): the last one is selected and shown.
void ShowAddedRecordings(WindowContext& context, int32_t firstNew, int32_t leftEdgeTime) {
  MainModel& model = context.model;
  // The recordings are already in the set at this point; only the analysis lacks them. If it does
  // not fit in memory, they are taken out again.
  const int32_t last = model.loaded.count() - 1;
  try {
    RecomputeAfterAppend(model.loaded, model.result, last, firstNew, CurrentChoices(model.window));
  } catch (const std::bad_alloc&) {
    UndoAddedRecordings(context, firstNew);
    return;
  }
  ShowTaskStartOf(model, last);
  model.window.listSelection = last;
  ShowLevelTexts(model.loaded, last, model.window.levels);
  UpdateLevelRowVisibility(model.loaded.deviceKind, model.result, model.window.levels);
  // The first file starts at position 0. Later files keep the time that was at the left edge
  // before the append, with at least the plot's width; a view wider than that keeps its width.
  if (firstNew == 0) {
    ResetView(model);
  } else {
    KeepLeftEdgeTime(model, leftEdgeTime,
                     std::max(model.view.viewEnd - model.view.viewStart, PlotWidthOf(model)));
  }
  context.redraw(last);
}

// After a removal: recompute for `selected`, keep the left edge, show `shown`'s task start.
void ShowAfterRemoval(WindowContext& context, int32_t selected, int32_t shown, int32_t edgeTime) {
  MainModel& model = context.model;
  // The recompute comes first, since KeepLeftEdgeTime searches the new result for `edgeTime`. The
  // caller measured that time before the removal.
  Recompute(model, selected, true);
  KeepLeftEdgeTime(model, edgeTime, PlotWidthOf(model));
  // The level edits follow the selection, so they never show a removed dataset's values.
  ShowLevelTexts(model.loaded, selected, model.window.levels);
  UpdateLevelRowVisibility(model.loaded.deviceKind, model.result, model.window.levels);
  context.redraw(selected);
  ShowTaskStartOf(model, shown);
}

}  // namespace

void LoadFiles(WindowContext& context, const std::function<void()>& onRead) {
  if (context.model.load) return;
  // Disabled before the dialog opens. Cancelling the dialog enables it again, and otherwise
  // FinishLoad does so at the end of the batch.
  context.model.window.loadEnabled = false;
  const auto paths = context.prompts.ChooseOpenFiles(Tr(kRecordingFilesFilter), u"*.csv *.snirf");
  if (paths.empty()) {
    context.model.window.loadEnabled = true;
    return;
  }
  StartLoad(context, paths, onRead);
}

void StartLoad(WindowContext& context, const std::vector<std::string>& paths,
               const std::function<void()>& onRead, int threads) {
  MainModel& model = context.model;
  if (model.load) return;
  model.window.loadEnabled = false;
  model.load = std::make_unique<LoadCommand>(context.prompts, paths, model.loaded, onRead, threads);
  model.window.loading = true;
  // The left edge as it is before the batch; ContinueLoad passes it to ShowAddedRecordings and
  // renews it after each file that added recordings.
  model.loadEdgeTime = LeftEdgeTime(model);
}

LoadProgress ContinueLoad(WindowContext& context, bool wait) {
  MainModel& model = context.model;
  WindowState& window = model.window;
  if (!model.load) return LoadProgress::Finished;
  // A message box of the load runs the window's events: a nested call waits for the outer one.
  if (window.loadCommitting) return LoadProgress::Waiting;
  // While this is set CancelLoad only flags the batch and leaves the LoadCommand alive, so the
  // reference taken next stays valid through nested events.
  window.loadCommitting = true;
  LoadCommand& load = *model.load;
  LoadCommand::Step step = LoadCommand::Step::Skipped;
  bool first = true;
  // Without `wait` one file at a time, so that the window paints and takes input in between.
  while ((wait || first) && step != LoadCommand::Step::Waiting &&
         step != LoadCommand::Step::Finished) {
    first = false;
    ShowLoadProgress(window, load);
    // Recordings are appended, so the count before the step is the index of the first one the file
    // adds.
    const int32_t before = model.loaded.count();
    ModeHints hints;
    step = load.Next(model.loaded, hints, wait);
    // The combos are set before ShowAddedRecordings, because its recompute reads the analysis
    // choices from the window.
    if (hints.selectComparison) window.analysisMode = ComboEntry(AnalysisMode::Comparison);
    if (hints.selectStandardCurve) window.curveMode = ComboEntry(CurveMode::Standard);
    if (step == LoadCommand::Step::Added) {
      ShowAddedRecordings(context, before, model.loadEdgeTime);
      model.loadEdgeTime = LeftEdgeTime(model);
    }
  }
  window.loadCommitting = false;
  // A cancel made during the commit is noticed here, once the step is complete. What was added
  // stays, and no summary is shown.
  if (step == LoadCommand::Step::Finished || load.cancelled()) {
    const std::u16string summary = load.cancelled() ? u"" : LoadSummary(load.report());
    // The batch is over before the summary's box lets other events in.
    FinishLoad(model);
    if (!summary.empty()) context.prompts.TellLoadSummary(summary);
    // Told once at the end of the batch rather than after each file, and after a cancelled batch
    // as well.
    TellStatisticsNotes(context);
    return LoadProgress::Finished;
  }
  ShowLoadProgress(window, load);
  // An added and a skipped file both count as handled, so the caller is asked to call again.
  return step == LoadCommand::Step::Waiting ? LoadProgress::Waiting : LoadProgress::Committed;
}

void CancelLoad(WindowContext& context) {
  if (!context.model.load) return;
  context.model.load->Cancel();
  // During a commit ContinueLoad still uses the LoadCommand and ends the batch itself; ending it
  // here would destroy the object under it.
  if (!context.model.window.loadCommitting) FinishLoad(context.model);
}

void LoadPaths(WindowContext& context, const std::vector<std::string>& paths, int threads) {
  // No callback is needed: with `wait` set, ContinueLoad itself waits for each file.
  StartLoad(context, paths, nullptr, threads);
  ContinueLoad(context, true);
}

void RemoveSelectedDataset(WindowContext& context) {
  MainModel& model = context.model;
  LoadedSet& loaded = model.loaded;
  const int32_t c = loaded.count();
  const int32_t sel = model.window.listSelection;
  if (model.load || c == 0 || sel < 0 || sel >= c) return;
  // Measured before the erase, while the result and the view still belong together.
  const int32_t edgeTime = LeftEdgeTime(model);
  loaded.recordings.erase(loaded.recordings.begin() + sel);
  RecountCurves(model);
  if (loaded.count() == 0) {
    EmptyWindow(context);
    return;
  }
  // The entry that took the removed one's place is selected, or the new last one.
  const int32_t shown = sel == c - 1 ? c - 2 : sel;
  // With four datasets, removing index 3 selects 2, while removing index 1 selects 1, which was
  // index 2 before.
  model.window.listSelection = shown;
  ShowAfterRemoval(context, shown, shown, edgeTime);
}

namespace {

// A combo of the analysis set to `selection`, or back to what it was when memory runs out.
void ChangeAnalysisCombo(WindowContext& context, int32_t WindowState::*combo, int32_t selection) {
  MainModel& model = context.model;
  if (model.load) return;
  const int32_t previous = model.window.*combo;
  const int32_t selected = model.window.listSelection;
  // The combo is set inside the change so that the recompute sees it and the undo can put the
  // previous entry back. The redraw follows in either case.
  RecomputeOrUndo(
      context, selected,
      [&] {
        model.window.*combo = selection;
        Recompute(model, selected, true);
      },
      [&] { model.window.*combo = previous; });
  context.redraw(selected);
}

}  // namespace

void OnMovingAverageChanged(WindowContext& context, int32_t selection) {
  ChangeAnalysisCombo(context, &WindowState::movingAverage, selection);
}

void OnAnalysisModeChanged(WindowContext& context, int32_t selection) {
  ChangeAnalysisCombo(context, &WindowState::analysisMode, selection);
}

void OnStatisticsChanged(WindowContext& context, const StatisticsChoices& statistics) {
  if (context.model.load) return;
  // Stored even when no recordings are loaded; only the recompute, the redraw and the notes need
  // data.
  context.model.window.statistics = statistics;
  if (context.model.loaded.count() == 0) return;
  Recompute(context.model, context.model.window.listSelection, true);
  context.redraw(context.model.window.listSelection);
  TellStatisticsNotes(context);
}

void TellStatisticsNotes(WindowContext& context) {
  std::u16string notes = PrepareNotes(context.model.result.prepared);
  std::u16string& told = context.model.window.statisticsNotesTold;
  if (notes == told) return;
  // Remembered before the box opens, so a nested call finds the same text and stays silent. Empty
  // notes are stored too, which lets a note that disappeared be told again when it returns.
  told = std::move(notes);
  if (!told.empty()) context.prompts.Tell(told);
}

void OnZoomChanged(WindowContext& context, int32_t selection) {
  context.model.window.zoomIndex = selection;
  context.model.view.zoomFactor = ZoomFactorOf(selection);
  context.redraw(context.model.window.listSelection);
}

void OnCurveModeChanged(WindowContext& context, int32_t selection) {
  context.model.window.curveMode = selection;
  context.redraw(context.model.window.listSelection);
}

void SelectDataset(WindowContext& context, int32_t selection) {
  MainModel& model = context.model;
  LoadedSet& loaded = model.loaded;
  if (model.load || selection < 0 || selection >= loaded.count()) return;
  const int32_t previous = model.window.listSelection;
  model.window.listSelection = selection;
  // The edits still hold what was typed for the previous dataset, so they are read before
  // ShowTaskStartOf overwrites them. A negative value gives nothing here and is dropped without a
  // message.
  const auto typed = ReadTaskStartEdits(model.window);
  if (previous >= 0 && previous < loaded.count() && typed &&
      *typed != CurrentTaskStart(loaded[previous]) && AskChangeTaskStart(context.prompts)) {
    MoveTaskStart(context, previous, *typed);
  }
  // Not a full recompute, as only the selection differs. It is also needed after MoveTaskStart,
  // which recomputed with the previous dataset as the selection.
  Recompute(model, selection, false);
  ShowTaskStartOf(model, selection);
  ShowLevelTexts(loaded, selection, model.window.levels);
  context.redraw(selection);
}

void HandleEnter(WindowContext& context) {
  MainModel& model = context.model;
  WindowState& window = model.window;
  const int32_t s = window.listSelection;
  if (model.load || s < 0 || s >= model.loaded.count() || window.enterBusy) return;
  // A message box below may let another ENTER in; the flag keeps it out. Each way out from here on
  // has to clear it.
  window.enterBusy = true;
  const LevelEditOutcome levels = ApplyLevelEdits(model.loaded, s, window.levels, context.prompts);
  if (levels == LevelEditOutcome::Stopped) {
    window.enterBusy = false;
    return;
  }
  const HourMinuteSecond current = CurrentTaskStart(model.loaded[s]);
  auto typed = ReadTaskStartEdits(window);
  if (!typed) {
    context.prompts.ShowMessage(Tr(kNegativeNumber), msg::kProgramCaption, MessageButtons::Ok);
    ShowTaskStart(window, current);
    // Treating the negative entry as unchanged skips the task start question but still lets
    // changed levels be recomputed below.
    typed = current;
  }
  if (*typed != current) {
    if (AskChangeTaskStart(context.prompts) && MoveTaskStart(context, s, *typed)) {
      context.redraw(s);
      // Shows the normalised time, so an entry of 90 minutes now reads 1 hour 30 minutes.
      ShowTaskStart(window, *typed);
      TellStatisticsNotes(context);
    }
  } else if (levels == LevelEditOutcome::Changed) {
    Recompute(model, s, true);
    context.redraw(s);
  }
  window.enterBusy = false;
}

bool ResizeGraphArea(MainModel& model, int32_t bodyWidth, int32_t bodyHeight) {
  const GraphGeometry resized = WithBodySize(model.geometry, bodyWidth, bodyHeight);
  if (resized == model.geometry) return false;
  // Stored before the view is fitted, because PlotWidthOf reads the width from the model's
  // geometry.
  model.geometry = resized;
  FitViewToPlot(model.view, PlotWidthOf(model), model.result.resultLength);
  model.view.verticalOffset = ClampVerticalOffset(model.view.verticalOffset, resized.upperHeight);
  return true;
}

void ShowWholeResult(WindowContext& context) {
  MainModel& model = context.model;
  if (model.drag.dragActive != 0) return;
  ShowAll(model.view, PlotWidthOf(model), model.result.resultLength);
  context.redraw(model.window.listSelection);
}

PointerReading PointAt(WindowContext& context, Point point) {
  MainModel& model = context.model;
  const GraphScene scene{model.loaded, model.result, model.view, model.geometry};
  const PointerReading reading = ReadAtPointer(scene, CurrentGraphInputs(model.window), point);
  const bool busy = model.load || model.drag.dragActive != 0;
  // A drag or a load forces -1, which also clears a highlight already shown. The reading itself is
  // returned unaffected.
  const int32_t pointed = busy ? -1 : PointedRecording(reading);
  // Redraws only when another curve, or none, is pointed at, not on every pointer move.
  if (pointed != model.window.pointedRecording) {
    model.window.pointedRecording = pointed;
    context.redraw(model.window.listSelection);
  }
  return reading;
}

void PointerLeft(WindowContext& context) {
  if (context.model.window.pointedRecording < 0) return;
  context.model.window.pointedRecording = -1;
  context.redraw(context.model.window.listSelection);
}

bool SelectPointedRecording(WindowContext& context) {
  const int32_t pointed = context.model.window.pointedRecording;
  // The index dates from the last pointer move, so it is checked against the present count.
  if (pointed < 0 || pointed >= context.model.loaded.count() || context.model.load) return false;
  SelectDataset(context, pointed);
  return true;
}

void WheelOverGraph(WindowContext& context, Point point, double notches, bool zoom) {
  MainModel& model = context.model;
  if (model.drag.dragActive != 0 || model.loaded.count() <= 0) return;
  // A notch away from the user shows a fifth less time, or scrolls a tenth of it earlier.
  constexpr double kZoomPerNotch = 0.8, kScrollPerNotch = 0.1;
  const int32_t length = model.result.resultLength;
  const bool moved =
      zoom ? ZoomTimeAround(model.view, point.x - kPlotLeft, std::pow(kZoomPerNotch, notches),
                            PlotWidthOf(model), length)
           : ScrollTime(model.view, -notches * kScrollPerNotch, length);
  if (moved) context.redraw(model.window.listSelection);
}

std::string ExportCsvCommand(WindowContext& context) {
  MainModel& model = context.model;
  // Passes on the result as it stands; a caller with no analysis built runs RecomputeShownAnalysis
  // first.
  return ExportCsv(context.prompts, model.loaded, model.result, CurrentChoices(model.window));
}

bool RecomputeShownAnalysis(WindowContext& context) {
  MainModel& model = context.model;
  try {
    Recompute(model, model.window.listSelection, true);
    return true;
  } catch (const std::bad_alloc&) {
    model.result = AnalysisResult{};  // nothing half-built is left to export
    context.prompts.Tell(Tr(msg::kOutOfMemoryInAnalysis));
    return false;
  }
}

void SaveSettingsOnce(MainModel& model) {
  SaveSettings(model.settings, CurrentSettings(model.window));
}

bool ConfirmQuit(WindowContext& context) {
  if (context.prompts.ShowMessage(Tr(kQuitQuestion), u"", MessageButtons::OkCancel) !=
      MessageResult::Ok) {
    return false;
  }
  // Reached only after OK, so a declined question saves nothing here.
  SaveSettingsOnce(context.model);
  return true;
}

}  // namespace pallvane
