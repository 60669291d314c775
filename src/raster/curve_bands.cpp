/*
 * Strokes a batch of curves in two jobs on the worker pool: first its preparation, while the
 * calling thread draws what lies beneath, then one part per band of columns. Each band has its own
 * target holding colour and stroker, so the threads share only the pixel buffer and the batch.
 */
#include "raster/curve_bands.h"

#include <algorithm>

namespace pallvane {
namespace {

// One band, painted by its own stroker, which keeps what it painted while the band is drawn. The
// band's columns [left, end) of the drawing begin at the device pixels of left and end.
class StrokerBand : public PolylineTarget {
 public:
  // Neighbouring bands convert their common bound with the same ratio, so one ends on the device
  // pixel where the next begins.
  StrokerBand(const PixelBuffer& pixels, double ratio, int32_t left, int32_t end)
      : pen_(ratio), stroker_(pixels, pen_.DevicePixel(left), pen_.DevicePixel(end)) {}
  // The width is ignored.
  void SetPen(Rgb colour, int32_t) override { colour_ = PixelOf(colour); }
  void Polyline(std::span<const Point> points) override { pen_.Stroke(stroker_, points, colour_); }

 private:
  ScaledStroke pen_;
  PixelStroker stroker_;
  uint32_t colour_ = 0;
};

}  // namespace

uint32_t PixelOf(Rgb colour) {
  return 0xff000000u | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

std::vector<int32_t> BandBounds(PixelSpan span, int32_t count, int32_t minColumns) {
  const int64_t width = std::max<int64_t>(int64_t{span.end} - span.left, 0);
  // For columns 0 to 1000, count 4 and minColumns 128, 1000 / 128 = 7 is capped at 4, and the
  // inner bounds are 250, 500 and 750. An empty span still yields one band.
  count = static_cast<int32_t>(
      std::clamp<int64_t>(width / std::max(minColumns, 1), 1, std::max(count, 1)));
  std::vector<int32_t> bounds{INT32_MIN};
  for (int32_t k = 1; k < count; ++k) {
    bounds.push_back(static_cast<int32_t>(span.left + width * k / count));
  }
  bounds.push_back(INT32_MAX);
  return bounds;
}

void StrokeInBands(const PixelBuffer& pixels, double ratio, const CurveBatch& batch,
                   std::span<const int32_t> bounds, WorkerPool& pool,
                   const Canvas::Beneath& beneath) {
  // This job ends before the next starts, so no band strokes over an unfinished background or
  // reads an unprepared batch.
  pool.Run(
      batch.PreparationParts(), [&batch](int32_t part) { batch.Prepare(part); }, beneath);
  const auto bands = static_cast<int32_t>(bounds.size()) - 1;
  pool.Run(bands, [&](int32_t k) {
    const auto band = static_cast<size_t>(k);
    StrokerBand target(pixels, ratio, bounds[band], bounds[band + 1]);
    batch.Draw(target, {bounds[band], bounds[band + 1]});
  });
}

void StrokeInBands(const PixelBuffer& pixels, double ratio, const CurveBatch& batch,
                   WorkerPool& pool, const Canvas::Beneath& beneath) {
  const std::vector<int32_t> bounds =
      BandBounds(batch.Columns(), pool.Parallelism(), kMinBandColumns);
  StrokeInBands(pixels, ratio, batch, bounds, pool, beneath);
}

}  // namespace pallvane
