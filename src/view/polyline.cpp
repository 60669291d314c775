#include "view/polyline.h"

#include <algorithm>

#include "analysis/smoothing.h"

namespace pallvane {
namespace {

// Compacts one column [begin, end) of points that share x into out; returns the new out.
size_t KeepColumnExtremes(std::span<Point> points, size_t begin, size_t end, size_t out) {
  if (end - begin <= 4) {
    for (size_t i = begin; i < end; ++i) points[out++] = points[i];
    return out;
  }
  size_t lowest = begin, highest = begin;
  for (size_t i = begin + 1; i < end; ++i) {
    if (points[i].y < points[lowest].y) lowest = i;
    if (points[i].y > points[highest].y) highest = i;
  }
  const Point first = points[begin], last = points[end - 1];
  const Point low = points[lowest], high = points[highest];
  points[out++] = first;
  if (lowest != begin && lowest != end - 1 && lowest < highest) points[out++] = low;
  if (highest != begin && highest != end - 1) points[out++] = high;
  if (lowest != begin && lowest != end - 1 && lowest > highest) points[out++] = low;
  points[out++] = last;
  return out;
}

// The two samples DerivativeAt subtracts.
struct DerivativeSpan {
  int32_t lo = 0;
  int32_t hi = 0;
};

DerivativeSpan DerivativeSpanAt(int32_t j, int32_t halfWidth, int32_t first, int32_t last) {
  return {std::max(j - halfWidth, first), std::min(j + halfWidth + 1, last)};
}

bool IsGap(const SeriesSource& source, int32_t j) {
  if (!source.derivative) return source.values[j] <= 0.0f;
  const DerivativeSpan span = DerivativeSpanAt(j, source.halfWidth, source.first, source.last);
  return source.values[span.lo] <= 0.0f || source.values[span.hi] <= 0.0f;
}

float ValueAt(const SeriesSource& source, int32_t j) {
  if (!source.derivative) return source.values[j];
  return DerivativeAt(source.values, j, source.halfWidth, source.first, source.last);
}

}  // namespace

size_t DecimatePolyline(std::span<Point> points) {
  size_t out = 0, begin = 0;
  while (begin < points.size()) {
    size_t end = begin + 1;
    while (end < points.size() && points[end].x == points[begin].x) ++end;
    out = KeepColumnExtremes(points, begin, end, out);
    begin = end;
  }
  return out;
}

void FlushPolyline(PolylineSink& sink) {
  if (sink.decimate) sink.buffer.resize(DecimatePolyline(sink.buffer));
  if (sink.buffer.size() >= 2) sink.canvas.Polyline(sink.buffer);
  sink.buffer.clear();
}

void DrawSeries(PolylineSink& sink, const HorizontalScale& scale, const VerticalMap& map,
                const SeriesSource& source, int32_t from, int32_t to) {
  const auto size = static_cast<int32_t>(source.values.size());
  if (source.derivative && (source.first < 0 || source.last >= size)) return;
  from = std::max(from, 0);
  to = std::min(to, size);
  sink.buffer.clear();
  for (int32_t j = from; j < to; ++j) {
    if (source.gaps && IsGap(source, j)) {
      FlushPolyline(sink);
      continue;
    }
    sink.buffer.push_back({scale.XOf(j), map.Y(ValueAt(source, j), sink.buffer.empty())});
  }
  FlushPolyline(sink);
}

}  // namespace pallvane
