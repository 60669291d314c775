#include "analysis/series_summary.h"

#include <algorithm>
#include <limits>

namespace pallvane {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The finest blocks of the values one(j) at positions [0, positions), only [validBegin, validEnd)
// of which exist; lanes(j) gives the four from j.
template <typename Lanes, typename One>
void FinestBlocks(int32_t positions, int32_t validBegin, int32_t validEnd, Lanes lanes, One one,
                  BlockExtremes& out) {
  const int32_t count = positions / kFinestBlock;
  out.size = kFinestBlock;
  out.lows.resize(static_cast<size_t>(count));
  out.highs.resize(static_cast<size_t>(count));
  const FloatLanes infinity = FloatLanes{} + kInfinity;
  for (int32_t b = 0; b < count; ++b) {
    const int32_t begin = std::max(b * kFinestBlock, validBegin);
    const int32_t end = std::min((b + 1) * kFinestBlock, validEnd);
    ValueRange range{kInfinity, -kInfinity};
    if (end - begin == kFinestBlock) {  // the common whole block: straight through its lanes
      FloatLanes low = infinity, high = -infinity;
      for (int32_t j = begin; j < end; j += kLanes) {
        const FloatLanes v = lanes(j);
        low = LowerOf(v, low);
        high = HigherOf(v, high);
      }
      range = {LowestLane(low), HighestLane(high)};
    } else if (begin < end) {
      WidenOver(
          range, end - begin, [&](int32_t j) { return lanes(begin + j); },
          [&](int32_t j) { return one(begin + j); });
    }
    out.lows[static_cast<size_t>(b)] = range.low;
    out.highs[static_cast<size_t>(b)] = range.high;
  }
}

// Coarser levels from the finest, while a level holds one block of the next.
void CoarserBlocks(BlockLevels& levels) {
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
      const auto from = static_cast<ptrdiff_t>(b * kBlocksPerBlock);
      coarse.lows[b] =
          *std::min_element(fine.lows.begin() + from, fine.lows.begin() + from + kBlocksPerBlock);
      coarse.highs[b] =
          *std::max_element(fine.highs.begin() + from, fine.highs.begin() + from + kBlocksPerBlock);
    }
  }
  levels.resize(level + 1);
}

void SummariseValues(std::span<const float> series, BlockLevels& levels) {
  const auto positions = static_cast<int32_t>(series.size());
  if (positions < kFinestBlock) return levels.clear();
  levels.resize(std::max<size_t>(levels.size(), 1));
  const float* v = series.data();
  FinestBlocks(
      positions, 0, positions, [v](int32_t j) { return LoadLanes(v + j); },
      [v](int32_t j) { return v[j]; }, levels[0]);
  CoarserBlocks(levels);
}

void SummariseDifferences(std::span<const float> series, int32_t n, BlockLevels& levels) {
  const auto positions = static_cast<int32_t>(series.size());
  if (positions < kFinestBlock) return levels.clear();
  levels.resize(std::max<size_t>(levels.size(), 1));
  const float* v = series.data();
  FinestBlocks(
      positions, n, positions - n - 1,
      [=](int32_t j) { return LoadLanes(v + j + n + 1) - LoadLanes(v + j - n); },
      [=](int32_t j) { return v[j + n + 1] - v[j - n]; }, levels[0]);
  CoarserBlocks(levels);
}

size_t LevelBytes(const BlockLevels& levels) {
  size_t bytes = 0;
  for (const BlockExtremes& level : levels) {
    bytes += (level.lows.size() + level.highs.size()) * sizeof(float);
  }
  return bytes;
}

}  // namespace

size_t SeriesSummary::Bytes() const {
  return LevelBytes(values) + LevelBytes(differences);
}

void Summarise(std::span<const float> series, int32_t halfWidth, SeriesSummary& summary) {
  summary.positions = series.size();
  SummariseValues(series, summary.values);
  summary.differenceHalfWidth = halfWidth;
  if (halfWidth < 0) return summary.differences.clear();
  SummariseDifferences(series, halfWidth, summary.differences);
}

void SummariseCurves(const std::array<std::vector<float>, kCurveCount>& series,
                     std::span<const Curve> curves, int32_t halfWidth, CurveSummaries& summaries) {
  std::array<bool, kCurveCount> wanted{};
  for (const Curve curve : curves) wanted[CurveIndex(curve)] = true;
  for (int k = 0; k < kCurveCount; ++k) {
    if (wanted[k]) {
      Summarise(series[k], halfWidth, summaries[k]);
    } else {
      summaries[k] = {};
    }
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
