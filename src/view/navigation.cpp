#include "view/navigation.h"

#include <algorithm>
#include <cmath>

#include "view/drag.h"
#include "view/graph_scales.h"

namespace pallvane {
namespace {

// The last position a window may end at, as the view is reset after a load.
int32_t LastPosition(int32_t resultLength) {
  return std::max(resultLength - 1, 0);
}

bool Changed(const ViewWindow& before, const ViewWindow& after) {
  return before.viewStart != after.viewStart || before.viewEnd != after.viewEnd;
}

}  // namespace

void FitViewToPlot(ViewWindow& window, int32_t plotWidth, int32_t resultLength) {
  if (resultLength <= 0) {
    window = {0, plotWidth};
    return;
  }
  if (window.viewEnd - window.viewStart >= plotWidth) return;
  window.viewEnd = std::min(window.viewStart + plotWidth, LastPosition(resultLength));
  window.viewStart = std::clamp(window.viewEnd - plotWidth, 0, window.viewStart);
}

void ShowAll(ViewWindow& window, int32_t plotWidth, int32_t resultLength) {
  if (resultLength <= 0) {
    window = {0, plotWidth};
    return;
  }
  window = {0, LastPosition(resultLength)};
}

bool ZoomTimeAround(ViewWindow& window, int32_t pointerX, double factor, int32_t plotWidth,
                    int32_t resultLength) {
  const int32_t last = LastPosition(resultLength);
  if (last <= 0 || plotWidth <= 0 || !(factor > 0)) return false;
  const ViewWindow before = window;
  const double x = std::clamp(pointerX, 0, plotWidth);
  // Positions per plot pixel: a window shorter than the plot is drawn at one pixel per position.
  const auto perPixel = [plotWidth](double length) { return std::max(length / plotWidth, 1.0); };
  const double length = std::max(window.viewEnd - window.viewStart, 1);
  const double anchor = window.viewStart + x * perPixel(length);
  const double shortest = std::min(plotWidth, last);
  const auto newLength = static_cast<int32_t>(
      std::clamp(std::round(length * factor), shortest, static_cast<double>(last)));
  const auto start = static_cast<int32_t>(std::lround(anchor - x * perPixel(newLength)));
  window.viewStart = std::clamp(start, 0, last - newLength);
  window.viewEnd = window.viewStart + newLength;
  return Changed(before, window);
}

bool ScrollTime(ViewWindow& window, double fraction, int32_t resultLength) {
  const ViewWindow before = window;
  const int32_t length = window.viewEnd - window.viewStart;
  const auto step = static_cast<int32_t>(std::lround(length * fraction));
  // At least one position, so that a short window moves at all.
  const int32_t d = step != 0 ? step : (fraction > 0 ? 1 : fraction < 0 ? -1 : 0);
  ApplyShiftRule(window, d, resultLength, std::nullopt);
  return Changed(before, window);
}

}  // namespace pallvane
