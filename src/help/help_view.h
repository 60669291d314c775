// Scroll state of the help window: client size, offsets and scroll bar ranges as plain data.
#pragma once

namespace pallvane {

// A scroll bar as the help window sets it: positions 0 .. maximum with a page of `page`.
struct HelpScrollRange {
  int maximum = 0;
  int page = 0;
};

struct HelpView {
  int clientWidth = 0;  // also the width the line length is taken from
  int clientHeight = 0;
  int documentHeight = 0;  // HelpDocumentHeight(clientWidth)
  int scrollX = 0;         // offsets of the canvas against the client area
  int scrollY = 0;
  HelpScrollRange vertical;
  HelpScrollRange horizontal;
};

enum class HelpScroll { LineBack, LineForward, PageBack, PageForward, ThumbRelease, Other };

// The help window's state when it is created for a screen.
HelpView CreateHelpView(int screenWidth, int screenHeight);
// A new client size: ranges follow the size and the offsets keep their place in proportion.
void ResizeHelpView(HelpView& view, int clientWidth, int clientHeight);
// Showing the window starts at the document's top-left corner.
void ResetHelpScroll(HelpView& view);

// Largest vertical offset: the document height less the client height, never negative.
int HelpVerticalLimit(const HelpView& view);
// Largest horizontal offset: 880 less the client width, 0 from 880 pixels on.
int HelpHorizontalLimit(const HelpView& view);

// A scroll bar action; `thumb` is the thumb's position for ThumbRelease.
void ScrollHelpVertical(HelpView& view, HelpScroll action, int thumb);
void ScrollHelpHorizontal(HelpView& view, HelpScroll action, int thumb);
// A mouse wheel turn in 1/120 notches, positive away from the user; 30 pixels per notch.
void WheelHelpView(HelpView& view, int delta);

}  // namespace pallvane
