#include "view/polyline.h"

#include <algorithm>
#include <cstring>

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

// The derivative loop works on groups of four lanes in vector registers (GCC and Clang vector
// extensions; each lane rounds exactly as the scalar code); the rest of a block runs one by one.
constexpr int32_t kLanes = 4;
using FloatLanes = float __attribute__((vector_size(4 * kLanes)));

FloatLanes LoadLanes(const float* values) {
  FloatLanes lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

// Whether any position of [begin, end) may be a gap. In derivative form this is conservative:
// it looks at every sample between the first and the last one the derivatives subtract.
bool MayHaveGap(const SeriesSource& source, int32_t begin, int32_t end) {
  if (!source.gaps) return false;
  int32_t lo = begin, hi = end - 1;
  if (source.derivative) {
    lo = DerivativeSpanAt(begin, source.halfWidth, source.first, source.last).lo;
    hi = DerivativeSpanAt(end - 1, source.halfWidth, source.first, source.last).hi;
  }
  const float* values = source.values.data();
  return std::any_of(values + lo, values + hi + 1, [](float v) { return v <= 0.0f; });
}

// The derivative at [begin, end) into out. At the inner positions the span is the whole window,
// so one expression serves them; it gives exactly what DerivativeAt gives.
void DeriveInto(const SeriesSource& source, int32_t begin, int32_t end, float* out) {
  const int32_t n = source.halfWidth;
  const int32_t innerBegin = std::clamp(source.first + n, begin, end);
  const int32_t innerEnd = std::clamp(source.last - n, innerBegin, end);
  const float* y = source.values.data();
  const auto divisor = static_cast<float>(2 * n + 1);
  const auto inner = [&](int32_t j) { out[j - begin] = (y[j + n + 1] - y[j - n]) / divisor; };
  const auto edge = [&](int32_t j) {
    out[j - begin] = DerivativeAt(source.values, j, n, source.first, source.last);
  };
  for (int32_t j = begin; j < innerBegin; ++j) edge(j);
  int32_t j = innerBegin;
  for (; j + kLanes <= innerEnd; j += kLanes) {
    const FloatLanes derived = (LoadLanes(y + j + n + 1) - LoadLanes(y + j - n)) / divisor;
    std::memcpy(out + (j - begin), &derived, sizeof derived);
  }
  for (; j < innerEnd; ++j) inner(j);
  for (j = innerEnd; j < end; ++j) edge(j);
}

// The lowest and the highest value of a block with the first index of each, as feeding the values
// to ColumnExtremes one by one finds them, in one pass of selects rather than branches.
struct BlockExtremes {
  float low = 0.0f, high = 0.0f;
  int32_t lowAt = 0, highAt = 0;
};

BlockExtremes FindExtremes(const float* values, int32_t count) {
  BlockExtremes found{values[0], values[0], 0, 0};
  for (int32_t j = 1; j < count; ++j) {
    const float v = values[j];
    const bool lower = v<found.low, higher = v> found.high;
    found.low = lower ? v : found.low;
    found.lowAt = lower ? j : found.lowAt;
    found.high = higher ? v : found.high;
    found.highAt = higher ? j : found.highAt;
  }
  return found;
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
      const auto value = static_cast<float>(column.KeyOf(kept[i]));
      sink.buffer.push_back({column.x, map.Y(value, kept[i] == runFirst)});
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
    if (MayHaveGap(source, begin, end)) return AddColumnWithGaps(x, begin, end);
    if (runFirst < 0) runFirst = begin;
    // Derivatives are computed a block at a time into a buffer on the stack.
    constexpr int32_t kBlock = 256;
    std::array<float, kBlock> derived;
    float lastValue = 0.0f;
    for (int32_t block = begin; block < end; block += kBlock) {
      const int32_t count = std::min(kBlock, end - block);
      const float* values = source.values.data() + block;
      if (source.derivative) {
        DeriveInto(source, block, block + count, derived.data());
        values = derived.data();
      }
      const BlockExtremes found = FindExtremes(values, count);
      if (block == begin) column.Start(x, begin, values[0]);
      column.Add(block + found.lowAt, found.low);
      column.Add(block + found.highAt, found.high);
      lastValue = values[count - 1];
    }
    column.last = end - 1;
    column.lastKey = lastValue;
    columnOpen = true;
    CloseColumn();
  }

  // Every position checked on its own: a gap ends the run.
  void AddColumnWithGaps(int32_t x, int32_t begin, int32_t end) {
    for (int32_t j = begin; j < end; ++j) {
      if (IsGap(source, j)) {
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
  firstKey = lowKey = highKey = lastKey = key;
}

void ColumnExtremes::Add(int64_t index, double key) {
  last = index;
  lastKey = key;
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

PixelColumns::PixelColumns(const HorizontalScale& horizontal) : scale(horizontal) {
  for (int32_t j = scale.viewStart; j < scale.end;) {
    const int32_t x = scale.XOf(j);
    starts.push_back(j);
    xs.push_back(x);
    j = ColumnEnd(scale, j, x, scale.end);
  }
  starts.push_back(std::max(scale.viewStart, scale.end));
}

void DrawSeries(PolylineSink& sink, const PixelColumns& columns, const VerticalMap& map,
                const SeriesSource& source, int32_t from, int32_t to, PositionBand band) {
  const auto size = static_cast<int32_t>(source.values.size());
  if (source.derivative && (source.first < 0 || source.last >= size)) return;
  const int32_t runsFrom = std::max({from, 0, columns.scale.viewStart});
  from = std::max(runsFrom, band.begin);
  to = std::min({to, size, columns.scale.end, band.end});
  sink.buffer.clear();
  SeriesRun run{sink, columns.scale, map, source, -1, false, {}};
  // A band that starts inside a run: its first point is not the run's first.
  if (from > runsFrom && from < to && !(source.gaps && IsGap(source, from - 1))) {
    run.runFirst = runsFrom;
  }
  if (!sink.decimate) {
    run.AddPoints(from, to);
  } else if (from < to) {
    // The column that holds `from`, then column by column up to `to`.
    const auto lastStart = columns.starts.end() - 1;
    auto k = static_cast<size_t>(std::upper_bound(columns.starts.begin(), lastStart, from) -
                                 columns.starts.begin() - 1);
    for (int32_t j = from; j < to; ++k) {
      const int32_t end = std::min(columns.starts[k + 1], to);
      run.AddColumn(columns.xs[k], j, end);
      j = end;
    }
  }
  run.End();
}

// Band k owns the pixels from the x of its first column. A line between neighbouring columns covers
// the pixels from one left of the first column's x to the second column's x, so the band draws from
// the column before its first to the column after the first of the next band.
ColumnBands SplitColumns(const PixelColumns& columns, int32_t count, int32_t minColumns) {
  const auto total = static_cast<int32_t>(columns.xs.size());
  count = std::clamp(total / std::max(minColumns, 1), 1, std::max(count, 1));
  ColumnBands bands;
  bands.pixelBounds.push_back(INT32_MIN);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t first = static_cast<int32_t>(int64_t{total} * k / count);
    const int32_t next = static_cast<int32_t>(int64_t{total} * (k + 1) / count);
    if (k > 0) bands.pixelBounds.push_back(columns.xs[static_cast<size_t>(first)]);
    const bool last = k + 1 == count;
    bands.positions.push_back(
        {k == 0 ? INT32_MIN : columns.starts[static_cast<size_t>(first - 1)],
         last ? INT32_MAX : columns.starts[static_cast<size_t>(std::min(next + 2, total))]});
  }
  bands.pixelBounds.push_back(INT32_MAX);
  return bands;
}

}  // namespace pallvane
