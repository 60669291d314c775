#include "analysis/series_summary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>

namespace pallvane {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The lowest of each of four sets of lanes in one vector: lanes are transposed pairwise and
// halved twice, so four blocks share the steps that one block's lanes would take alone. The lanes
// hold numbers or infinities only, whose order min and max do not mind.
FloatLanes LowestLanesOfFour(FloatLanes a, FloatLanes b, FloatLanes c, FloatLanes d) {
  const FloatLanes ab =
      LowerOf(__builtin_shufflevector(a, b, 0, 4, 1, 5), __builtin_shufflevector(a, b, 2, 6, 3, 7));
  const FloatLanes cd =
      LowerOf(__builtin_shufflevector(c, d, 0, 4, 1, 5), __builtin_shufflevector(c, d, 2, 6, 3, 7));
  return LowerOf(__builtin_shufflevector(ab, cd, 0, 1, 4, 5),
                 __builtin_shufflevector(ab, cd, 2, 3, 6, 7));
}

FloatLanes HighestLanesOfFour(FloatLanes a, FloatLanes b, FloatLanes c, FloatLanes d) {
  const FloatLanes ab = HigherOf(__builtin_shufflevector(a, b, 0, 4, 1, 5),
                                 __builtin_shufflevector(a, b, 2, 6, 3, 7));
  const FloatLanes cd = HigherOf(__builtin_shufflevector(c, d, 0, 4, 1, 5),
                                 __builtin_shufflevector(c, d, 2, 6, 3, 7));
  return HigherOf(__builtin_shufflevector(ab, cd, 0, 1, 4, 5),
                  __builtin_shufflevector(ab, cd, 2, 3, 6, 7));
}

// Eight floats, for processors with AVX.
using WideLanes = float __attribute__((vector_size(8 * sizeof(float))));

template <typename Lanes>
constexpr int32_t kWidth = static_cast<int32_t>(sizeof(Lanes) / sizeof(float));

// Eight-lane vectors pass through references only, as their passing by value outside an AVX
// function would differ between compilers.
template <typename Lanes>
[[gnu::always_inline]] inline void Load(const float* values, Lanes& lanes) {
  std::memcpy(&lanes, values, sizeof lanes);
}

// Lane by lane lowest and highest of a run of values, NaN passed over (as LowerOf and HigherOf).
template <typename Lanes>
struct LaneRange {
  Lanes low = Lanes{} + kInfinity;
  Lanes high = Lanes{} - kInfinity;
  [[gnu::always_inline]] void Widen(const Lanes& v) {
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
  // The same range in four lanes: eight are folded in halves (they hold no NaN).
  [[gnu::always_inline]] LaneRange<FloatLanes> Narrowed() const {
    if constexpr (kWidth<Lanes> == kLanes) {
      return *this;
    } else {
      return {LowerOf(__builtin_shufflevector(low, low, 0, 1, 2, 3),
                      __builtin_shufflevector(low, low, 4, 5, 6, 7)),
              HigherOf(__builtin_shufflevector(high, high, 0, 1, 2, 3),
                       __builtin_shufflevector(high, high, 4, 5, 6, 7))};
    }
  }
};

// Four whole finest blocks from position `begin` straight through their lanes: the values and,
// with kDifferences, the differences v[j + n + 1] - v[j - n], which must all exist.
template <typename Lanes, bool kDifferences>
[[gnu::always_inline]] inline void FourWholeBlocks(const float* v, int32_t begin, int32_t n,
                                                   BlockExtremes& values,
                                                   BlockExtremes* differences) {
  std::array<LaneRange<FloatLanes>, 4> value, difference;
  for (int32_t q = 0; q < 4; ++q) {
    LaneRange<Lanes> valueLanes, differenceLanes;
    const int32_t from = begin + q * kFinestBlock;
    for (int32_t j = from; j < from + kFinestBlock; j += kWidth<Lanes>) {
      Lanes here, ahead, behind;
      Load(v + j, here);
      valueLanes.Widen(here);
      if constexpr (kDifferences) {
        Load(v + j + n + 1, ahead);
        Load(v + j - n, behind);
        differenceLanes.Widen(ahead - behind);
      }
    }
    value[q] = valueLanes.Narrowed();
    if constexpr (kDifferences) difference[q] = differenceLanes.Narrowed();
  }
  const auto b = static_cast<size_t>(begin / kFinestBlock);
  const auto store = [b](const std::array<LaneRange<FloatLanes>, 4>& r, BlockExtremes& out) {
    StoreLanes(LowestLanesOfFour(r[0].low, r[1].low, r[2].low, r[3].low), out.lows.data() + b);
    StoreLanes(HighestLanesOfFour(r[0].high, r[1].high, r[2].high, r[3].high),
               out.highs.data() + b);
  };
  store(value, values);
  if constexpr (kDifferences) store(difference, *differences);
}

// The finest blocks [first, last), all of whose differences exist, four at a time; returns the
// first block left over.
template <typename Lanes>
[[gnu::always_inline]] inline int32_t WholeBlocks(const float* v, int32_t first, int32_t last,
                                                  int32_t n, BlockExtremes& values,
                                                  BlockExtremes* differences) {
  int32_t b = first;
  for (; b + 4 <= last; b += 4) {
    if (differences != nullptr) {
      FourWholeBlocks<Lanes, true>(v, b * kFinestBlock, n, values, differences);
    } else {
      FourWholeBlocks<Lanes, false>(v, b * kFinestBlock, n, values, differences);
    }
  }
  return b;
}

int32_t WholeBlocksNarrow(const float* v, int32_t first, int32_t last, int32_t n,
                          BlockExtremes& values, BlockExtremes* differences) {
  return WholeBlocks<FloatLanes>(v, first, last, n, values, differences);
}

#if defined(__x86_64__) || defined(__i386__)
#define PALLVANE_WIDE_SUMMARY_LANES 1
// The same in eight lanes: the same operations on the same values, so the same blocks to the bit,
// in about half the instructions.
__attribute__((target("avx"))) int32_t WholeBlocksWide(const float* v, int32_t first, int32_t last,
                                                       int32_t n, BlockExtremes& values,
                                                       BlockExtremes* differences) {
  return WholeBlocks<WideLanes>(v, first, last, n, values, differences);
}
#endif

std::atomic<bool> narrowLanesOnly{false};

// The whole blocks' work for this processor.
auto WholeBlocksHere() {
#ifdef PALLVANE_WIDE_SUMMARY_LANES
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx && !narrowLanesOnly.load(std::memory_order_relaxed)) return &WholeBlocksWide;
#endif
  return &WholeBlocksNarrow;
}

// One finest block b of the values one(j), only [validBegin, validEnd) of which exist.
template <typename Lanes, typename One>
void OneBlock(int32_t b, int32_t validBegin, int32_t validEnd, Lanes lanes, One one,
              BlockExtremes& out) {
  const int32_t begin = std::max(b * kFinestBlock, validBegin);
  const int32_t end = std::min((b + 1) * kFinestBlock, validEnd);
  ValueRange range{kInfinity, -kInfinity};
  if (begin < end) {
    WidenOver(
        range, end - begin, [&](int32_t j) { return lanes(begin + j); },
        [&](int32_t j) { return one(begin + j); });
  }
  out.lows[static_cast<size_t>(b)] = range.low;
  out.highs[static_cast<size_t>(b)] = range.high;
}

void SizeFinest(int32_t count, BlockExtremes& out) {
  out.size = kFinestBlock;
  out.lows.resize(static_cast<size_t>(count));
  out.highs.resize(static_cast<size_t>(count));
}

// The finest blocks of the values of v[0, positions) and, where n >= 0, of their differences, in
// one pass over the series: the blocks in which every difference exists four at a time, the
// others one by one.
void FinestBlocks(const float* v, int32_t positions, int32_t n, BlockExtremes& values,
                  BlockExtremes* differences) {
  const int32_t count = positions / kFinestBlock;
  SizeFinest(count, values);
  // Blocks [wholeFirst, wholeEnd) hold only positions whose differences exist: [n, positions - n -
  // 1).
  int32_t wholeFirst = 0, wholeEnd = count;
  if (differences != nullptr) {
    SizeFinest(count, *differences);
    wholeFirst = std::min((n + kFinestBlock - 1) / kFinestBlock, count);
    wholeEnd = std::max(wholeFirst, std::min(count, (positions - n - 1) / kFinestBlock));
  }
  const auto valueLanes = [v](int32_t j) { return LoadLanes(v + j); };
  const auto value = [v](int32_t j) { return v[j]; };
  const auto differenceLanes = [v, n](int32_t j) {
    return LoadLanes(v + j + n + 1) - LoadLanes(v + j - n);
  };
  const auto difference = [v, n](int32_t j) { return v[j + n + 1] - v[j - n]; };
  const auto single = [&](int32_t b) {
    OneBlock(b, 0, positions, valueLanes, value, values);
    if (differences != nullptr) {
      OneBlock(b, n, positions - n - 1, differenceLanes, difference, *differences);
    }
  };
  int32_t b = 0;
  for (; b < wholeFirst; ++b) single(b);
  b = WholeBlocksHere()(v, b, wholeEnd, n, values, differences);
  for (; b < count; ++b) single(b);
}

// Coarser levels from the finest, while a level holds one block of the next.
void CoarserBlocks(BlockLevels& levels) {
  static_assert(kBlocksPerBlock % kLanes == 0);
  size_t level = 0;
  for (; levels[level].lows.size() >= static_cast<size_t>(kBlocksPerBlock); ++level) {
    if (levels.size() <= level + 1) levels.emplace_back();
    const BlockExtremes& fine = levels[level];
    BlockExtremes& coarse = levels[level + 1];
    const size_t count = fine.lows.size() / kBlocksPerBlock;
    coarse.size = fine.size * kBlocksPerBlock;
    coarse.lows.resize(count);
    coarse.highs.resize(count);
    for (size_t b = 0; b < count; ++b) {
      const float* lows = fine.lows.data() + b * kBlocksPerBlock;
      const float* highs = fine.highs.data() + b * kBlocksPerBlock;
      LaneRange<FloatLanes> range;
      for (int32_t j = 0; j < kBlocksPerBlock; j += kLanes) {
        range.low = LowerOf(LoadLanes(lows + j), range.low);
        range.high = HigherOf(LoadLanes(highs + j), range.high);
      }
      coarse.lows[b] = LowestLane(range.low);
      coarse.highs[b] = HighestLane(range.high);
    }
  }
  levels.resize(level + 1);
}

size_t LevelBytes(const BlockLevels& levels) {
  size_t bytes = 0;
  for (const BlockExtremes& level : levels) {
    bytes += (level.lows.size() + level.highs.size()) * sizeof(float);
  }
  return bytes;
}

}  // namespace

void UseNarrowSummaryLanes(bool narrow) {
  narrowLanesOnly = narrow;
}

size_t SeriesSummary::Bytes() const {
  return LevelBytes(values) + LevelBytes(differences);
}

void Summarise(std::span<const float> series, int32_t halfWidth, SeriesSummary& summary) {
  static std::atomic<uint64_t> builds{0};
  summary.build = ++builds;
  summary.positions = series.size();
  summary.differenceHalfWidth = halfWidth;
  const auto positions = static_cast<int32_t>(series.size());
  if (positions < kFinestBlock) {
    summary.values.clear();
    summary.differences.clear();
    return;
  }
  summary.values.resize(std::max<size_t>(summary.values.size(), 1));
  if (halfWidth < 0) {
    summary.differences.clear();
  } else {
    summary.differences.resize(std::max<size_t>(summary.differences.size(), 1));
  }
  FinestBlocks(series.data(), positions, halfWidth, summary.values[0],
               halfWidth < 0 ? nullptr : &summary.differences[0]);
  CoarserBlocks(summary.values);
  if (halfWidth >= 0) CoarserBlocks(summary.differences);
}

void SummariseCurve(std::span<const float> series, Curve curve, std::span<const Curve> drawn,
                    int32_t halfWidth, CurveSummaries& summaries) {
  SeriesSummary& summary = summaries[CurveIndex(curve)];
  if (std::find(drawn.begin(), drawn.end(), curve) != drawn.end()) {
    Summarise(series, halfWidth, summary);
  } else {
    summary = {};
  }
}

void WidenByLevel(ValueRange& range, const BlockLevels& levels, size_t level, int32_t first,
                  int32_t last) {
  const BlockExtremes& blocks = levels[level];
  const auto runOf = [&blocks, &range](int32_t from, int32_t to) {
    if (from >= to) return;
    const float* lows = blocks.lows.data() + from;
    const float* highs = blocks.highs.data() + from;
    WidenOver(
        range, to - from, [lows](int32_t j) { return LoadLanes(lows + j); },
        [highs](int32_t j) { return LoadLanes(highs + j); }, [lows](int32_t j) { return lows[j]; },
        [highs](int32_t j) { return highs[j]; });
  };
  if (level + 1 < levels.size()) {
    // Whole blocks of the next level: [coarseFirst, coarseLast).
    const int32_t coarseFirst = (first + kBlocksPerBlock - 1) / kBlocksPerBlock;
    const int32_t coarseLast = last / kBlocksPerBlock;
    if (coarseFirst < coarseLast) {
      runOf(first, coarseFirst * kBlocksPerBlock);
      WidenByLevel(range, levels, level + 1, coarseFirst, coarseLast);
      return runOf(coarseLast * kBlocksPerBlock, last);
    }
  }
  runOf(first, last);
}

}  // namespace pallvane
