// Values derived once per redraw and shared by the passes of both graphs.
#pragma once

#include <cstdint>
#include <vector>

#include "view/graph_view.h"
#include "view/polyline.h"

namespace pallvane {

struct GraphFrame {
  const GraphScene& scene;
  DeviceKind kind = DeviceKind::Brain;
  bool derivative = false;  // curve mode 1
  bool comparison = false;  // analysis mode 1
  int32_t halfWidth = 0;
  HorizontalScale scale;
  int32_t tickStep = 5;
  Placement placement;       // of the upper graph
  PixelColumns columns;      // of scale
  int32_t selected = -1;     // the recording drawn with the selection's pen
  int32_t highlighted = -1;  // and the one the pointer points at
};

// The curves of an instrument in drawing order (oxygenated haemoglobin last, on top), limited to
// those the loaded set has; visibility is checked by the caller.
std::vector<Curve> CurveDrawingOrder(DeviceKind kind, const AnalysisResult& result);

// The task-start line is shown when the aligned task start lies in the window.
inline bool TaskStartShown(const GraphFrame& frame) {
  return frame.scale.Shows(frame.scene.result.alignIndex);
}

// The selected dataset's own time at the aligned task start.
int32_t SelectedTaskStartTime(const AnalysisResult& result);

// The lower graph: the task end, RESET and numbered marks of dataset `index`, and the curves of
// the selected series, added to the picture's batch.
void DrawSelectedEventLines(Canvas& canvas, const GraphFrame& frame, int32_t index);
void AddSelectedCurves(SeriesBatch& batch, const GraphFrame& frame);

}  // namespace pallvane
