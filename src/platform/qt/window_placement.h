// Placing a window by its frame, so that its title bar is on the screen too.
#pragma once

class QWidget;

namespace pallvane {

// Puts the top-left corner of `window`'s frame at the top-left of its screen's available area,
// from showEvent. A window manager frames a window only once it is mapped: until then the client
// area would be placed there and the title bar above the screen, so the window is moved again
// when it is first exposed.
// A resizable window whose frame would reach beyond the available area is also made smaller, so
// that its frame fits: a window manager's frame may be larger than the caption it was sized for.
enum class FrameFit { KeepSize, ShrinkToScreen };
void PlaceFrameAtScreenTopLeft(QWidget& window, FrameFit fit = FrameFit::KeepSize);

}  // namespace pallvane
