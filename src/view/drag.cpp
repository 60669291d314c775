#include "view/drag.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "view/curve_marks.h"
#include "view/graph_scales.h"

namespace pallvane {
namespace {

constexpr int32_t kMarkHitHeight = 20;  // y = 5 .. 24
// A move or segment counts as vertical when it is more than ten times as high as it is wide.
constexpr int32_t kSteepness = 10;

enum class SegmentEnd { Release, Leave };

bool Within(int32_t value, int32_t low, int32_t endExclusive) {
  return low <= value && value < endExclusive;
}

bool IsSteep(int32_t dx, int32_t dy) {
  return std::abs(dy) > kSteepness * std::abs(dx);
}

// 0 upper graph, 1 lower graph; none in the header, the gap and the bottom margin.
std::optional<int32_t> GraphBandAt(const GraphGeometry& g, int32_t y) {
  if (Within(y, kUpperTop, kUpperTop + g.upperHeight)) return 0;
  if (Within(y, LowerTop(g), LowerTop(g) + g.lowerHeight)) return 1;
  return std::nullopt;
}

bool ToggleMarksAt(ViewState& view, const DragInputs& inputs, Point point) {
  if (!Within(point.y, kMarkY, kMarkY + kMarkHitHeight)) return false;
  bool changed = false;
  for (const CurveMark& mark : MarkLayout(inputs.markKind, inputs.geometry.screenWidth,
                                          inputs.hasStO2, inputs.hasSuperficial)) {
    if (!mark.curve || !Within(point.x, mark.x, mark.x + kMarkHitWidth)) continue;
    int32_t& shown = view.curveVisible[CurveIndex(*mark.curve)];
    shown = 1 - shown;
    changed = true;
  }
  return changed;
}

void MoveVertically(ViewState& view, int32_t dy, const GraphGeometry& g) {
  view.verticalOffset = ClampVerticalOffset(view.verticalOffset + dy, g.upperHeight);
}

// A new segment begins at the previous pointer point.
void StartSegment(DragState& drag, int32_t direction) {
  drag.dragAnchorX = drag.dragLastX;
  drag.dragAnchorY = drag.dragLastY;
  drag.dragDirection = direction;
}

// The rule of the key mode that is set, applied from the anchor to the current point; false when
// neither mode is set. Ctrl moves only the upper graph.
bool CommitKeyMode(const DragState& drag, ViewState& view, const DragInputs& inputs) {
  const GraphGeometry& g = inputs.geometry;
  if (drag.rangeKeyMode != 0) {
    ApplyRangeRule(view, drag.dragAnchorX - drag.dragCurX, PlotWidth(g), inputs.resultLength);
    return true;
  }
  if (drag.verticalKeyMode != 0) {
    if (drag.dragGraph == 0) MoveVertically(view, drag.dragCurY - drag.dragAnchorY, g);
    return true;
  }
  return false;
}

// Commits the segment from the anchor to the current point. A release keeps a moved window at
// least the plot width long; leaving the graph area keeps its length.
void CommitSegment(const DragState& drag, ViewState& view, const DragInputs& inputs,
                   SegmentEnd end) {
  if (CommitKeyMode(drag, view, inputs)) return;
  const int32_t dX = drag.dragAnchorX - drag.dragCurX;
  const int32_t dY = drag.dragCurY - drag.dragAnchorY;
  if (IsSteep(dX, dY)) {
    // The lower graph has no vertical offset: a steep drag there moves the window by its small
    // horizontal part.
    if (drag.dragGraph == 0) {
      MoveVertically(view, dY, inputs.geometry);
    } else {
      ApplyShiftRule(view, dX, inputs.resultLength, std::nullopt);
    }
  } else if (end == SegmentEnd::Release) {
    ApplyShiftRule(view, dX, inputs.resultLength, PlotWidth(inputs.geometry));
  } else if (dX != 0) {
    ApplyShiftRule(view, dX, inputs.resultLength, std::nullopt);
  }
}

void EndDrag(DragState& drag) {
  drag.dragAnchorX = drag.dragCurX;
  drag.dragAnchorY = drag.dragCurY;
  drag.dragActive = 0;
  drag.dragGraph = 0;
  drag.rangeKeyMode = 0;
  drag.verticalKeyMode = 0;
}

// A move inside the graph area. Without a key mode a turn between mostly horizontal and mostly
// vertical moves commits the finished segment; a key mode applies its own rule to the whole drag,
// so it never splits it.
void FollowPointer(DragState& drag, ViewState& view, const DragInputs& inputs, Point point) {
  const int32_t dx = std::abs(drag.dragLastX - point.x);
  const int32_t dy = std::abs(drag.dragLastY - point.y);
  drag.dragCurX = point.x;
  drag.dragCurY = point.y;
  if (drag.rangeKeyMode == 0 && drag.verticalKeyMode == 0) {
    if (!IsSteep(dx, dy)) {
      if (dx > 0 && drag.dragDirection == 1) {
        MoveVertically(view, point.y - drag.dragAnchorY, inputs.geometry);
        StartSegment(drag, 0);
      }
    } else if (drag.dragDirection == 0 && drag.dragGraph == 0) {
      ApplyShiftRule(view, drag.dragAnchorX - point.x, inputs.resultLength, std::nullopt);
      StartSegment(drag, 1);
    }
  }
  drag.dragLastX = point.x;
  drag.dragLastY = point.y;
}

}  // namespace

DragInputs MakeDragInputs(const LoadedSet& loaded, const AnalysisResult& result,
                          const GraphGeometry& geometry) {
  DragInputs inputs;
  inputs.geometry = geometry;
  inputs.datasetCount = loaded.count();
  inputs.resultLength = result.resultLength;
  inputs.markKind = EffectiveKind(loaded);
  inputs.hasStO2 = HasStO2(result);
  inputs.hasSuperficial = HasSuperficial(result);
  return inputs;
}

bool DragButtonDown(DragState& drag, ViewState& view, const DragInputs& inputs, Point point) {
  if (inputs.datasetCount <= 0) return false;
  const GraphGeometry& g = inputs.geometry;
  const std::optional<int32_t> graph = GraphBandAt(g, point.y);
  if (drag.dragActive == 0 && graph && Within(point.x, kPlotLeft, PlotRight(g))) {
    drag.dragActive = 1;
    drag.dragGraph = *graph;
    drag.dragDirection = 0;
    drag.dragLastX = drag.dragCurX = drag.dragAnchorX = point.x;
    drag.dragLastY = drag.dragCurY = drag.dragAnchorY = point.y;
  }
  return ToggleMarksAt(view, inputs, point);
}

bool DragMouseMove(DragState& drag, ViewState& view, const DragInputs& inputs, Point point) {
  if (drag.dragActive == 0) return false;
  const GraphGeometry& g = inputs.geometry;
  if (Within(point.x, kPlotLeft, PlotRight(g)) && Within(point.y, 0, g.graphHeight)) {
    FollowPointer(drag, view, inputs, point);
  } else {
    CommitSegment(drag, view, inputs, SegmentEnd::Leave);
    EndDrag(drag);
  }
  return true;
}

bool DragButtonUp(DragState& drag, ViewState& view, const DragInputs& inputs) {
  if (drag.dragActive == 0) return false;
  CommitSegment(drag, view, inputs, SegmentEnd::Release);
  EndDrag(drag);
  return true;
}

void DragKeyDown(DragState& drag, ModifierKey key, int32_t datasetCount) {
  if (datasetCount <= 0) return;
  if (key == ModifierKey::Shift && drag.verticalKeyMode == 0) drag.rangeKeyMode = 1;
  if (key == ModifierKey::Ctrl && drag.rangeKeyMode == 0) drag.verticalKeyMode = 1;
}

void DragKeyUp(DragState& drag, ViewState& view, const DragInputs& inputs) {
  // Outside a drag there is nothing to commit: a Shift typed into an edit must not move the view.
  if (drag.dragActive != 0) CommitKeyMode(drag, view, inputs);
  drag.dragAnchorX = drag.dragCurX;
  drag.dragAnchorY = drag.dragCurY;
  drag.rangeKeyMode = 0;
  drag.verticalKeyMode = 0;
}

void ApplyShiftRule(ViewWindow& window, int32_t d, int32_t resultLength,
                    std::optional<int32_t> minimumLength) {
  const int32_t length = window.viewEnd - window.viewStart;
  const int32_t start = std::max(std::min(window.viewStart + d, resultLength - length - 1), 0);
  window.viewStart = start;
  window.viewEnd = std::min(start + std::max(length, minimumLength.value_or(length)), resultLength);
}

void ApplyRangeRule(ViewWindow& window, int32_t d, int32_t plotWidth, int32_t resultLength) {
  const int32_t end = std::max(window.viewEnd + d, window.viewStart + plotWidth);
  window.viewEnd = std::min(end, resultLength);
}

int32_t ClampVerticalOffset(int32_t offset, int32_t upperHeight) {
  return std::clamp(offset, -2 * upperHeight, 2 * upperHeight);
}

ViewState DragPreview(const DragState& drag, const ViewState& view, const DragInputs& inputs) {
  ViewState preview = view;
  if (drag.dragActive != 0) CommitSegment(drag, preview, inputs, SegmentEnd::Release);
  return preview;
}

}  // namespace pallvane
