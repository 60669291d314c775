// Moving the shown window of aligned positions without a drag: fitting it to a resized plot,
// showing the whole result, zooming in time around a point and scrolling in time.
#pragma once

#include <cstdint>

#include "analysis/task_start.h"

namespace pallvane {

// After the plot changed width: a window shorter than the plot is lengthened to it (one pixel per
// position), as far as the result reaches; a longer one stays. With no result the window is the
// plot's width from 0.
void FitViewToPlot(ViewWindow& window, int32_t plotWidth, int32_t resultLength);

// The whole result: from position 0 to the last one drawn; a result shorter than the plot is
// shown at one pixel per position.
void ShowAll(ViewWindow& window, int32_t plotWidth, int32_t resultLength);

// Zooms in time by `factor` (below 1: fewer positions, above 1: more) so that the position under
// plot pixel `pointerX` (0 at the plot's left edge) stays under it. The window stays inside the
// result and never gets shorter than the plot nor longer than the result. False when nothing
// changed.
bool ZoomTimeAround(ViewWindow& window, int32_t pointerX, double factor, int32_t plotWidth,
                    int32_t resultLength);

// Scrolls by `fraction` of the window's length (positive: later), inside the result. False when
// nothing changed.
bool ScrollTime(ViewWindow& window, double fraction, int32_t resultLength);

}  // namespace pallvane
