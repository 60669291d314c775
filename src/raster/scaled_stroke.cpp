#include "raster/scaled_stroke.h"

#include <algorithm>
#include <cmath>

namespace pallvane {

ScaledStroke::ScaledStroke(double ratio) : ratio_(ratio) {
  const auto width = std::max<int32_t>(2, static_cast<int32_t>(std::lround(2 * ratio)));
  // A 2-pixel stroke covers 2 device pixels across in every direction but the diagonal, where it
  // covers 2 / sqrt(2) times as many as its shift of 2: the strokes overlap without a gap.
  for (int32_t shift = 0; shift < width - 2; shift += 2) shifts_.push_back(shift);
  shifts_.push_back(width - 2);
}

int32_t ScaledStroke::DevicePixel(int32_t x) const {
  constexpr double kLimit = 1 << 30;
  return static_cast<int32_t>(std::clamp(std::floor(ratio_ * x + 0.5), -kLimit, kLimit));
}

// A 2-pixel pen at point c covers the pixels c - 1 and c of the drawing; the shifted strokes at
// device point p cover p - 1 .. p + width - 2, which begins at the device pixel of c - 1.
void ScaledStroke::Stroke(PixelStroker& stroker, std::span<const Point> points, uint32_t colour) {
  if (ratio_ == 1.0) return stroker.Stroke(points, colour);
  placed_.clear();
  for (const Point& p : points)
    placed_.push_back({DevicePixel(p.x - 1) + 1, DevicePixel(p.y - 1) + 1});
  for (const int32_t dy : shifts_) {
    for (const int32_t dx : shifts_) {
      shifted_.clear();
      for (const Point& p : placed_) shifted_.push_back({p.x + dx, p.y + dy});
      stroker.Stroke(shifted_, colour);
    }
  }
}

}  // namespace pallvane
