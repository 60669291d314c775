/*
 * Carries values between the stored settings, the window's plain state and the inputs of analysis
 * and redraw. InitMainModel puts fresh state in place and ApplySettings then writes over it; in
 * the reverse order the settings would be lost. CurrentGraphInputs takes its choices through
 * CurrentChoices.
 */
#include "app/window_state.h"

#include <algorithm>

#include "analysis/smoothing.h"
#include "view/view_state.h"

namespace pallvane {

namespace {

constexpr int32_t kMovingAverageEntries = kMaxHalfWidth + 1;  // "なし", " 1" .. " 30"
constexpr int32_t kModeEntries = 2;

}  // namespace

void InitMainModel(MainModel& model, int32_t screenWidth, int32_t screenHeight) {
  model.geometry = MakeGraphGeometry(screenWidth, screenHeight);
  model.view = ViewState{};
  model.view.curveVisible = InitialCurveVisible();
  model.view.viewEnd = model.geometry.graphWidth - 20;
  model.window = WindowState{};
  // Runs after the WindowState reset, which would wipe the row visibility set here.
  UpdateLevelRowVisibility(model.loaded.deviceKind, model.result, model.window.levels);
}

Settings CurrentSettings(const WindowState& window) {
  // Filled by position, so the order must match the fields of Settings; two swapped int32_t values
  // would still compile.
  return {window.movingAverage, window.zoomIndex, window.analysisMode, window.curveMode,
          window.statistics, window.languageSetting};
}

void ApplySettings(const Settings& settings, MainModel& model) {
  WindowState& window = model.window;
  // With 31 entries, a stored 30 stays 30 and a stored 31 becomes -1.
  window.movingAverage = ComboSelection(settings.movingAverageHalfWidth, kMovingAverageEntries);
  window.zoomIndex = ComboSelection(settings.zoomIndex, kZoomEntryCount);
  window.analysisMode = ComboSelection(settings.analysisMode, kModeEntries);
  window.curveMode = ComboSelection(settings.curveMode, kModeEntries);
  window.statistics = settings.statistics;
  window.languageSetting = settings.language;
  // Derived from the checked selection, not the stored index, so zoom and combo box agree.
  model.view.zoomFactor = ZoomFactorOf(window.zoomIndex);
}

std::u16string WindowCaption(const WindowState& window) {
  const std::u16string_view caption = Tr(kWindowCaption);
  if (window.loadProgress.empty()) return std::u16string(caption);
  return std::u16string(caption) + u"  " + window.loadProgress;
}

AnalysisChoices CurrentChoices(const WindowState& window) {
  AnalysisChoices choices =
      ChoicesFromCombos(window.movingAverage, window.analysisMode, window.curveMode);
  choices.statistics = window.statistics;
  return choices;
}

GraphInputs CurrentGraphInputs(const WindowState& window) {
  GraphInputs inputs;
  inputs.choices = CurrentChoices(window);
  inputs.listSelection = window.listSelection;
  inputs.highlighted = window.pointedRecording;
  return inputs;
}

}  // namespace pallvane
