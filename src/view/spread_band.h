// The spread band behind each shown mean curve, and the count of recordings under the pointer.
#pragma once

#include <cstdint>

#include "platform/canvas.h"
#include "view/graph_scales.h"
#include "view/graph_view.h"

namespace pallvane {

// How much of a curve's colour the band keeps; the rest is white.
inline constexpr int32_t kBandTintPercent = 25;

Rgb BandTint(Rgb colour);

// In mean mode with standard curves and a band chosen, fills for every shown mean curve, column
// by column of the upper graph, the span of mean ± SD (or SE) of the positions drawn in the column
// in a light tint of the curve's colour; no band where fewer than two recordings count. Draws
// nothing otherwise. Drawn before the grid and the curves, which stay on top.
void DrawSpreadBands(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs,
                     const Placement& placement = {});

// The recordings behind the mean at the position under x (pixels of the window's graphs).
struct CountReadout {
  bool shown = false;  // a band is chosen and x lies on a position of the mean
  int32_t position = 0;
  int32_t count = 0;         // the haemoglobin curves'
  int32_t superficial = -1;  // the superficial channel's; -1 when no recording has it
  int32_t stO2 = -1;         // StO2's; -1 when no recording has it
};

CountReadout CountsAt(const GraphScene& scene, const GraphInputs& inputs, int32_t x);

}  // namespace pallvane
