// The spread of the recordings around their mean at each aligned position: the count of
// recordings behind the mean, their standard deviation and the standard error of the mean.
#pragma once

#include <cstdint>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "import/recording.h"

namespace pallvane {

// Rebuilds result.spreadSd from the recordings and result.meanCurve (the mean before smoothing,
// with its coverage counts): per position the sample standard deviation (divisor count - 1) of
// the values the mean averaged, 0 where fewer than two recordings cover the position. The same
// recordings count as for the mean: the covered curves by coverCount, the superficial curves and
// StO2 by their own counts, StO2 without its no-measurement values.
void ComputeSpread(const LoadedSet& loaded, AnalysisResult& result);

// The number of recordings behind the mean of `curve` at position p.
int32_t CountAt(const AnalysisResult& result, Curve curve, int32_t p);

struct SpreadAt {
  int32_t count = 0;
  float sd = 0.0f;
  float se = 0.0f;
  bool defined() const { return count >= 2; }
};

// The spread at p; needs result.spreadSd (see ComputeSpread).
SpreadAt SpreadOf(const AnalysisResult& result, Curve curve, int32_t p);

// The half height of the band of `band` at p, or nothing where the band is not drawn.
inline bool BandHalfHeight(const SpreadAt& spread, SpreadBand band, float& halfHeight) {
  if (!spread.defined() || band == SpreadBand::None) return false;
  halfHeight = band == SpreadBand::StandardError ? spread.se : spread.sd;
  return true;
}

}  // namespace pallvane
