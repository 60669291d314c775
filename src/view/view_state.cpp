/*
 * Supplies the starting curve flags, splits a window body into the two graph heights and turns a
 * zoom entry into a factor. MakeGraphGeometry leaves the split to WithBodySize, so both follow the
 * same proportions.
 */
#include "view/view_state.h"

#include <algorithm>
#include <cmath>

namespace pallvane {

std::array<int32_t, kCurveCount> InitialCurveVisible() {
  std::array<int32_t, kCurveCount> visible{};
  for (const Curve shown : {Curve::OxHb35, Curve::OxHb, Curve::StO2}) {
    visible[CurveIndex(shown)] = 1;
  }
  return visible;
}

GraphGeometry MakeGraphGeometry(int32_t screenWidth, int32_t screenHeight) {
  GraphGeometry g;
  g.screenWidth = std::clamp(screenWidth, kMinScreenWidth, kMaxScreenWidth);
  return WithBodySize(g, g.screenWidth, screenHeight);
}

GraphGeometry WithBodySize(const GraphGeometry& geometry, int32_t bodyWidth, int32_t bodyHeight) {
  GraphGeometry g = geometry;
  g.graphWidth = bodyWidth - kGraphSideMargins;
  g.graphHeight = bodyHeight - kControlBandHeight;
  // A bodyHeight of 930 gives a graphHeight of 690, so 150 and 450. The division may drop up to
  // three pixels, but the upper graph stays exactly three times the lower.
  g.lowerHeight = (g.graphHeight - 90) / 4;
  g.upperHeight = 3 * g.lowerHeight;
  return g;
}

float ZoomFactorOf(int32_t zoomIndex) {
  if (zoomIndex < 0 || zoomIndex >= kZoomEntryCount) return 1.0f;
  // Entry 0 gives 0.5, entry 1 gives 1 and the last, 12, gives 2048.
  return std::ldexp(0.5f, zoomIndex);
}

}  // namespace pallvane
