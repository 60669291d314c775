// The 2-pixel curve pens on a picture of more device pixels than the drawing has pixels (a
// high-DPI screen): the points are placed on the device pixels, and the pen, 2 x ratio device
// pixels wide, is laid from 2-pixel strokes shifted across it by up to 2 device pixels each way.
// At a ratio of 1 it is the stroker's own stroke.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas.h"
#include "raster/pixel_stroker.h"

namespace pallvane {

class ScaledStroke {
 public:
  explicit ScaledStroke(double ratio);

  void Stroke(PixelStroker& stroker, std::span<const Point> points, uint32_t colour);

  // The first device pixel of pixel x of the drawing (clamped to +-2^30).
  int32_t DevicePixel(int32_t x) const;

 private:
  double ratio_;
  std::vector<int32_t> shifts_;  // across the pen, in device pixels
  std::vector<Point> placed_;    // the points on the device pixels
  std::vector<Point> shifted_;
};

}  // namespace pallvane
