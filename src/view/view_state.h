// What the graphs show and where: the window of aligned positions, the vertical offset and zoom
// of the upper graph, the shown curves, and the pixel geometry of the graph area.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/task_start.h"
#include "import/recording.h"

namespace pallvane {

// viewStart and viewEnd come from ViewWindow, so the commands that move the window take the view
// state directly.
struct ViewState : ViewWindow {
  int32_t verticalOffset = 0;                       // pixels, within -2U .. 2U
  float zoomFactor = 1.0f;                          // upper graph only
  std::array<int32_t, kCurveCount> curveVisible{};  // 0/1 per curve
};

// OxHb35, OxHb and StO2 shown, the others hidden.
std::array<int32_t, kCurveCount> InitialCurveVisible();

// Made at start-up from the screen metrics; the graph area follows the window's size after that.
struct GraphGeometry {
  int32_t screenWidth = 960;  // clamped to 960 .. 2048; chooses the header's layout
  int32_t graphWidth = 930;   // W
  int32_t graphHeight = 0;    // H
  int32_t lowerHeight = 0;    // q
  int32_t upperHeight = 0;    // U = 3q
  friend bool operator==(const GraphGeometry&, const GraphGeometry&) = default;
};

inline constexpr int32_t kGraphLeft = 10;
inline constexpr int32_t kGraphTop = 10;
inline constexpr int32_t kMinScreenWidth = 960;
inline constexpr int32_t kMaxScreenWidth = 2048;

// Around the graph area of the window's body: a margin on each side and the controls below it.
inline constexpr int32_t kGraphSideMargins = 30;
inline constexpr int32_t kControlBandHeight = 240;
// Below this the lower graph would be too low to read.
inline constexpr int32_t kMinGraphHeight = 300;

// screenHeight is the full-screen client height, not clamped. The window's body starts as large
// as the clamped width and that height.
GraphGeometry MakeGraphGeometry(int32_t screenWidth, int32_t screenHeight);

// The graph area of a window body of the given size; the header keeps the layout of `geometry`'s
// screen width.
GraphGeometry WithBodySize(const GraphGeometry& geometry, int32_t bodyWidth, int32_t bodyHeight);

// The zoom of combo box 1018: entry i gives 0.5 * 2^i; no valid entry gives 1x.
float ZoomFactorOf(int32_t zoomIndex);
inline constexpr int32_t kZoomEntryCount = 13;

}  // namespace pallvane
