// The mouse and the two modifier keys on the graph area: clicking a curve mark shows or hides the
// curve; dragging moves the window of both graphs along the time axis or, in the upper graph, its
// curves up and down; with Shift held a drag stretches or shrinks the window, with Ctrl held it
// only moves the upper graph vertically. Points are pixels of the graph area.
#pragma once

#include <cstdint>
#include <optional>

#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/canvas.h"
#include "view/view_state.h"

namespace pallvane {

// A drag is cut into segments that are either horizontal or vertical; each segment is committed
// to the view state when it ends, and redraws in between show a preview (DragPreview).
struct DragState {
  int32_t dragActive = 0;     // 0/1
  int32_t dragGraph = 0;      // 0 upper graph, 1 lower graph
  int32_t dragDirection = 0;  // of the current segment: 0 horizontal, 1 vertical
  int32_t dragLastX = 0;      // the point of the previous mouse event
  int32_t dragLastY = 0;
  int32_t dragCurX = 0;  // the current point
  int32_t dragCurY = 0;
  int32_t dragAnchorX = 0;  // where the current segment began
  int32_t dragAnchorY = 0;
  int32_t rangeKeyMode = 0;     // Shift held; never together with verticalKeyMode
  int32_t verticalKeyMode = 0;  // Ctrl held
};

// What the handlers read besides the drag and the view.
struct DragInputs {
  GraphGeometry geometry;
  int32_t datasetCount = 0;
  int32_t resultLength = 0;
  // The marks as the header draws them.
  DeviceKind markKind = DeviceKind::Brain;
  bool hasStO2 = false;
  bool hasSuperficial = false;
};

DragInputs MakeDragInputs(const LoadedSet& loaded, const AnalysisResult& result,
                          const GraphGeometry& geometry);

// Starts a drag in a graph band and toggles the curve marks under the point. True when a mark
// changed, so the graphs need a redraw.
bool DragButtonDown(DragState& drag, ViewState& view, const DragInputs& inputs, Point point);

// Follows the pointer during a drag; leaving the graph area commits and ends the drag. True when a
// drag was active, so the graphs need a redraw.
bool DragMouseMove(DragState& drag, ViewState& view, const DragInputs& inputs, Point point);

// Commits and ends the drag; the release point is the last one seen by DragMouseMove. True when a
// drag was active.
bool DragButtonUp(DragState& drag, ViewState& view, const DragInputs& inputs);

enum class ModifierKey { Shift, Ctrl };

// Shift or Ctrl pressed: sets its mode while datasets are loaded and the other mode is off.
void DragKeyDown(DragState& drag, ModifierKey key, int32_t datasetCount);

// Any key released: a drag in progress commits what its key mode did so far and goes on from the
// current point; both modes end. Asks for no redraw.
void DragKeyUp(DragState& drag, ViewState& view, const DragInputs& inputs);

// Moves the window by d positions (positive: later times) inside 0 .. resultLength, keeping its
// length, or lengthening it to minimumLength when given.
void ApplyShiftRule(ViewWindow& window, int32_t d, int32_t resultLength,
                    std::optional<int32_t> minimumLength);

// Moves the window's end by d positions, never below viewStart + plotWidth (one pixel per
// position) nor beyond resultLength.
void ApplyRangeRule(ViewWindow& window, int32_t d, int32_t plotWidth, int32_t resultLength);

// The upper graph's vertical offset limited to -2U .. 2U.
int32_t ClampVerticalOffset(int32_t offset, int32_t upperHeight);

// The view a redraw shows during a drag: what releasing the button now would commit. Outside a
// drag the view itself.
ViewState DragPreview(const DragState& drag, const ViewState& view, const DragInputs& inputs);

}  // namespace pallvane
