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
#include "view/polyline_cache.h"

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

// Where the polylines of a series are collected.
struct PolylineSink {
  SeriesPolylines& out;
  size_t count = 0;     // points collected at the front of out.points
  size_t runStart = 0;  // the first point of the open polyline

  // Room for n more points after those collected, to be counted by the caller.
  Point* Room(size_t n) {
    std::vector<Point>& points = out.points;
    if (points.size() < count + n) points.resize(std::max(count + n, 2 * points.size()));
    return points.data() + count;
  }
};

// Ends the open polyline: kept where it holds two points or more (a single point draws nothing).
void EndPolyline(PolylineSink& sink);

// The pixel columns of a horizontal scale over [viewStart, end): the first position of each column
// and its x. They are the same for every series drawn on the scale, so a picture finds them once.
struct PixelColumns {
  HorizontalScale scale;
  std::vector<int32_t> starts;  // ascending, and one more entry: end
  std::vector<int32_t> xs;

  PixelColumns() = default;
  explicit PixelColumns(const HorizontalScale& horizontal);
};

// The polylines of the series over positions [from, to) at x = XOf(position), broken at every
// gap and thinned column by column; replaces what `out` held. Positions outside the stored series
// or the scale's window are not drawn. The column extremes are found on the values (the vertical
// mapping keeps their order), so only the kept points are mapped. With `keepColumns` the column
// values stay in `out` for MapColumns.
void FindPolylines(const PixelColumns& columns, const VerticalMap& map, const SeriesSource& source,
                   int32_t from, int32_t to, SeriesPolylines& out, bool keepColumns);

// The polylines of the column values `polylines` keeps, mapped by `map`; replaces its points.
void MapColumns(const VerticalMap& map, SeriesPolylines& polylines);

// The curves of a picture as series drawn over the same pixel columns, each with its pen, in the
// order they were added. Their polylines are found once per series (in parts that may run on
// several threads) and kept in a cache, from which the next batch takes those of series it draws
// unchanged, and maps again the column values of those it draws with another vertical map.
class SeriesBatch : public CurveBatch {
 public:
  SeriesBatch(const PixelColumns& columns, PolylineCache& cache);
  ~SeriesBatch() override;
  SeriesBatch(const SeriesBatch&) = delete;
  SeriesBatch& operator=(const SeriesBatch&) = delete;

  // The series over positions [from, to), as FindPolylines draws it.
  void Add(Rgb colour, int32_t penWidth, const SeriesSource& source, const VerticalMap& map,
           int32_t from, int32_t to);

  int32_t PenWidth() const override { return penWidth_; }
  PixelSpan Columns() const override;
  int32_t PreparationParts() const override { return static_cast<int32_t>(toFind_.size()); }
  void Prepare(int32_t part) const override;
  void Draw(PolylineTarget& target, PixelSpan stretch) const override;

 private:
  struct Series {
    Rgb colour;
    int32_t penWidth = 0;
    const SeriesPolylines* polylines = nullptr;
  };
  // A series whose polylines the cache did not hold.
  struct Finding {
    SeriesSource source;
    VerticalMap map;
    int32_t from = 0;
    int32_t to = 0;
    bool remap = false;  // only the vertical map changed
    SeriesPolylines* out = nullptr;
  };

  const PixelColumns& columns_;
  PolylineCache& cache_;
  // Column values are kept only where the frame before drew on the same scale: while the window
  // moves, every frame finds its columns anew, and keeping values that are never mapped again
  // cost such a frame time.
  bool keepColumns_ = false;
  std::vector<Series> series_;
  std::vector<Finding> toFind_;
  int32_t penWidth_ = 0;
};

}  // namespace pallvane
