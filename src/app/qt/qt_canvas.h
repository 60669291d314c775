// The canvas of the screen and the printer: QPainter on a paint device (the off-screen QImage of
// the graph area, or a printer page), without antialiasing. On an image of a device pixel ratio
// other than 1 (a high-DPI screen) the painter draws every length, pen and font that many device
// pixels large, so the picture keeps its layout in the pixels of the graphs and is drawn sharp.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "raster/pixel_stroker.h"
#include "raster/scaled_stroke.h"

namespace pallvane {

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
  // On 32-bit images, for the 2-pixel pens: in bands on the drawing pool's threads, each band
  // through a stroker of its own.
  void DrawCurves(const CurveBatch& batch, const Beneath& beneath) override;

  // The graph surface as a new memory bitmap starts: black. The redraw fills all but its outermost
  // pixel ring, which stays black around the graph area. At a device pixel ratio other than 1 the
  // image has that many device pixels per pixel of the graphs (rounded up) and carries the ratio.
  static QImage MakeGraphSurface(int width, int height, double ratio = 1.0);

  // "MS Gothic" of the given pixel size, drawn by IPAGothic where MS Gothic is not installed.
  static QFont GraphFont(FontRole role);
  static QFont GraphFont(FontSpec spec);

 private:
  QPainter painter_;
  std::array<QFont, 3> fonts_;  // by FontRole
  std::function<void()> present_;
  QPoint current_;
  // A line's middle at a device pixel ratio other than 1: a line of an odd width covers the
  // pixels right of and below its points, as the painter draws it at a ratio of 1.
  QPointF Middle(QPoint point) const;

  std::vector<QPoint> points_;    // reused by every polyline
  std::vector<QPointF> middles_;  // and at other ratios
  double ratio_ = 1.0;            // device pixels per pixel of the drawing
  ScaledStroke curvePen_;         // the 2-pixel pens on image_
  QImage* image_ = nullptr;       // when painting a 32-bit image
  PixelBuffer pixels_;            // of image_
  QRgb penColour_ = 0;
  int32_t penWidth_ = 1;
};

}  // namespace pallvane
