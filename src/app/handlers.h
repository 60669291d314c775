// The main window's handlers: free procedures over the model that reach the user only through
// Prompts and ask for redraws through a callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/window_state.h"
#include "platform/prompts.h"
#include "view/pointer_reading.h"

namespace pallvane {

// Redraws both graphs for the dataset `index` (RenderGraphs into the window's surface).
using Redraw = std::function<void(int32_t index)>;

struct WindowContext {
  MainModel& model;
  Prompts& prompts;
  Redraw redraw;
};

// Button 1055: the open dialog, then StartLoad with the files chosen.
void LoadFiles(WindowContext& context, const std::function<void()>& onRead);
// Starts loading a batch: `threads` workers read the files (none: ContinueLoad reads each file
// itself), ContinueLoad commits them. `onRead` runs on a worker thread after each file read; the
// window answers it by calling ContinueLoad. Nothing happens while another batch loads.
void StartLoad(WindowContext& context, const std::vector<std::string>& paths,
               const std::function<void()>& onRead, int threads = LoadCommand::DefaultThreads());
enum class LoadProgress {
  Committed,  // a file was handled and the next may be ready: call again
  Waiting,    // the next file is still being read
  Finished,   // no batch loads (any more)
};
// Handles the next file of the batch in order (a recompute and a redraw after each file that
// added recordings); with `wait` every file, waiting for each, to the end of the batch.
LoadProgress ContinueLoad(WindowContext& context, bool wait);
// Stops the batch at the next file; what was committed stays.
void CancelLoad(WindowContext& context);
// The whole batch procedure for files already chosen, on the calling thread.
void LoadPaths(WindowContext& context, const std::vector<std::string>& paths,
               int threads = LoadCommand::DefaultThreads());

// While a batch loads, the handlers that change the set or the analysis do nothing.
// Button 1020.
void RemoveSelectedDataset(WindowContext& context);

// Combo changes: 1015 and 1021 recompute, 1018 and 1037 only redraw.
void OnMovingAverageChanged(WindowContext& context, int32_t selection);
void OnAnalysisModeChanged(WindowContext& context, int32_t selection);
void OnZoomChanged(WindowContext& context, int32_t selection);
void OnCurveModeChanged(WindowContext& context, int32_t selection);

// The block statistics dialog confirmed `statistics`: recompute, redraw, and tell which recordings
// were left as they were.
void OnStatisticsChanged(WindowContext& context, const StatisticsChoices& statistics);

// Tells the user which recordings the baseline correction or the band-pass filter left as they
// were, unless the user was told the same already.
void TellStatisticsNotes(WindowContext& context);

// List 1003 selection changed to `selection`.
void SelectDataset(WindowContext& context, int32_t selection);

// ENTER anywhere in the window (ignored while a previous ENTER is processed).
void HandleEnter(WindowContext& context);

// The window's body took a new size: the graph area follows it, the shown window fills a wider
// plot and the upper graph's offset stays inside its new limits. True when the graph area changed;
// the window then makes a surface of the new size and redraws.
bool ResizeGraphArea(MainModel& model, int32_t bodyWidth, int32_t bodyHeight);

// Home and "show all": the graphs show the whole result.
void ShowWholeResult(WindowContext& context);

// The pointer moved over the graph area with no button held: what lies under it. A comparison
// curve it points at is highlighted (redrawn when that changes); nothing is while a drag or a
// load runs.
PointerReading PointAt(WindowContext& context, Point point);
// The pointer left the graph area: no curve stays highlighted.
void PointerLeft(WindowContext& context);
// A click on the graph area: the recording of the comparison curve pointed at is selected in the
// list, as a click in the list selects it. False when no curve is pointed at.
bool SelectPointedRecording(WindowContext& context);

// The wheel over the graph area turned by `notches` (positive: away from the user): with `zoom`
// the shown time shrinks (away) or grows around the pointer, else it scrolls (away: earlier).
void WheelOverGraph(WindowContext& context, Point point, double notches, bool zoom);

// Button 1002; returns the path written, or "".
std::string ExportCsvCommand(WindowContext& context);

// The whole analysis for the choices the window shows, as the batch tool builds it before an
// export. False, with the user told and the loaded recordings kept, when memory runs out.
bool RecomputeShownAnalysis(WindowContext& context);

// Esc or the close request: asks "終了しますか？"; true when the program should end. Saves the
// settings at most once per run.
bool ConfirmQuit(WindowContext& context);
// The close box saves the settings before the question.
void SaveSettingsOnce(MainModel& model);

}  // namespace pallvane
