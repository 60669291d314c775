// The printed page: the upper graph repeated at printer resolution on one A4 landscape page, with
// the title and curve marks above it and the subject, start and file list below it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "view/graph_scales.h"
#include "view/graph_view.h"
#include "view/view_state.h"

namespace pallvane {

struct PrinterResolution {
  int32_t dotsPerInchX = 600;
  int32_t dotsPerInchY = 600;
};

// Every length of the page in printer pixels. The screen's graph surface is scaled to fit a
// 267 mm x 165 mm box.
struct PageGeometry {
  double printScale = 1.0;  // p: printer pixels per screen pixel
  int32_t pageLeft = 0;     // x0: one centimetre
  int32_t pageTop = 0;      // y0: one centimetre
  int32_t headerY = 0;      // the title and marks
  int32_t boxTop = 0;       // the graph box; its left edge is pageLeft
  int32_t boxWidth = 0;
  int32_t boxHeight = 0;
  int32_t unit = 0;     // h: the title font's height and the step of the header positions
  FontTable fonts;      // title trunc(20p); label trunc(16p) for both 16-pixel roles; normal weight
  Placement placement;  // of the upper graph in the box

  // A pen of the screen drawn again with its width multiplied by p.
  int32_t PenWidth(int32_t screenWidth) const;
  // trunc(length x p), for the page's own offsets.
  int32_t Scaled(double length) const;
};

// From the printer's resolution and the screen's graph geometry (W, H and U). The vertical
// resolution scales both directions.
PageGeometry MakePageGeometry(PrinterResolution resolution, const GraphGeometry& screen);

// The task-start line of the page is brighter than the screen's.
inline constexpr Pen kPrintTaskStartPen{{0, 224, 0}, 2};

// Draws the page. `canvas` must draw the font roles with `page.fonts`; the pens of the shared
// graph drawing are widened here. The loaded must hold at least one dataset.
void DrawPrintedPage(Canvas& canvas, const PageGeometry& page, const GraphScene& scene,
                     const GraphInputs& inputs);

}  // namespace pallvane
