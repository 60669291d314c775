// What the user chose to see: the mean or the comparison, values or their derivative, the
// moving average, and the optional block statistics (spread band, baseline correction, band-pass
// filter). The recompute, the graphs, the CSV and the SNIRF export all read this one value.
#pragma once

#include <algorithm>
#include <cstdint>

#include "analysis/smoothing.h"

namespace pallvane {

enum class AnalysisMode { Mean, Comparison };
enum class CurveMode { Standard, Derivative };

// The band drawn around each mean curve, and the statistics file written beside the CSV.
enum class SpreadBand { None, StandardDeviation, StandardError };

// Per recording, each curve minus its mean over [fromSeconds, toSeconds) relative to the task
// start, before the mean and the comparison are formed. StO2 keeps its level unless `stO2`: its
// values of 0 or below mean no measurement, so a corrected StO2 carries that as a mark of its own
// (kNoMeasurement).
struct BaselineChoice {
  bool on = false;
  double fromSeconds = -10.0;
  double toSeconds = 0.0;
  bool stO2 = false;

  bool operator==(const BaselineChoice&) const = default;
};

// A zero-phase Butterworth band-pass per recording before alignment, applied before the moving
// average. StO2 is not filtered: the filter would remove its level, which its gap rule reads.
struct BandPassChoice {
  bool on = false;
  double lowHz = 0.01;
  double highHz = 0.5;
  int32_t order = 3;

  bool operator==(const BandPassChoice&) const = default;
};

inline constexpr int32_t kMinBandPassOrder = 1;
inline constexpr int32_t kMaxBandPassOrder = 8;

// The block statistics options, edited together and kept together in the settings; all off by
// default.
struct StatisticsChoices {
  SpreadBand band = SpreadBand::None;
  BaselineChoice baseline;
  BandPassChoice bandPass;

  bool spread() const { return band != SpreadBand::None; }
  // Whether the recordings are changed before the analysis reads them.
  bool preprocesses() const { return baseline.on || bandPass.on; }
  bool correctsStO2() const { return baseline.on && baseline.stO2; }
  bool any() const { return spread() || preprocesses(); }
  bool operator==(const StatisticsChoices&) const = default;
};

struct AnalysisChoices {
  AnalysisMode mode = AnalysisMode::Mean;
  CurveMode curve = CurveMode::Standard;
  int32_t halfWidth = 0;  // of the moving average, 0..kMaxHalfWidth; 0 when none
  StatisticsChoices statistics;

  bool comparison() const { return mode == AnalysisMode::Comparison; }
  bool derivative() const { return curve == CurveMode::Derivative; }
  bool spread() const { return statistics.spread(); }
  bool preprocesses() const { return statistics.preprocesses(); }
};

// The entry of a mode in its combo box, which lists the modes in their order.
template <typename Mode>
constexpr int32_t ComboEntry(Mode mode) {
  return static_cast<int32_t>(mode);
}

// From the selections of the three combo boxes: the first entry where a combo has no selection,
// the half width clamped to its range.
inline AnalysisChoices ChoicesFromCombos(int32_t movingAverage, int32_t analysisMode,
                                         int32_t curveMode) {
  AnalysisChoices choices;
  choices.mode = analysisMode == ComboEntry(AnalysisMode::Comparison) ? AnalysisMode::Comparison
                                                                      : AnalysisMode::Mean;
  choices.curve =
      curveMode == ComboEntry(CurveMode::Derivative) ? CurveMode::Derivative : CurveMode::Standard;
  choices.halfWidth = std::clamp(movingAverage, 0, kMaxHalfWidth);
  return choices;
}

}  // namespace pallvane
