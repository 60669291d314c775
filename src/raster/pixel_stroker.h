// Polylines of the 2-pixel curve pens written straight into 32-bit pixels: the pixels a raster
// engine without antialiasing sets for round caps and joins, without its outline fill, which is
// slow for thinned curves. These are the pixels whose centres lie inside the union of the
// segments' outlines (rectangles of width 2 whose corners are rounded to 1/64 pixel, as the raster
// engine stores them) and the 2 x 2 pixels around each vertex (the round caps and joins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"

namespace pallvane {

// Pixels of 32 bits, row after row; `stride` pixels from the start of a row to the next.
struct PixelBuffer {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;
};

// Strokes a run of polylines into a buffer on which nothing else draws while the stroker lives:
// it keeps, for the pen's colour, which pixels it has painted, and skips them when later strokes
// of that colour cover them again.
class PixelStroker {
 public:
  static constexpr int32_t kStepReach = 2;

  // Rows [row, row + rows) with the columns [left, right], relative to the segment's first point.
  struct RowRun {
    int32_t row = 0, rows = 0, left = 0, right = -1;
  };

  // Paints only the pixel columns [clipLeft, clipEnd) of the buffer.
  explicit PixelStroker(const PixelBuffer& buffer, int32_t clipLeft = 0,
                        int32_t clipEnd = INT32_MAX);
  // One polyline in pixel value `colour`.
  void Stroke(std::span<const Point> points, uint32_t colour);

 private:
  // Rows of one pixel column known to hold colour_. The curves of a comparison cross the same
  // columns in the same colour over and over; a thinned column that lies within the run is not
  // painted again. An empty run lies far outside the image.
  static constexpr int32_t kNoRow = 1 << 30;
  struct PaintedRun {
    int32_t top = kNoRow;
    int32_t bottom = -kNoRow;
  };

  void Span(int32_t y, int32_t left, int32_t right);  // both inclusive, clipped to the image
  void Block(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ColumnRows(int32_t x, int32_t top, int32_t bottom);  // both inclusive, inside the image
  void Link(Point a, Point b);
  bool Holds(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  bool HeldAlready(Point from, Point to, int32_t top, int32_t bottom) const;
  // Whether column x (inside the clip) is known to hold the colour over rows [top, bottom].
  bool Covers(int32_t x, int32_t top, int32_t bottom) const {
    const PaintedRun& run = painted_[static_cast<size_t>(x - clipLeft_)];
    return (run.top <= top) & (run.bottom >= bottom);
  }
  void WideOblique(Point a, Point b);
  void PaintRuns(Point a, std::span<const RowRun> runs);

  // The row runs of an oblique segment depend only on b - a, so those of the short steps between
  // neighbouring thinned columns are worked out once per (dx, dy) and kept for the strokers of the
  // thread, frame after frame. Valid until the next call.
  std::span<const RowRun> StepRuns(int32_t dx, int32_t dy) const;

  uint32_t* pixels_;
  ptrdiff_t stride_;
  int32_t width_;
  int32_t height_;
  int32_t clipLeft_;
  int32_t clipRight_;  // inclusive
  uint32_t colour_ = 0;
  bool stale_ = false;               // painted_ is to be emptied before the next stroke
  std::vector<PaintedRun> painted_;  // by column of the clip, from clipLeft_
};

}  // namespace pallvane
