#include "app/handlers.h"

#include <algorithm>
#include <string>

#include "analysis/levels.h"
#include "analysis/messages.h"
#include "analysis/recompute.h"
#include "analysis/smoothing.h"
#include "analysis/task_start.h"
#include "import/load_command.h"
#include "output/csv_export.h"
#include "text/numbers.h"

namespace pallvane {

namespace {

constexpr char16_t kQuitQuestion[] = u"終了しますか？";
constexpr char16_t kChangeTaskStartQuestion[] = u"タスク開始時間を変更しますか？";
constexpr char16_t kNegativeNumber[] = u"マイナス数字は無効です。";

int32_t HalfWidth(const WindowState& window) {
  return std::clamp(window.movingAverage, 0, kMaxHalfWidth);
}

void Recompute(MainModel& model, int32_t selected, bool full) {
  RecomputeAnalysis(model.store, model.result, selected, full, HalfWidth(model.window));
}

std::u16string NumberText(int32_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

void ShowTaskStart(WindowState& window, HourMinuteSecond time) {
  window.taskStartEdits = {NumberText(time.hours), NumberText(time.minutes),
                           NumberText(time.seconds)};
}

void ShowTaskStartOf(MainModel& model, int32_t d) {
  ShowTaskStart(model.window, CurrentTaskStart(model.store.slots[static_cast<size_t>(d)]));
}

// The edits as typed, normalised to hours < ... minutes < 60, seconds < 60; nothing when a value
// is negative.
std::optional<HourMinuteSecond> ReadTaskStartEdits(const WindowState& window) {
  int64_t parts[3];
  for (size_t i = 0; i < 3; ++i) {
    parts[i] = ParseLeadingInt(window.taskStartEdits[i]);
    if (parts[i] < 0) return std::nullopt;
  }
  const int64_t total = std::min<int64_t>(parts[2] + 60 * parts[1] + 3600 * parts[0], INT32_MAX);
  return SplitSeconds(static_cast<int32_t>(total));
}

// The time at the left edge of the graphs, kept across a recompute.
int32_t LeftEdgeTime(const MainModel& model) {
  const int32_t last = model.result.resultLength - 1;
  if (last < 0) return 0;
  return model.result.resultTime[static_cast<size_t>(std::clamp(model.view.viewStart, 0, last))];
}

// Puts the first position at or after `time` at the left edge, `width` positions wide.
void KeepLeftEdgeTime(MainModel& model, int32_t time, int32_t width) {
  const int32_t length = model.result.resultLength;
  const auto& resultTime = model.result.resultTime;
  const auto found = std::find_if(resultTime.begin(), resultTime.begin() + std::max(length, 0),
                                  [time](int32_t t) { return t >= time; });
  if (found == resultTime.begin() + std::max(length, 0)) return;
  const auto p = static_cast<int32_t>(found - resultTime.begin());
  model.view.viewStart = std::max(std::min(p, length - width - 1), 0);
  model.view.viewEnd = std::min(model.view.viewStart + width, length - 1);
}

int32_t PlotWidthOf(const MainModel& model) {
  return model.geometry.graphWidth - 20;
}

void ResetView(MainModel& model) {
  model.view.viewStart = 0;
  model.view.viewEnd = std::min(PlotWidthOf(model), model.result.resultLength - 1);
}

void SelectInList(MainModel& model, int32_t d) {
  model.window.listSelection = d;
  model.store.selectedIndex = d;
}

// After a file added datasets [firstSlot, datasetCount): the last one is selected and shown.
void ShowAddedDatasets(WindowContext& context, int32_t firstSlot, int32_t leftEdgeTime) {
  MainModel& model = context.model;
  const int32_t last = model.store.datasetCount - 1;
  ShowTaskStartOf(model, last);
  SelectInList(model, last);
  Recompute(model, last, true);
  ShowLevelTexts(model.store, last, model.window.levels);
  UpdateLevelRowVisibility(model.store.deviceKind, model.result, model.window.levels);
  context.prompts.PumpOnce();
  if (firstSlot == 0) {
    ResetView(model);
  } else {
    KeepLeftEdgeTime(model, leftEdgeTime,
                     std::max(model.view.viewEnd - model.view.viewStart, PlotWidthOf(model)));
  }
  context.redraw(last);
}

// Formats list line and entry text of dataset d anew with its task start.
void RelistDataset(DatasetStore& store, int32_t d) {
  auto& tables = store.tables;
  const auto at = static_cast<size_t>(d);
  tables.entryText[at] = EntryText(tables.displayName[at], store.slots[at].taskStartTime);
  tables.listLines[at] = ListLine(d + 1, tables.entryText[at]);
}

bool AskChangeTaskStart(Prompts& prompts) {
  return prompts.ShowMessage(kChangeTaskStartQuestion, u"", MessageButtons::OkCancel) ==
         MessageResult::Ok;
}

bool MoveTaskStart(WindowContext& context, int32_t d, HourMinuteSecond time) {
  MainModel& model = context.model;
  if (!ChangeTaskStart(model.store, model.result, d, time, HalfWidth(model.window),
                       model.geometry.graphWidth, model.view, context.prompts)) {
    ShowTaskStartOf(model, d);
    return false;
  }
  RelistDataset(model.store, d);
  return true;
}

void ClearSeries(Dataset& slot) {
  std::fill(slot.time.begin(), slot.time.end(), 0);
  for (auto& series : slot.curve) std::fill(series.begin(), series.end(), 0.0f);
  for (auto& series : slot.comparisonCurve) std::fill(series.begin(), series.end(), 0.0f);
  slot.levelOffset.fill(0.0f);
}

// The last dataset goes: its slot is cleared for the next read.
void ClearLastSlot(Dataset& slot) {
  ClearSeries(slot);
  PrepareSlot(slot);
  slot.subjectName.clear();
  slot.startDateTime.clear();
  slot.intervalMs = 0;
  slot.sampleCount = 0;
  slot.taskStartTime = 0;
}

void RecountCurves(MainModel& model) {
  auto& counts = model.result.curveDatasetCount;
  counts.fill(0);
  for (int32_t d = 0; d < model.store.datasetCount; ++d) {
    for (int k = 0; k < kCurveCount; ++k)
      counts[k] += model.store.slots[static_cast<size_t>(d)].curvePresent[k];
  }
}

void EmptyWindow(WindowContext& context) {
  MainModel& model = context.model;
  model.view.curveVisible = InitialCurveVisible();
  model.store.derivativeData = 0;
  model.view.verticalOffset = 0;
  model.view.viewStart = 0;
  model.view.viewEnd = PlotWidthOf(model);
  model.window.listSelection = -1;
  model.window.taskStartEdits = {};
  model.window.levels.text = {};
  context.redraw(-1);
}

void EraseEntry(std::vector<std::u16string>& table, int32_t at) {
  table.erase(table.begin() + at);
}

// Moves datasets sel+1 .. c-1 one slot down; the removed one ends in the vacated last slot.
void CloseGap(MainModel& model, int32_t sel) {
  DatasetStore& store = model.store;
  const int32_t c = store.datasetCount;
  for (int32_t j = sel; j < c - 1; ++j) std::swap(store.slots[j], store.slots[j + 1]);
  Dataset& vacated = store.slots[static_cast<size_t>(c - 1)];
  ClearSeries(vacated);
  vacated.taskEndIndex = 0;
  auto& tables = store.tables;
  EraseEntry(tables.entryText, sel);
  EraseEntry(tables.displayName, sel);
  EraseEntry(tables.sourcePath, sel);
  tables.listLines.clear();
  for (size_t i = 0; i < tables.entryText.size(); ++i) {
    tables.listLines.push_back(ListLine(static_cast<int>(i) + 1, tables.entryText[i]));
  }
}

// After a removal: recompute for `selected`, keep the left edge, show `shown`'s task start.
void ShowAfterRemoval(WindowContext& context, int32_t selected, int32_t shown, int32_t edgeTime) {
  MainModel& model = context.model;
  Recompute(model, selected, true);
  KeepLeftEdgeTime(model, edgeTime, PlotWidthOf(model));
  // The level edits follow the selection, so they never show a removed dataset's values.
  ShowLevelTexts(model.store, selected, model.window.levels);
  UpdateLevelRowVisibility(model.store.deviceKind, model.result, model.window.levels);
  context.redraw(selected);
  ShowTaskStartOf(model, shown);
}

}  // namespace

void LoadFiles(WindowContext& context) {
  context.model.window.loadEnabled = false;
  const auto paths = context.prompts.ChooseOpenFiles(u"CSVファイル(*.csv)", u"*.csv");
  if (!paths.empty()) LoadPaths(context, paths);
  context.model.window.loadEnabled = true;
}

void LoadPaths(WindowContext& context, const std::vector<std::string>& paths) {
  MainModel& model = context.model;
  ModeCombos combos{model.window.analysisMode, model.window.curveMode};
  const auto batch = CollectBatch(context.prompts, paths);
  int32_t edgeTime = LeftEdgeTime(model);
  const auto added = [&](int firstSlot) {
    model.window.analysisMode = combos.analysisMode;
    model.window.curveMode = combos.curveMode;
    ShowAddedDatasets(context, firstSlot, edgeTime);
    edgeTime = LeftEdgeTime(model);
  };
  // Larger batches show how far they are, in the window's caption.
  const auto starting = [&](size_t index, size_t total) {
    if (total < 3) return;
    model.window.loadProgress = u"読み込み中 " + NumberText(static_cast<int32_t>(index + 1)) +
                                u"/" + NumberText(static_cast<int32_t>(total));
    context.prompts.PumpOnce();
  };
  LoadBatch(context.prompts, model.store, combos, batch, added, starting);
  model.window.loadProgress.clear();
  model.window.analysisMode = combos.analysisMode;
  model.window.curveMode = combos.curveMode;
}

void RemoveSelectedDataset(WindowContext& context) {
  MainModel& model = context.model;
  DatasetStore& store = model.store;
  const int32_t c = store.datasetCount;
  const int32_t sel = model.window.listSelection;
  if (c == 0 || sel < 0 || sel >= c) return;
  const int32_t edgeTime = LeftEdgeTime(model);
  if (sel == c - 1) {
    ClearLastSlot(store.slots[static_cast<size_t>(sel)]);
    auto& tables = store.tables;
    for (auto* table :
         {&tables.listLines, &tables.entryText, &tables.displayName, &tables.sourcePath}) {
      table->pop_back();
    }
  } else {
    CloseGap(model, sel);
  }
  store.datasetCount = c - 1;
  RecountCurves(model);
  if (store.datasetCount == 0) {
    EmptyWindow(context);
  } else {
    store.selectedIndex = std::min(store.selectedIndex, c - 2);
    const int32_t shown = sel == c - 1 ? c - 2 : sel;
    model.window.listSelection = shown;
    if (sel == c - 1) store.selectedIndex = c - 2;
    ShowAfterRemoval(context, store.selectedIndex, shown, edgeTime);
  }
  context.prompts.PumpOnce();
}

void OnMovingAverageChanged(WindowContext& context, int32_t selection) {
  context.model.window.movingAverage = selection;
  Recompute(context.model, context.model.store.selectedIndex, true);
  context.redraw(context.model.store.selectedIndex);
}

void OnAnalysisModeChanged(WindowContext& context, int32_t selection) {
  context.model.window.analysisMode = selection;
  Recompute(context.model, context.model.store.selectedIndex, true);
  context.redraw(context.model.store.selectedIndex);
}

void OnZoomChanged(WindowContext& context, int32_t selection) {
  context.model.window.zoomIndex = selection;
  context.model.view.zoomFactor = ZoomFactorOf(selection);
  context.redraw(context.model.store.selectedIndex);
}

void OnCurveModeChanged(WindowContext& context, int32_t selection) {
  context.model.window.curveMode = selection;
  context.redraw(context.model.store.selectedIndex);
}

void SelectDataset(WindowContext& context, int32_t selection) {
  MainModel& model = context.model;
  DatasetStore& store = model.store;
  if (store.datasetCount == 0 || selection < 0 || selection >= store.datasetCount) return;
  const int32_t previous = store.selectedIndex;
  model.window.listSelection = selection;
  const auto typed = ReadTaskStartEdits(model.window);
  const Dataset& shown = store.slots[static_cast<size_t>(previous)];
  if (typed && *typed != CurrentTaskStart(shown) && AskChangeTaskStart(context.prompts)) {
    MoveTaskStart(context, previous, *typed);
  }
  Recompute(model, selection, false);
  ShowTaskStartOf(model, selection);
  ShowLevelTexts(store, selection, model.window.levels);
  SelectInList(model, selection);
  context.redraw(selection);
}

void HandleEnter(WindowContext& context) {
  MainModel& model = context.model;
  WindowState& window = model.window;
  if (model.store.datasetCount == 0 || window.enterBusy) return;
  window.enterBusy = true;
  const LevelEditOutcome levels = ApplyLevelEdits(model.store, window.levels, context.prompts);
  if (levels == LevelEditOutcome::Stopped) {
    window.enterBusy = false;
    return;
  }
  const int32_t s = model.store.selectedIndex;
  const HourMinuteSecond current = CurrentTaskStart(model.store.slots[static_cast<size_t>(s)]);
  auto typed = ReadTaskStartEdits(window);
  if (!typed) {
    context.prompts.ShowMessage(kNegativeNumber, msg::kProgramCaption, MessageButtons::Ok);
    ShowTaskStart(window, current);
    typed = current;
  }
  if (*typed != current) {
    if (AskChangeTaskStart(context.prompts) && MoveTaskStart(context, s, *typed)) {
      context.redraw(model.store.selectedIndex);
      ShowTaskStart(window, *typed);
    }
  } else if (levels == LevelEditOutcome::Changed) {
    Recompute(model, s, true);
    context.redraw(s);
  }
  window.enterBusy = false;
}

std::string ExportCsvCommand(WindowContext& context) {
  MainModel& model = context.model;
  return ExportCsv(context.prompts, model.store, model.result,
                   {model.window.movingAverage, model.window.analysisMode, model.window.curveMode});
}

void SaveSettingsOnce(MainModel& model) {
  SaveSettings(model.settings, CurrentSettings(model.window));
}

bool ConfirmQuit(WindowContext& context) {
  if (context.prompts.ShowMessage(kQuitQuestion, u"", MessageButtons::OkCancel) !=
      MessageResult::Ok) {
    return false;
  }
  SaveSettingsOnce(context.model);
  return true;
}

}  // namespace pallvane
