// What lies under the pointer on the graphs: the aligned position and its time as the graph's time
// axis labels it, and the values of the curves shown there; in comparison mode the curve nearest
// the pointer and its recording.
#pragma once

#include <cstdint>
#include <vector>

#include "view/graph_view.h"

namespace pallvane {

struct CurveReading {
  Curve curve = Curve::OxHb35;
  float value = 0.0f;  // as drawn: the value or the derivative
  bool gap = false;    // no measurement there
};

struct PointerReading {
  bool onData = false;               // inside a plot, at a position with data
  int32_t graph = 0;                 // 0 upper graph, 1 lower graph
  int32_t position = 0;              // aligned position
  int32_t time = 0;                  // seconds, as the graph's time axis counts them
  int32_t recording = -1;            // comparison mode, upper graph: the nearest curve's recording
  int32_t distance = 0;              // ... and how many pixels it passes from the pointer
  std::vector<CurveReading> curves;  // shown curves, oxygenated haemoglobin first, or the nearest
};

// How close the pointer must come to a comparison curve to point at it.
inline constexpr int32_t kPointingDistance = 6;

// The reading at `point` (pixels of the graph area) for the scene as drawn.
PointerReading ReadAtPointer(const GraphScene& scene, const GraphInputs& inputs, Point point);

// The recording whose comparison curve the pointer points at, or -1.
int32_t PointedRecording(const PointerReading& reading);

}  // namespace pallvane
