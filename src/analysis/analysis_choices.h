// What the user chose to see: the mean or the comparison, values or their derivative, and the
// moving average. The recompute, the graphs, the CSV and the SNIRF export all read this one value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "analysis/smoothing.h"

namespace pallvane {

enum class AnalysisMode { Mean, Comparison };
enum class CurveMode { Standard, Derivative };

struct AnalysisChoices {
  AnalysisMode mode = AnalysisMode::Mean;
  CurveMode curve = CurveMode::Standard;
  int32_t halfWidth = 0;  // of the moving average, 0..kMaxHalfWidth; 0 when none

  bool comparison() const { return mode == AnalysisMode::Comparison; }
  bool derivative() const { return curve == CurveMode::Derivative; }
};

// From the selections of the three combo boxes: the first entry where a combo has no selection,
// the half width clamped to its range.
inline AnalysisChoices ChoicesFromCombos(int32_t movingAverage, int32_t analysisMode,
                                         int32_t curveMode) {
  return {analysisMode == 1 ? AnalysisMode::Comparison : AnalysisMode::Mean,
          curveMode == 1 ? CurveMode::Derivative : CurveMode::Standard,
          std::clamp(movingAverage, 0, kMaxHalfWidth)};
}

}  // namespace pallvane
