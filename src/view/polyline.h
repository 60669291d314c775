// Curves as polylines: one polyline per unbroken run of positions, thinned to what the pixel
// columns can show.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "view/graph_scales.h"

namespace pallvane {

// Within each run of consecutive points of equal x keeps only the first, the lowest, the highest
// and the last point, in their original order, and compacts the points to the front. Returns the
// number kept. A polyline with more points than pixel columns then draws the same picture through
// at most four points per column: the vertical strokes inside a column cover exactly the span from
// the lowest to the highest point, and the strokes between columns are unchanged.
size_t DecimatePolyline(std::span<Point> points);

// Where polylines are collected and drawn.
struct PolylineSink {
  Canvas& canvas;
  std::vector<Point>& buffer;  // reused by every polyline of a picture
  bool decimate = true;
};

// Draws the collected points as one polyline and empties the buffer.
void FlushPolyline(PolylineSink& sink);

// The values of one curve series at aligned positions, in standard form or as the derivative
// over [first, last].
struct SeriesSource {
  std::span<const float> values;
  bool derivative = false;
  int32_t halfWidth = 0;
  int32_t first = 0;
  int32_t last = 0;
  bool gaps = false;  // values <= 0 mean no measurement
};

// Draws the series over positions [from, to) at x = XOf(position), breaking the polyline at every
// gap. Positions outside the stored series are not drawn.
void DrawSeries(PolylineSink& sink, const HorizontalScale& scale, const VerticalMap& map,
                const SeriesSource& source, int32_t from, int32_t to);

}  // namespace pallvane
