// Block extremes of a curve series: the lowest and the highest value of every block of a few sizes,
// so that a drawing finds the extremes of a long stretch from a handful of blocks and the partial
// blocks at its ends instead of reading every position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/float_lanes.h"
#include "import/recording.h"

namespace pallvane {

// Positions in a block of the finest size, and blocks of one size in a block of the next.
inline constexpr int32_t kFinestBlock = 32;
inline constexpr int32_t kBlocksPerBlock = 16;

// The lowest and the highest value of each whole block of `size` positions from position 0, NaN
// passed over (a block without a number holds +inf and -inf, which change no range).
struct BlockExtremes {
  int32_t size = 0;
  std::vector<float> lows;
  std::vector<float> highs;
  friend bool operator==(const BlockExtremes&, const BlockExtremes&) = default;
};

// Finest first; a coarser size only where the series holds one of its blocks.
using BlockLevels = std::vector<BlockExtremes>;

struct SeriesSummary {
  size_t positions = 0;  // the length of the series summarised
  BlockLevels values;
  // The differences d[j] = v[j + n + 1] - v[j - n] (n = differenceHalfWidth) of which a derivative
  // is a multiple; a block holds only the positions where both samples exist.
  int32_t differenceHalfWidth = -1;
  BlockLevels differences;
  // Tells this build from every other (0 before the first): a drawing that kept what it found in
  // the series knows by it that they are unchanged, as every change of a series builds its
  // summary again.
  uint64_t build = 0;

  // Whether this summarises `series` (not one since changed in length).
  bool Summarises(std::span<const float> series) const { return positions == series.size(); }
  size_t Bytes() const;
  // The same blocks, whichever build made them.
  friend bool operator==(const SeriesSummary& a, const SeriesSummary& b) {
    return a.positions == b.positions && a.values == b.values &&
           a.differenceHalfWidth == b.differenceHalfWidth && a.differences == b.differences;
  }
};

// `summary` where it summarises `series`, else none.
inline const SeriesSummary* SummaryOf(const SeriesSummary& summary, std::span<const float> series) {
  return summary.Summarises(series) ? &summary : nullptr;
}

using CurveSummaries = std::array<SeriesSummary, kCurveCount>;

// Whether summaries are built in four lanes, as on processors without AVX: the tests turn this on
// to check that path on every machine.
void UseNarrowSummaryLanes(bool narrow);

// Summarises the values of `series` and its differences for the half width `halfWidth` (none
// where it is negative), reusing the memory of `summary`.
void Summarise(std::span<const float> series, int32_t halfWidth, SeriesSummary& summary);

// Summarises `series`, that of `curve`, into its place in `summaries` where `drawn` holds the
// curve, and empties that place otherwise. Called right after the series is built, while it is
// still in the cache, rather than reading it back from memory later.
void SummariseCurve(std::span<const float> series, Curve curve, std::span<const Curve> drawn,
                    int32_t halfWidth, CurveSummaries& summaries);

// Widens `range` by the blocks [first, last) of levels[level].
void WidenByLevel(ValueRange& range, const BlockLevels& levels, size_t level, int32_t first,
                  int32_t last);

// Whether block `block` of the finest size lies within `range`, so that no part of it can widen
// the range: its NaN are passed over as the range passes them over, and a NaN range lies within
// nothing.
inline bool BlockWithin(const BlockLevels& levels, int32_t block, const ValueRange& range) {
  const BlockExtremes& finest = levels.front();
  const auto at = static_cast<size_t>(block);
  return at < finest.lows.size() && finest.lows[at] >= range.low && finest.highs[at] <= range.high;
}

// Widens `range` by the values at positions [begin, end) of a series, with scan(range, from, to)
// reading the positions [from, to) themselves, and the blocks of `levels` where whole ones lie
// inside: each level's blocks between the blocks of the next level, at both ends. The partial
// blocks at the ends are read only where their whole block reaches beyond the range of the whole
// blocks (and of what `range` held): a column of many blocks mostly reads none of its values.
// Apart from the sign of a zero extreme, the order in which the stretches widen the range does not
// change it.
template <typename Scan>
void WidenByBlocks(ValueRange& range, const BlockLevels& levels, int32_t begin, int32_t end,
                   Scan scan) {
  // Whole blocks [first, last) of the finest size.
  const int32_t first = (begin + kFinestBlock - 1) / kFinestBlock, last = end / kFinestBlock;
  if (levels.empty() || first >= last) return scan(range, begin, end);
  WidenByLevel(range, levels, 0, first, last);
  if (begin < first * kFinestBlock && !BlockWithin(levels, first - 1, range)) {
    scan(range, begin, first * kFinestBlock);
  }
  if (last * kFinestBlock < end && !BlockWithin(levels, last, range)) {
    scan(range, last * kFinestBlock, end);
  }
}

}  // namespace pallvane
