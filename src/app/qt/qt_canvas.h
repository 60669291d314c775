// The canvas of the screen and the printer: QPainter on a paint device (the off-screen QImage of
// the graph area, or a printer page), without antialiasing.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/canvas.h"

namespace pallvane {

// Polylines of the 2-pixel curve pens written straight into the pixels of a 32-bit image, the
// pixels QPainter's raster engine sets without antialiasing (round caps and joins) but without its
// outline fill, which is slow for thinned curves: the pixels whose centres lie inside the union of
// the segments' outlines (rectangles of width 2 whose corners are rounded to 1/64 pixel, as the
// raster engine stores them) and the 2 x 2 pixels around each vertex (the round caps and joins).
class PixelStroker {
 public:
  static constexpr int32_t kStepReach = 2;

  // Rows [row, row + rows) with the columns [left, right], relative to the segment's first point.
  struct RowRun {
    int32_t row = 0, rows = 0, left = 0, right = -1;
  };

  // Paints only the pixel columns [clipLeft, clipEnd) of the image.
  PixelStroker(uchar* bits, qsizetype bytesPerLine, int width, int height, int32_t clipLeft = 0,
               int32_t clipEnd = INT32_MAX);
  void Stroke(std::span<const Point> points, QRgb colour);
  // Something else has painted the image: no pixel is known to hold the pen's colour any more.
  void Forget() { stale_ = true; }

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
    const PaintedRun& run = painted_[static_cast<size_t>(x)];
    return (run.top <= top) & (run.bottom >= bottom);
  }
  void WideOblique(Point a, Point b);
  void PaintRuns(Point a, std::span<const RowRun> runs);

  // The row runs of an oblique segment depend only on b - a, so those of the short steps between
  // neighbouring thinned columns are worked out once per (dx, dy) and kept.
  std::span<const RowRun> StepRuns(int32_t dx, int32_t dy);

  uchar* bits_;
  qsizetype bytesPerLine_;
  int width_;
  int height_;
  int32_t clipLeft_;
  int32_t clipRight_;  // inclusive
  QRgb colour_ = 0;
  bool stale_ = false;               // painted_ is to be emptied before the next stroke
  std::vector<PaintedRun> painted_;  // by column
  // The runs of each step in stepRuns_, by (dx, dy) with |dx| <= kStepReach and |dy| <= height;
  // begin is -1 until the step is first drawn.
  struct StepEntry {
    int32_t begin = -1;
    int32_t count = 0;
  };
  std::vector<StepEntry> steps_;
  std::vector<RowRun> stepRuns_;
};

class QtCanvas : public Canvas {
 public:
  // Paints on `device` from construction to destruction. `present` is called when the picture is
  // complete (the window then shows the image in one step). `fonts` gives the font roles their
  // sizes on this device.
  explicit QtCanvas(QPaintDevice& device, std::function<void()> present = {},
                    const FontTable& fonts = kScreenFonts);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Rgb colour) override;
  void SetPen(Rgb colour, int32_t width) override;
  void SetFont(FontRole role) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Polyline(std::span<const Point> points) override;
  void DrawText(int32_t x, int32_t y, std::u16string_view text, Rgb colour) override;
  void Present() override;
  // On 32-bit images, for the 2-pixel pens: each band paints through its own stroker.
  std::vector<std::unique_ptr<PolylineTarget>> Bands(std::span<const int32_t> bounds,
                                                     int32_t penWidth) override;

  // The graph surface as a new memory bitmap starts: black. The redraw fills all but its outermost
  // pixel ring, which stays black around the graph area.
  static QImage MakeGraphSurface(int width, int height);

  // "MS Gothic" of the given pixel size, drawn by IPAGothic where MS Gothic is not installed.
  static QFont GraphFont(FontRole role);
  static QFont GraphFont(FontSpec spec);

 private:
  void ForgetStrokes();  // after QPainter has drawn

  QPainter painter_;
  std::array<QFont, 3> fonts_;  // by FontRole
  std::function<void()> present_;
  QPoint current_;
  std::vector<QPoint> points_;           // reused by every polyline
  QImage* image_ = nullptr;              // when painting a 32-bit image
  std::optional<PixelStroker> stroker_;  // on image_
  QRgb penColour_ = 0;
  int32_t penWidth_ = 1;
};

}  // namespace pallvane
