// The main window's handlers: free procedures over the model that reach the user only through
// Prompts and ask for redraws through a callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/window_state.h"
#include "platform/prompts.h"

namespace pallvane {

// Redraws both graphs for the dataset `index` (RenderGraphs into the window's surface).
using Redraw = std::function<void(int32_t index)>;

struct WindowContext {
  MainModel& model;
  Prompts& prompts;
  Redraw redraw;
};

// Button 1055: the open dialog, then the batch of files.
void LoadFiles(WindowContext& context);
// The batch procedure of the load command for files already chosen.
void LoadPaths(WindowContext& context, const std::vector<std::string>& paths);

// Button 1020.
void RemoveSelectedDataset(WindowContext& context);

// Combo changes: 1015 and 1021 recompute, 1018 and 1037 only redraw.
void OnMovingAverageChanged(WindowContext& context, int32_t selection);
void OnAnalysisModeChanged(WindowContext& context, int32_t selection);
void OnZoomChanged(WindowContext& context, int32_t selection);
void OnCurveModeChanged(WindowContext& context, int32_t selection);

// List 1003 selection changed to `selection`.
void SelectDataset(WindowContext& context, int32_t selection);

// ENTER anywhere in the window (ignored while a previous ENTER is processed).
void HandleEnter(WindowContext& context);

// Button 1002; returns the path written, or "".
std::string ExportCsvCommand(WindowContext& context);

// Esc or the close request: asks "終了しますか？"; true when the program should end. Saves the
// settings at most once per run.
bool ConfirmQuit(WindowContext& context);
// The close box saves the settings before the question.
void SaveSettingsOnce(MainModel& model);

}  // namespace pallvane
