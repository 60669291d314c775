// The main window's behaviour as plain data: what its controls show, the view, the drag, the loaded
// recordings and the analysis. The Qt window shows this state and forwards its events to the
// handlers (handlers.h); it keeps no state of its own that the handlers do not see.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "analysis/levels.h"
#include "app/settings.h"
#include "import/load_command.h"
#include "import/recording.h"
#include "text/translation.h"
#include "view/drag.h"
#include "view/graph_view.h"
#include "view/view_state.h"

namespace pallvane {

inline constexpr char16_t kWindowCaption[] = PALLVANE_TR("Window", "TAVIK NIRS 解析プログラム");

// Controls by id, for the few whose state the handlers change.
enum ControlId : int {
  kGraphArea = 1000,
  kExportButton = 1002,
  kDatasetList = 1003,
  kTaskStartHours = 1008,
  kTaskStartMinutes = 1009,
  kTaskStartSeconds = 1010,
  kMovingAverageCombo = 1015,
  kZoomCombo = 1018,
  kPrintButton = 1019,
  kRemoveButton = 1020,
  kAnalysisModeCombo = 1021,
  kCurveModeCombo = 1037,
  kHelpButton = 1038,
  kLoadButton = 1055,
  kSnirfButton = 1056,  // SNIRF export, beside the CSV export
};

struct WindowState {
  // Combo selections; -1 is no selection.
  int32_t movingAverage = 0;  // 1015: 0 "なし", 1..30
  int32_t zoomIndex = 1;      // 1018
  int32_t analysisMode = 0;   // 1021: ComboEntry of AnalysisMode, "加算平均" and "比較"
  int32_t curveMode = 0;      // 1037: ComboEntry of CurveMode, "標準" and "微分"
  // The one selection: the recording selected in the list 1003 (its lines are ListLineOf each
  // recording), whose graph and edits are shown; -1 when nothing is loaded.
  int32_t listSelection = -1;
  std::array<std::u16string, 3> taskStartEdits;  // 1008, 1009, 1010
  LevelEdits levels;                             // 1023, 1025..1032 and the rows' visibility
  bool loadEnabled = true;                       // 1055, off while loading
  std::u16string loadProgress;                   // "読み込み中 3/10" while a batch loads
  bool loading = false;                          // a batch is being loaded
  bool loadCommitting = false;                   // ContinueLoad is committing files
  int32_t loadFilesDone = 0;                     // the load's progress: files handled
  int32_t loadFileCount = 0;                     // ... of the batch
  std::u16string loadFileName;                   // the file being committed
  StatisticsChoices statistics;                  // the block statistics dialog's choices
  std::u16string statisticsNotesTold;            // what the user was last told of them
  bool printEnabled = true;                      // 1019, off while printing
  int32_t languageSetting = 0;                   // Settings::language, kept as read
  int32_t pointedRecording = -1;                 // comparison: the curve under the pointer's
  bool enterBusy = false;
  bool nonClientRedrawPending = false;
};

// Everything the main window owns for the whole run. Large: allocate it once (make_unique).
struct MainModel {
  LoadedSet loaded;
  AnalysisResult result;
  ViewState view;
  GraphGeometry geometry;
  DragState drag;
  RenderState render;
  WindowState window;
  SettingsSession settings;
  std::unique_ptr<LoadCommand> load;  // the batch being loaded, if any
  int32_t loadEdgeTime = 0;           // the left edge kept while the batch is committed
};

// The state at start-up for a screen of the given size, before the settings file is read.
void InitMainModel(MainModel& model, int32_t screenWidth, int32_t screenHeight);

// The settings the four combos hold, and the combos set from settings (an index a combo lacks
// becomes no selection).
Settings CurrentSettings(const WindowState& window);
void ApplySettings(const Settings& settings, MainModel& model);

// The window's caption, with the progress of a batch being loaded.
std::u16string WindowCaption(const WindowState& window);

// What the combos and the block statistics dialog choose; every reader of the choices takes them
// from here.
AnalysisChoices CurrentChoices(const WindowState& window);

// The inputs a redraw reads from the controls.
GraphInputs CurrentGraphInputs(const WindowState& window);

}  // namespace pallvane
