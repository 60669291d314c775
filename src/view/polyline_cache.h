// The polylines of the series a frame drew, kept for the next frame: a frame that draws a series
// unchanged over the same columns with the same vertical map (a change of pens, of the curves
// shown or of the recording under the pointer, or a repaint) takes them instead of reading the
// series again; with another vertical map (a zoom, a vertical drag) it maps their columns again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/series_read.h"
#include "platform/canvas.h"
#include "view/graph_scales.h"

namespace pallvane {

// The values of a pixel column's first, lowest, highest and last point.
struct ColumnValues {
  int32_t x = 0;
  bool single = true;      // one point
  bool startsRun = false;  // the first column of its run
  float first = 0.0f, low = 0.0f, high = 0.0f, last = 0.0f;
};

// The points of one series as drawn: its polylines one after another, at the front of `points`
// (which keeps its size from frame to frame, so that it is not filled again when it grows back);
// and, where kept, the column values they were mapped from, run after run.
struct SeriesPolylines {
  std::vector<Point> points;
  std::vector<uint32_t> ends;  // one past each polyline's last point; each holds two points or more
  bool columnsKept = false;    // `columns` and `runEnds` hold the values of these points
  std::vector<ColumnValues> columns;
  std::vector<uint32_t> runEnds;  // one past each run's last column
};

// What the column values of a series depend on. The values are known unchanged by the build of
// their summary, as every change of a series builds its summary again; a series without one is
// never taken from the cache.
struct ColumnKey {
  const float* values = nullptr;
  size_t positions = 0;
  uint64_t build = 0;
  bool derivative = false;
  int32_t halfWidth = 0;
  int32_t first = 0;
  int32_t last = 0;
  GapRule gaps;
  int32_t from = 0;
  int32_t to = 0;
  HorizontalScale scale;
  friend bool operator==(const ColumnKey&, const ColumnKey&) = default;
};

// What the polylines of a series depend on.
struct PolylineKey {
  ColumnKey columns;
  VerticalMap map;
  friend bool operator==(const PolylineKey&, const PolylineKey&) = default;
};

// What a frame found of a series in the cache: nothing, its column values (drawn with another
// vertical map), or its polylines.
enum class CacheHit { None, Columns, Polylines };

PolylineKey KeyOf(const SeriesSource& source, const HorizontalScale& scale, const VerticalMap& map,
                  int32_t from, int32_t to);

// Owned by whoever draws frame after frame; one frame at a time.
class PolylineCache {
 public:
  // Starts a frame: the polylines of the frame before may be taken by this one.
  void StartFrame();

  // The polylines of a series of this frame, held until the next frame ends; `hit` tells what of
  // the series' they hold already (column values only where they were kept).
  SeriesPolylines& Take(const PolylineKey& key, CacheHit& hit);

  // Whether the frame before drew a series on `scale`.
  bool DrewOn(const HorizontalScale& scale) const;

  // Ends the frame: the polylines it did not take are let go (their memory kept for the next).
  void EndFrame();

 private:
  struct Entry {
    PolylineKey key;
    std::unique_ptr<SeriesPolylines> polylines;  // none once taken or freed
  };

  // Where last_ holds the polylines of the series: drawn with the same map (looked for first, as a
  // series may be drawn with two), else with its column values kept; last_.size() where neither.
  size_t Find(const PolylineKey& key, CacheHit& hit) const;
  // Polylines whose memory a series of this frame may use.
  std::unique_ptr<SeriesPolylines> FreePolylines(const PolylineKey& key);

  std::vector<Entry> last_;     // the frame before's
  std::vector<Entry> current_;  // this frame's
  size_t next_ = 0;             // where in last_ the next key is looked for first
  size_t freeFrom_ = 0;         // last_ before this holds no polylines of another scale
  std::vector<std::unique_ptr<SeriesPolylines>> spare_;
};

}  // namespace pallvane
