#include "view/polyline.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "analysis/float_lanes.h"
#include "analysis/series_summary.h"

namespace pallvane {
namespace {

bool scalarColumnWork = false;

// Widens `range` by the values v[0, count), four at a time.
[[gnu::always_inline]] inline void WidenByStretch(ValueRange& range, const float* v,
                                                  int32_t count) {
  WidenOver(
      range, count, [v](int32_t j) { return LoadLanes(v + j); }, [v](int32_t j) { return v[j]; });
}

// Widens `range` by the differences a[j] - b[j] for j in [0, count), four at a time.
[[gnu::always_inline]] inline void WidenByDifferences(ValueRange& range, const float* a,
                                                      const float* b, int32_t count) {
  WidenOver(
      range, count, [a, b](int32_t j) { return LoadLanes(a + j) - LoadLanes(b + j); },
      [a, b](int32_t j) { return a[j] - b[j]; });
}

// Widens `range` by one value, as WidenOver would (the last value of a column, read anyway, so that
// the summary's partial blocks are more often known to lie within the range).
[[gnu::always_inline]] inline void WidenByOne(ValueRange& range, float value) {
  range.low = LowerOf(value, range.low);
  range.high = HigherOf(value, range.high);
}

// Widens `range` by the series' values at [begin, end), from the blocks of its summary where a
// stretch holds whole ones.
[[gnu::always_inline]] inline void WidenByValues(ValueRange& range, const SeriesSource& source,
                                                 int32_t begin, int32_t end) {
  const float* v = source.values.data();
  const auto scan = [v](ValueRange& widened, int32_t from, int32_t to) {
    WidenByStretch(widened, v + from, to - from);
  };
  if (source.summary == nullptr || end - begin < 2 * kFinestBlock) return scan(range, begin, end);
  WidenByBlocks(range, source.summary->values, begin, end, scan);
}

// The lowest and the highest of the series' values at [begin, end), begin < end.
[[gnu::always_inline]] inline ValueRange RangeOfValues(const SeriesSource& source, int32_t begin,
                                                       int32_t end) {
  const float first = source.values[static_cast<size_t>(begin)];
  ValueRange range{first, first};
  WidenByOne(range, source.values[static_cast<size_t>(end - 1)]);
  WidenByValues(range, source, begin, end);
  return range;
}

// The first position of [from, end) whose stored value is a gap (not above the floor), or end:
// whole blocks of the summary without one are passed over.
int32_t NextGap(const SeriesSource& source, int32_t from, int32_t end) {
  const float* v = source.values.data();
  const float floor = source.gaps.floor;
  const BlockExtremes* blocks = source.summary != nullptr && !source.summary->values.empty()
                                    ? &source.summary->values[0]
                                    : nullptr;
  for (int32_t j = from; j < end;) {
    if (blocks != nullptr && j % kFinestBlock == 0 && j + kFinestBlock <= end &&
        blocks->lows[static_cast<size_t>(j / kFinestBlock)] > floor) {
      j += kFinestBlock;
      continue;
    }
    if (v[j] <= floor) return j;
    ++j;
  }
  return end;
}

// The kept points of a column, its first, lowest, highest and last value mapped as VerticalMap::Y
// maps them. With SSE2 (unless the scalar work is chosen) the four are mapped and kept in vector
// registers: clamping before the truncation gives the same integers, as the bounds are integers,
// and a NaN lands on the upper bound as there; the points are chosen as KeptPoints chooses them.
// The map's numbers are set out in lanes once per series.
struct ColumnMap {
  const VerticalMap& map;
#ifdef __SSE2__
  __m128d base = _mm_set1_pd(map.base), reference = _mm_set1_pd(map.reference);
  __m128d scale = _mm_set1_pd(map.scale), bottom = _mm_set1_pd(map.bottom);
  __m128d innerTop = _mm_set1_pd(map.innerTop);
  __m128d runTop = _mm_set_pd(map.innerTop, map.top);  // the first point of a run, then the low

  __m128i Two(__m128d values, __m128d top) const {
    const __m128d y = _mm_sub_pd(base, _mm_mul_pd(_mm_sub_pd(values, reference), scale));
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(y, top), bottom));
  }

  // The y of first, low, high and last in the four lanes.
  __m128i Ys(const ColumnValues& column) const {
    const __m128 values = _mm_setr_ps(column.first, column.low, column.high, column.last);
    const __m128i firstLow = Two(_mm_cvtps_pd(values), column.startsRun ? runTop : innerTop);
    const __m128i highLast = Two(_mm_cvtps_pd(_mm_movehl_ps(values, values)), innerTop);
    return _mm_unpacklo_epi64(firstLow, highLast);
  }
#endif

  bool scalar = scalarColumnWork;

  // Writes the kept points to out[0, 4); returns how many are kept. Inline: every column of a
  // picture passes here.
  [[gnu::always_inline]] size_t operator()(const ColumnValues& column, Point* out) const {
#ifdef __SSE2__
    if (!scalar) {
      const __m128i y = Ys(column);
      // A lane of the low or the high is left out where it equals the first's or the last's y.
      const __m128i same = _mm_or_si128(_mm_cmpeq_epi32(y, _mm_shuffle_epi32(y, 0x00)),
                                        _mm_cmpeq_epi32(y, _mm_shuffle_epi32(y, 0xff)));
      const int left = _mm_movemask_ps(_mm_castsi128_ps(same));
      const size_t keepLow = (left & 2) == 0, keepHigh = (left & 4) == 0;
      const __m128i x = _mm_set1_epi32(column.x);
      const __m128 firstLow = _mm_castsi128_ps(_mm_unpacklo_epi32(x, y));  // (x, first), (x, low)
      const __m128 highLast = _mm_castsi128_ps(_mm_unpackhi_epi32(x, y));  // (x, high), (x, last)
      auto* const slot = reinterpret_cast<__m64*>(out);
      _mm_storel_pi(slot, firstLow);
      _mm_storeh_pi(slot + 1, firstLow);
      _mm_storel_pi(slot + 1 + keepLow, highLast);
      _mm_storeh_pi(slot + 1 + keepLow + keepHigh, highLast);
      return 1 + keepLow + keepHigh + static_cast<size_t>(!column.single);
    }
#endif
    const ColumnYs y{map.Y(column.first, column.startsRun), map.Y(column.low, false),
                     map.Y(column.high, false), map.Y(column.last, false)};
    return static_cast<size_t>(KeptPoints(column.x, y, column.single, out));
  }
};

// Whether any position of [begin, end) may be a gap (a value not above the floor). In derivative
// form this is conservative: it looks at every sample between the first and the last one the
// derivatives subtract. The lowest value tells; a NaN lowest (a NaN first value) counts as a
// possible gap.
bool MayHaveGap(const SeriesSource& source, int32_t begin, int32_t end) {
  if (!source.gaps) return false;
  int32_t lo = begin, hi = end - 1;
  if (source.derivative) {
    lo = DerivativeSpanAt(begin, source.halfWidth, source.first, source.last).lo;
    hi = DerivativeSpanAt(end - 1, source.halfWidth, source.first, source.last).hi;
  }
  return !(RangeOfValues(source, lo, hi + 1).low > source.gaps.floor);
}

// One unbroken run of a series being collected into the sink.
struct SeriesRun {
  PolylineSink& sink;
  const VerticalMap& map;
  const SeriesSource& source;
  int32_t runFirst = -1;  // position of the run's first point; -1 while the run is empty
  bool columnOpen = false;
  bool columnStartsRun = false;
  bool keepColumns = false;
  ColumnExtremes column;
  ColumnMap columnMap{map};

  // Keeps the column's values, for another vertical map, and its points. Inline: every column of
  // a picture passes here.
  [[gnu::always_inline]] void Emit(const ColumnExtremes& extremes, bool startsRun) {
    const auto value = [](double key) { return static_cast<float>(key); };  // keys hold floats
    Emit({extremes.x, extremes.single, startsRun, value(extremes.first), value(extremes.low),
          value(extremes.high), value(extremes.last)},
         sink.Room(4));
  }

  // Writes the column to `out`, room for four points after those the sink holds.
  [[gnu::always_inline]] void Emit(const ColumnValues& values, Point* out) {
    if (keepColumns) sink.out.columns.push_back(values);
    sink.count += columnMap(values, out);
  }

  void CloseColumn() {
    if (columnOpen) Emit(column, columnStartsRun);
    columnOpen = false;
  }

  // The extremes of the values at [begin, end) in pixel column x.
  ColumnExtremes ExtremesOf(int32_t x, int32_t begin, int32_t end) const {
    if (!source.derivative) {
      const float* v = source.values.data();
      const ValueRange range = RangeOfValues(source, begin, end);
      return {x, end - begin == 1, v[begin], range.low, range.high, v[end - 1]};
    }
    const int32_t n = source.halfWidth;
    if (begin >= source.first + n && end <= source.last - n) {
      return InnerDerivativeExtremes(x, begin, end);
    }
    // Near the ends of the series the derivative windows are cut short: worked out one by one.
    ColumnExtremes found;
    found.Start(x, ValueAt(source, begin));
    for (int32_t j = begin + 1; j < end; ++j) found.Add(ValueAt(source, j));
    return found;
  }

  // Inside the series every derivative is (y[j + n + 1] - y[j - n]) / (2n + 1). Dividing by a
  // positive number keeps the order of the differences (rounding is monotonic), so the extremes of
  // the differences, divided, are the extremes of the derivatives: only four are divided.
  ColumnExtremes InnerDerivativeExtremes(int32_t x, int32_t begin, int32_t end) const {
    const int32_t n = source.halfWidth;
    const float* ahead = source.values.data() + begin + n + 1;
    const float* behind = source.values.data() + begin - n;
    const int32_t last = end - begin - 1;
    const float firstDifference = ahead[0] - behind[0];
    const float lastDifference = ahead[last] - behind[last];
    ValueRange range{firstDifference, firstDifference};
    WidenByOne(range, lastDifference);
    const auto scan = [ahead, behind, begin](ValueRange& widened, int32_t from, int32_t to) {
      WidenByDifferences(widened, ahead + (from - begin), behind + (from - begin), to - from);
    };
    const SeriesSummary* summary = source.summary;
    if (summary != nullptr && summary->differenceHalfWidth == n &&
        end - begin >= 2 * kFinestBlock) {
      WidenByBlocks(range, summary->differences, begin, end, scan);
    } else {
      scan(range, begin, end);
    }
    const auto divisor = static_cast<float>(2 * n + 1);
    ColumnExtremes found;
    found.x = x;
    found.single = last == 0;
    found.first = firstDifference / divisor;
    found.low = range.low / divisor;
    found.high = range.high / divisor;
    found.last = lastDifference / divisor;
    return found;
  }

  // Positions [begin, end) all lie in pixel column x.
  void AddColumn(int32_t x, int32_t begin, int32_t end) {
    if (source.derivative && MayHaveGap(source, begin, end)) {
      return AddColumnWithGaps(x, begin, end);
    }
    const ColumnExtremes found = ExtremesOf(x, begin, end);
    // A stored value not above the floor is a gap: the lowest value tells whether the column
    // holds one (a NaN lowest, from a NaN first value, is sorted out stretch by stretch).
    if (source.gaps && !source.derivative && !(found.low > source.gaps.floor)) {
      return AddStretchesBetweenGaps(x, begin, end);
    }
    if (runFirst < 0) runFirst = begin;
    Emit(found, begin == runFirst);
  }

  // The columns from k on that are narrower than two finest blocks, hold no gap and, in derivative
  // form, lie inside the series: most columns of a frame at a few positions per pixel. They need
  // none of AddColumn's cases, so each is scanned whole and its points written straight to room
  // set aside once. Stops at `to` or before the first column that needs AddColumn; returns the
  // position it stopped at, k then being that position's column.
  template <bool kDerivative>
  int32_t AddNarrowColumns(const PixelColumns& columns, size_t& k, int32_t j, int32_t to) {
    const int32_t* starts = columns.starts.data();
    const float* v = source.values.data();
    const int32_t n = source.halfWidth;
    const int32_t innerBegin = source.first + n, innerEnd = source.last - n;
    const auto divisor = static_cast<float>(2 * n + 1);
    const float* ahead = v + n + 1;  // in derivative form the values a position's difference adds
    const float* behind = v - n;     // and subtracts
    // Room for every column left; the points so far stay in front.
    Point* const points = sink.Room(4 * (columns.xs.size() - k)) - sink.count;
    for (; j < to; ++k) {
      const int32_t end = std::min(starts[k + 1], to);
      if (end - j >= 2 * kFinestBlock) break;
      ValueRange range;
      float first = 0.0f, last = 0.0f;
      if constexpr (kDerivative) {
        if (j < innerBegin || end > innerEnd || MayHaveGap(source, j, end)) break;
        const float* a = ahead + j;
        const float* b = behind + j;
        const float firstDifference = a[0] - b[0];
        range = {firstDifference, firstDifference};
        WidenByDifferences(range, a, b, end - j);
        // As InnerDerivativeExtremes: the extremes of the differences, divided.
        first = firstDifference / divisor;
        last = (a[end - j - 1] - b[end - j - 1]) / divisor;
        range = {range.low / divisor, range.high / divisor};
      } else {
        const float* p = v + j;
        range = {p[0], p[0]};
        WidenByStretch(range, p, end - j);
        if (source.gaps && !(range.low > source.gaps.floor)) break;
        first = p[0];
        last = v[end - 1];
      }
      if (runFirst < 0) runFirst = j;
      Emit({columns.xs[k], end - j == 1, j == runFirst, first, range.low, range.high, last},
           points + sink.count);
      j = end;
    }
    return j;
  }

  // Standard form: the stretches between the gaps are read as wholes, and only the positions of
  // the gaps one by one; a gap ends the run.
  void AddStretchesBetweenGaps(int32_t x, int32_t begin, int32_t end) {
    for (int32_t j = begin; j < end;) {
      if (source.values[static_cast<size_t>(j)] <= source.gaps.floor) {
        End();
        ++j;
        continue;
      }
      const int32_t stretchEnd = NextGap(source, j + 1, end);
      AddStretch(x, j, stretchEnd);
      j = stretchEnd;
    }
    CloseColumn();
  }

  // Values [begin, end) without a gap, into the open column of x or a new one; as adding them one
  // by one, as WidenOver starts every lane from the range so far.
  void AddStretch(int32_t x, int32_t begin, int32_t end) {
    if (runFirst < 0) runFirst = begin;
    const float* v = source.values.data();
    if (!columnOpen) {
      column.Start(x, v[begin]);
      columnStartsRun = begin == runFirst;
      columnOpen = true;
      if (++begin == end) return;
    }
    ValueRange range{static_cast<float>(column.low), static_cast<float>(column.high)};
    WidenByValues(range, source, begin, end);
    column.single = false;
    column.low = range.low;
    column.high = range.high;
    column.last = v[end - 1];
  }

  // Derivative form: inside the series the stretches between the gaps are read as wholes, near its
  // ends (where the windows are cut) every position on its own; a gap ends the run.
  void AddColumnWithGaps(int32_t x, int32_t begin, int32_t end) {
    const int32_t innerBegin = source.first + source.halfWidth;
    const int32_t innerEnd = source.last - source.halfWidth;
    for (int32_t j = begin; j < end;) {
      if (IsGap(source, j)) {
        End();
        ++j;
      } else if (j < innerBegin || j >= innerEnd) {
        AddDerivative(x, j++);
      } else {
        const int32_t stretchEnd = NextDerivativeGap(j + 1, std::min(end, innerEnd));
        AddDerivativeStretch(x, j, stretchEnd);
        j = stretchEnd;
      }
    }
    CloseColumn();
  }

  // The first position of [from, to), inside the series, whose derivative subtracts a gap, or to.
  int32_t NextDerivativeGap(int32_t from, int32_t to) const {
    const int32_t n = source.halfWidth;
    const int32_t behind = NextGap(source, from - n, to - n) + n;
    return NextGap(source, from + n + 1, behind + n + 1) - n - 1;
  }

  // The derivative at j, not in a gap, into the open column of x or a new one.
  void AddDerivative(int32_t x, int32_t j) {
    if (runFirst < 0) runFirst = j;
    const float value = ValueAt(source, j);
    if (columnOpen) {
      column.Add(value);
    } else {
      column.Start(x, value);
      columnStartsRun = j == runFirst;
      columnOpen = true;
    }
  }

  // Positions [begin, end) inside the series without a gap, into the open column of x or a new
  // one: as adding them one by one, from their extremes, unless the column is open and the first
  // derivative is NaN (the extremes of the stretch are NaN then, whereas one by one passes it).
  void AddDerivativeStretch(int32_t x, int32_t begin, int32_t end) {
    if (runFirst < 0) runFirst = begin;
    const ColumnExtremes found = InnerDerivativeExtremes(x, begin, end);
    if (!columnOpen) {
      column = found;
      columnStartsRun = begin == runFirst;
      columnOpen = true;
    } else if (std::isnan(found.first)) {
      for (int32_t j = begin; j < end; ++j) AddDerivative(x, j);
    } else {
      column.Add(found.low);
      column.Add(found.high);
      column.last = found.last;
    }
  }

  void End() {
    CloseColumn();
    EndPolyline(sink);
    std::vector<uint32_t>& runEnds = sink.out.runEnds;
    const auto columns = static_cast<uint32_t>(sink.out.columns.size());
    if (keepColumns && columns > (runEnds.empty() ? 0 : runEnds.back())) runEnds.push_back(columns);
    runFirst = -1;
  }
};

// Where columns span blocks of the summary, a column reads the values only near its edges, which
// lie far apart in memory: those of the column kFarColumns ahead are asked for before they are
// needed.
constexpr size_t kFarColumns = 8;

// Asks for the cache line of *p. GCC 12 drops __builtin_prefetch in this loop; the instruction
// itself stays.
inline void Prefetch(const float* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*p));
#else
  __builtin_prefetch(p);
#endif
}

// The cache line of common x86-64 and ARM processors (where lines are longer, a line is asked for
// twice, which costs little).
constexpr int32_t kCacheLineBytes = 64;

// Asks for every cache line of the series' values at [begin, end), clamped to the series.
void FetchValues(const SeriesSource& source, int32_t begin, int32_t end) {
  constexpr int32_t kValuesPerLine = kCacheLineBytes / sizeof(float);
  const auto size = static_cast<int32_t>(source.values.size());
  begin = std::max(begin, 0);
  end = std::min(end, size);
  for (int32_t at = begin; at < end; at += kValuesPerLine) Prefetch(source.values.data() + at);
  if (begin < end) Prefetch(source.values.data() + end - 1);
}

// The values a column edge at `start` reads: those of the finest block around it (the partial
// blocks of the columns on either side, and their last and first values), and in derivative form
// the half width on either side of that block, which its differences subtract.
void FetchColumnEdge(const SeriesSource& source, int32_t start) {
  const int32_t block = start - start % kFinestBlock;
  const int32_t reach = source.derivative ? source.halfWidth + 1 : 0;
  FetchValues(source, block - reach, block + kFinestBlock + reach);
}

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

void UseScalarColumnWork(bool scalar) {
  scalarColumnWork = scalar;
}

void ColumnExtremes::Start(int32_t columnX, double key) {
  x = columnX;
  single = true;
  first = low = high = last = key;
}

void ColumnExtremes::Add(double key) {
  single = false;
  last = key;
  if (key < low) low = key;
  if (key > high) high = key;
}

size_t DecimatePolyline(std::span<Point> points) {
  size_t out = 0;
  size_t begin = 0;
  while (begin < points.size()) {
    ColumnExtremes column;
    column.Start(points[begin].x, points[begin].y);
    size_t end = begin + 1;
    for (; end < points.size() && points[end].x == column.x; ++end) column.Add(points[end].y);
    const auto y = [](double key) { return static_cast<int32_t>(key); };
    std::array<Point, 4> kept;
    const int count =
        KeptPoints(column.x, {y(column.first), y(column.low), y(column.high), y(column.last)},
                   column.single, kept.data());
    // The column is read before its kept points are written, and they never reach past it.
    std::copy_n(kept.begin(), count, points.begin() + static_cast<ptrdiff_t>(out));
    out += static_cast<size_t>(count);
    begin = end;
  }
  return out;
}

void EndPolyline(PolylineSink& sink) {
  if (sink.count - sink.runStart >= 2) {
    sink.out.ends.push_back(static_cast<uint32_t>(sink.count));
    sink.runStart = sink.count;
  } else {
    sink.count = sink.runStart;
  }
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

void FindPolylines(const PixelColumns& columns, const VerticalMap& map, const SeriesSource& source,
                   int32_t from, int32_t to, SeriesPolylines& out, bool keepColumns) {
  out.ends.clear();
  out.columnsKept = keepColumns;
  out.columns.clear();
  out.runEnds.clear();
  PolylineSink sink{out};
  const auto size = static_cast<int32_t>(source.values.size());
  from = std::max({from, 0, columns.scale.viewStart});
  to = std::min({to, size, columns.scale.end});
  if (source.derivative && (source.first < 0 || source.last >= size)) to = from;
  SeriesRun run{sink, map, source, -1, false, false, keepColumns, {}};
  if (from < to) {
    // The column that holds `from`, then column by column up to `to`.
    const auto lastStart = columns.starts.end() - 1;
    auto k = static_cast<size_t>(std::upper_bound(columns.starts.begin(), lastStart, from) -
                                 columns.starts.begin() - 1);
    // Columns of fewer than about two finest blocks are read whole; wider ones read the summary's
    // blocks where the series has one, and their edges are asked for ahead.
    const bool narrow = columns.scale.pixelsPerPosition * 2 * kFinestBlock >= 1.0f;
    const bool fetchAhead = !narrow && source.summary != nullptr;
    for (int32_t j = from; j < to; ++k) {
      if (narrow) {
        j = source.derivative ? run.AddNarrowColumns<true>(columns, k, j, to)
                              : run.AddNarrowColumns<false>(columns, k, j, to);
        if (j == to) break;
      } else if (fetchAhead && k + kFarColumns < columns.xs.size()) {
        FetchColumnEdge(source, columns.starts[k + kFarColumns]);
      }
      const int32_t end = std::min(columns.starts[k + 1], to);
      run.AddColumn(columns.xs[k], j, end);
      j = end;
    }
  }
  run.End();
}

void MapColumns(const VerticalMap& map, SeriesPolylines& polylines) {
  polylines.ends.clear();
  PolylineSink sink{polylines};
  const ColumnMap columnMap{map};
  size_t column = 0;
  for (const uint32_t end : polylines.runEnds) {
    for (; column < end; ++column) {
      sink.count += columnMap(polylines.columns[column], sink.Room(4));
    }
    EndPolyline(sink);
  }
}

namespace {

// The x of the points a stretch of the picture's columns draws, [low, high]: the stretch's columns
// and those on either side whose lines reach into it. A column's block covers its x and the pixel
// left of it, and the line to the next column the pixels from one left of its x to the next
// column's x. So the stretch [left, end) needs the column before its first and, after the columns
// it holds, the first two at or right of end.
struct XRange {
  int32_t low = INT32_MIN;
  int32_t high = INT32_MAX;
};

XRange XsOf(const PixelColumns& columns, PixelSpan stretch) {
  const std::vector<int32_t>& xs = columns.xs;
  const auto firstAtOrRight = [&xs](int32_t x) {
    return static_cast<size_t>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
  };
  XRange range;
  if (stretch.left != INT32_MIN) {
    const size_t first = firstAtOrRight(stretch.left);
    if (first > 0) range.low = xs[first - 1];
  }
  if (stretch.end != INT32_MAX) {
    const size_t lastKept = firstAtOrRight(stretch.end) + 1;
    if (lastKept < xs.size()) range.high = xs[lastKept];
  }
  return range;
}

// The part of each polyline whose points' x lie in the range (the x of a polyline never fall).
void DrawWithin(PolylineTarget& target, const SeriesPolylines& polylines, XRange range) {
  const Point* points = polylines.points.data();
  uint32_t begin = 0;
  for (const uint32_t end : polylines.ends) {
    const Point* first = points + begin;
    const Point* last = points + end;
    begin = end;
    if (last[-1].x < range.low || first->x > range.high) continue;
    if (first->x < range.low) {
      first = std::lower_bound(first, last, range.low,
                               [](const Point& p, int32_t x) { return p.x < x; });
    }
    if (last[-1].x > range.high) {
      last = std::upper_bound(first, last, range.high,
                              [](int32_t x, const Point& p) { return x < p.x; });
    }
    if (last - first >= 2) target.Polyline({first, static_cast<size_t>(last - first)});
  }
}

}  // namespace

SeriesBatch::SeriesBatch(const PixelColumns& columns, PolylineCache& cache)
    : columns_(columns), cache_(cache) {
  cache_.StartFrame();
  keepColumns_ = cache_.DrewOn(columns_.scale);
}

SeriesBatch::~SeriesBatch() {
  cache_.EndFrame();
}

void SeriesBatch::Add(Rgb colour, int32_t penWidth, const SeriesSource& source,
                      const VerticalMap& map, int32_t from, int32_t to) {
  penWidth_ = series_.empty() || penWidth == penWidth_ ? penWidth : 0;
  CacheHit hit = CacheHit::None;
  SeriesPolylines& polylines = cache_.Take(KeyOf(source, columns_.scale, map, from, to), hit);
  if (hit != CacheHit::Polylines) {
    toFind_.push_back({source, map, from, to, hit == CacheHit::Columns, &polylines});
  }
  series_.push_back({colour, penWidth, &polylines});
}

PixelSpan SeriesBatch::Columns() const {
  if (columns_.xs.empty()) return {};
  return {columns_.xs.front(), columns_.xs.back() + 1};
}

void SeriesBatch::Prepare(int32_t part) const {
  const Finding& f = toFind_[static_cast<size_t>(part)];
  if (f.remap) return MapColumns(f.map, *f.out);
  FindPolylines(columns_, f.map, f.source, f.from, f.to, *f.out, keepColumns_);
}

void SeriesBatch::Draw(PolylineTarget& target, PixelSpan stretch) const {
  const XRange range = XsOf(columns_, stretch);
  for (const Series& s : series_) {
    target.SetPen(s.colour, s.penWidth);
    DrawWithin(target, *s.polylines, range);
  }
}

}  // namespace pallvane
