// Curves as polylines: one polyline per unbroken run of positions, thinned to what the pixel
// columns can show.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/series_read.h"
#include "platform/canvas.h"
#include "view/graph_scales.h"

namespace pallvane {

// The thinning rule for one pixel column of a polyline: of the consecutive points that share an
// x, only the first, the lowest, the highest and the last are kept, in that order, and the lowest
// and the highest only where their y differs from the first's and the last's. The vertical strokes
// inside a column then still cover exactly the span from the lowest to the highest point whatever
// their order, and the strokes between columns are unchanged, so the picture stays the same.
struct ColumnExtremes {
  int32_t x = 0;
  bool single = true;  // one point so far
  double first = 0.0, low = 0.0, high = 0.0, last = 0.0;

  void Start(int32_t columnX, double key);
  // A NaN never becomes the lowest or the highest unless it came first.
  void Add(double key);
};

// The y of a column's first, lowest, highest and last point.
using ColumnYs = std::array<int32_t, 4>;

// Writes the kept points of a column to out[0, 4); returns how many are kept. Without branches,
// as which points a column keeps depends on the data; inline, as every column of a picture calls
// it.
inline int KeptPoints(int32_t x, const ColumnYs& y, bool single, Point* out) {
  const auto [first, low, high, last] = y;
  int count = 0;
  out[count++] = {x, first};
  out[count] = {x, low};
  count += static_cast<int>(low != first && low != last);
  out[count] = {x, high};
  count += static_cast<int>(high != first && high != last);
  out[count] = {x, last};
  count += static_cast<int>(!single);
  return count;
}

// Whether the column work leaves out the SSE2 instructions, as it does where they are missing: the
// tests turn this on to check that path on every machine. Set while nothing is drawn.
void UseScalarColumnWork(bool scalar);

// Thins the points column by column in place; returns the number kept.
size_t DecimatePolyline(std::span<Point> points);

// Where polylines are collected and drawn.
struct PolylineSink {
  PolylineTarget& canvas;
  std::vector<Point>& buffer;  // reused by every polyline of a picture; holds the points collected
  bool decimate = true;
  size_t count = 0;  // points collected at the front of the buffer

  // Room for n more points after those collected, to be counted by the caller.
  Point* Room(size_t n) {
    if (buffer.size() < count + n) buffer.resize(std::max(count + n, 2 * buffer.size()));
    return buffer.data() + count;
  }
};

// Draws the collected points as one polyline and empties the buffer.
void FlushPolyline(PolylineSink& sink);

// The pixel columns of a horizontal scale over [viewStart, end): the first position of each column
// and its x. They are the same for every series drawn on the scale, so a picture finds them once.
struct PixelColumns {
  HorizontalScale scale;
  std::vector<int32_t> starts;  // ascending, and one more entry: end
  std::vector<int32_t> xs;

  PixelColumns() = default;
  explicit PixelColumns(const HorizontalScale& horizontal);
};

// Draws the series over positions [from, to) at x = XOf(position), breaking the polyline at every
// gap. Positions outside the stored series or the scale's window are not drawn. With thinning, the
// column extremes are found on the values (the vertical mapping keeps their order), so only the
// kept points are mapped.
void DrawSeries(PolylineSink& sink, const PixelColumns& columns, const VerticalMap& map,
                const SeriesSource& source, int32_t from, int32_t to);

// The curves of a picture as series drawn over the same pixel columns, each with its pen, in the
// order they were added.
class SeriesBatch : public CurveBatch {
 public:
  explicit SeriesBatch(const PixelColumns& columns) : columns_(columns) {}

  // The series over positions [from, to), as DrawSeries draws it.
  void Add(Rgb colour, int32_t penWidth, const SeriesSource& source, const VerticalMap& map,
           int32_t from, int32_t to);

  int32_t PenWidth() const override { return penWidth_; }
  PixelSpan Columns() const override;
  void Draw(PolylineTarget& target, PixelSpan stretch, std::vector<Point>& room) const override;

 private:
  struct Series {
    Rgb colour;
    int32_t penWidth = 0;
    SeriesSource source;
    VerticalMap map;
    int32_t from = 0;
    int32_t to = 0;
  };

  const PixelColumns& columns_;
  std::vector<Series> series_;
  int32_t penWidth_ = 0;
};

}  // namespace pallvane
