#include "help/help_view.h"

#include <algorithm>
#include <cstdint>

#include "help/help_document.h"

namespace pallvane {
namespace {

// Below this client width the canvas scrolls sideways.
constexpr int kHorizontalScrollWidth = 880;
// The vertical bar's range reaches this far past the last offset.
constexpr int kVerticalRangeExtra = 1200;
constexpr int kWheelPixelsPerNotch = 30;
constexpr int kWheelNotch = 120;

int ClampToInt(int64_t value, int low, int high) {
  return static_cast<int>(std::clamp<int64_t>(value, low, high));
}

// The offset scaled by new / old size; a previous size of 0 (a minimized window) keeps it.
int Proportional(int offset, int newSize, int oldSize) {
  if (oldSize <= 0) return offset;
  return static_cast<int>(int64_t{offset} * newSize / oldSize);
}

HelpScrollRange VerticalRange(int limit) {
  const int maximum = limit + kVerticalRangeExtra;
  return {maximum, maximum / 10};
}

// Lines move by a hundredth and pages by a tenth of the limit, never past 0 or the limit.
int Step(int offset, int limit, HelpScroll action, int thumb) {
  switch (action) {
    case HelpScroll::LineBack:
      return std::max(0, offset - limit / 100);
    case HelpScroll::LineForward:
      return std::min(limit, offset + limit / 100);
    case HelpScroll::PageBack:
      return std::max(0, offset - limit / 10);
    case HelpScroll::PageForward:
      return std::min(limit, offset + limit / 10);
    case HelpScroll::ThumbRelease:
      return std::clamp(thumb, 0, limit);
    case HelpScroll::Other:
      break;
  }
  return offset;
}

}  // namespace

HelpView CreateHelpView(int screenWidth, int screenHeight) {
  HelpView view;
  view.clientWidth = std::min(screenWidth, kHelpCanvasWidth);
  view.clientHeight = screenHeight - 50;
  view.documentHeight = HelpDocumentHeight(view.clientWidth);
  view.vertical = VerticalRange(HelpVerticalLimit(view));
  return view;
}

void ResizeHelpView(HelpView& view, int clientWidth, int clientHeight) {
  const int oldWidth = view.clientWidth;
  const int oldHeight = view.clientHeight;
  view.clientWidth = clientWidth;
  view.clientHeight = clientHeight;
  view.documentHeight = HelpDocumentHeight(clientWidth);

  const int verticalLimit = HelpVerticalLimit(view);
  view.vertical = VerticalRange(verticalLimit);
  view.scrollY = std::clamp(Proportional(view.scrollY, clientHeight, oldHeight), 0, verticalLimit);

  const int horizontalLimit = HelpHorizontalLimit(view);
  view.horizontal = {horizontalLimit, horizontalLimit / 10};
  view.scrollX = std::clamp(Proportional(view.scrollX, clientWidth, oldWidth), 0, horizontalLimit);
}

void ResetHelpScroll(HelpView& view) {
  view.scrollX = 0;
  view.scrollY = 0;
}

int HelpVerticalLimit(const HelpView& view) {
  if (view.clientHeight >= kHelpCanvasHeight) return 0;
  return std::max(0, view.documentHeight - view.clientHeight);
}

int HelpHorizontalLimit(const HelpView& view) {
  return std::max(0, kHorizontalScrollWidth - view.clientWidth);
}

void ScrollHelpVertical(HelpView& view, HelpScroll action, int thumb) {
  view.scrollY = Step(view.scrollY, HelpVerticalLimit(view), action, thumb);
}

void ScrollHelpHorizontal(HelpView& view, HelpScroll action, int thumb) {
  view.scrollX = Step(view.scrollX, HelpHorizontalLimit(view), action, thumb);
}

void WheelHelpView(HelpView& view, int delta) {
  // Turning toward the user (a negative delta) scrolls down.
  const int64_t offset = view.scrollY - int64_t{delta} * kWheelPixelsPerNotch / kWheelNotch;
  view.scrollY = ClampToInt(offset, 0, HelpVerticalLimit(view));
}

}  // namespace pallvane
