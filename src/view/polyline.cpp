#include "view/polyline.h"

#include <algorithm>

#include "analysis/smoothing.h"

namespace pallvane {
namespace {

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

// The first j in [begin, end) with values[j] == value; begin when there is none (NaN).
int32_t FirstIndexOf(const float* values, int32_t begin, int32_t end, float value) {
  for (int32_t j = begin; j < end; ++j) {
    if (values[j] == value) return j;
  }
  return begin;
}

// One unbroken run of a series being collected into the sink.
struct SeriesRun {
  PolylineSink& sink;
  const HorizontalScale& scale;
  const VerticalMap& map;
  const SeriesSource& source;
  int32_t runFirst = -1;  // position of the run's first point; -1 while the run is empty
  bool columnOpen = false;
  ColumnExtremes column;

  void Push(int32_t j, float value) {
    sink.buffer.push_back({scale.XOf(j), map.Y(value, j == runFirst)});
  }

  void CloseColumn() {
    if (!columnOpen) return;
    std::array<int64_t, 4> kept{};
    const int count = column.Kept(kept);
    for (int i = 0; i < count; ++i) {
      const auto j = static_cast<int32_t>(kept[i]);
      sink.buffer.push_back({column.x, map.Y(ValueAt(source, j), j == runFirst)});
    }
    columnOpen = false;
  }

  // Without thinning every point is mapped and kept.
  void AddPoints(int32_t begin, int32_t end) {
    for (int32_t j = begin; j < end; ++j) {
      if (source.gaps && IsGap(source, j)) {
        End();
        continue;
      }
      if (runFirst < 0) runFirst = j;
      Push(j, ValueAt(source, j));
    }
  }

  // Positions [begin, end) all lie in pixel column x.
  void AddColumn(int32_t x, int32_t begin, int32_t end) {
    if (!source.gaps && !source.derivative) return AddPlainColumn(x, begin, end);
    for (int32_t j = begin; j < end; ++j) {
      if (source.gaps && IsGap(source, j)) {
        End();
        continue;
      }
      if (runFirst < 0) runFirst = j;
      const float value = ValueAt(source, j);
      if (columnOpen) {
        column.Add(j, value);
      } else {
        column.Start(x, j, value);
        columnOpen = true;
      }
    }
    CloseColumn();
  }

  // Stored values without gaps: the extremes by a scan without branches.
  void AddPlainColumn(int32_t x, int32_t begin, int32_t end) {
    if (runFirst < 0) runFirst = begin;
    const float* values = source.values.data();
    float low = values[begin], high = values[begin];
    for (int32_t j = begin + 1; j < end; ++j) {
      low = std::min(low, values[j]);
      high = std::max(high, values[j]);
    }
    column.Start(x, begin, values[begin]);
    column.last = end - 1;
    column.low = FirstIndexOf(values, begin, end, low);
    column.high = FirstIndexOf(values, begin, end, high);
    columnOpen = true;
    CloseColumn();
  }

  void End() {
    CloseColumn();
    FlushPolyline(sink);
    runFirst = -1;
  }
};

// The end of the pixel column that position j starts: the first later position with another x.
// Estimated from the scale, then settled by XOf itself.
int32_t ColumnEnd(const HorizontalScale& scale, int32_t j, int32_t x, int32_t to) {
  if (scale.pixelsPerPosition >= 1.0f) return j + 1;
  const double estimate = scale.viewStart + (x + 1 - scale.left) / scale.pixelsPerPosition;
  int32_t end = std::clamp(static_cast<int32_t>(estimate), j + 1, to);
  while (end > j + 1 && scale.XOf(end - 1) != x) --end;
  while (end < to && scale.XOf(end) == x) ++end;
  return end;
}

}  // namespace

void ColumnExtremes::Start(int32_t columnX, int64_t index, double key) {
  x = columnX;
  first = low = high = last = index;
  lowKey = highKey = key;
}

void ColumnExtremes::Add(int64_t index, double key) {
  last = index;
  if (key < lowKey) {
    low = index;
    lowKey = key;
  }
  if (key > highKey) {
    high = index;
    highKey = key;
  }
}

int ColumnExtremes::Kept(std::array<int64_t, 4>& kept) const {
  int count = 0;
  kept[count++] = first;
  const bool lowInside = low != first && low != last;
  const bool highInside = high != first && high != last;
  if (lowInside && highInside) {
    kept[count++] = std::min(low, high);
    kept[count++] = std::max(low, high);
  } else if (lowInside || highInside) {
    kept[count++] = lowInside ? low : high;
  }
  if (last != first) kept[count++] = last;
  return count;
}

size_t DecimatePolyline(std::span<Point> points) {
  size_t out = 0;
  size_t begin = 0;
  std::array<int64_t, 4> kept{};
  while (begin < points.size()) {
    ColumnExtremes column;
    column.Start(points[begin].x, static_cast<int64_t>(begin), points[begin].y);
    size_t end = begin + 1;
    for (; end < points.size() && points[end].x == column.x; ++end) {
      column.Add(static_cast<int64_t>(end), points[end].y);
    }
    // Every kept index is at or after out, so compacting in place reads before it writes.
    const int count = column.Kept(kept);
    for (int i = 0; i < count; ++i) points[out++] = points[static_cast<size_t>(kept[i])];
    begin = end;
  }
  return out;
}

void FlushPolyline(PolylineSink& sink) {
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
  SeriesRun run{sink, scale, map, source, -1, false, {}};
  if (!sink.decimate) {
    run.AddPoints(from, to);
  } else {
    for (int32_t j = from; j < to;) {
      const int32_t x = scale.XOf(j);
      const int32_t end = ColumnEnd(scale, j, x, to);
      run.AddColumn(x, j, end);
      j = end;
    }
  }
  run.End();
}

}  // namespace pallvane
