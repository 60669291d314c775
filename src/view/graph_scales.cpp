/*
 * Works out where values, grid lines, scale labels and times fall in the two graphs, and draws the
 * grids, scales and time axis. A ScaleLayout joins a band, a grid and its label rules; both the
 * drawing and the label lists returned to callers come from it. The curve maps are computed apart
 * from it, with constants that must agree with the grid and the label values, or curves would be
 * read off wrongly. Vertical positions are worked out in screen pixels first and then pass through
 * the Placement. TickStep and DrawTimeAxis need a finished HorizontalScale.
 */
#include "view/graph_scales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "text/numbers.h"
#include "view/drawing_tools.h"

namespace pallvane {
namespace {

bool IsHaemoglobin(Curve curve) {
  return curve != Curve::StO2;
}

// Value band of a graph in pixels: top line, height, and the drawn centre and bottom lines.
struct Band {
  int32_t top = 0;
  int32_t height = 0;
};

Band UpperBand(const GraphGeometry& g) {
  return {kUpperTop, g.upperHeight};
}
Band LowerBand(const GraphGeometry& g) {
  return {LowerTop(g), g.lowerHeight};
}

// The base line in screen pixels and the scale per unit; the placement then moves and scales both.
VerticalMap CurveMap(Curve curve, DeviceKind kind, bool centred, Band band, int32_t offset,
                     double zoom, const Placement& placement) {
  const int32_t h = band.height;
  // The middle of the band, where the centred layouts have their zero; the other layouts replace
  // it below.
  int32_t base = h / 2 + offset + band.top;
  // The three lines come from the band alone: a vertical offset moves the base but not them.
  VerticalMap map{0.0,
                  0.0,
                  0.0,
                  placement.ScreenY(band.top),
                  placement.ScreenY(band.top + 1),
                  placement.ScreenY(band.top + h - 1)};
  if (IsHaemoglobin(curve)) {
    // Must match the label values: a grid step of h / 5 stands for 0.1 / zoom in the brain layout
    // and 0.2 / zoom in the muscle layout. With h = 300 and zoom 1, a brain value of 0.1 is 2 *
    // 300 * 0.1 = 60 px high, one grid step.
    map.scale = kind == DeviceKind::Brain ? 2.0 * h * zoom : h * zoom;
    // Zero lies on the bottom of the band, the zero line of BottomGrid.
    if (kind == DeviceKind::Muscle && !centred) base = h + offset + band.top;
  } else {
    // At zoom 1 the band is 100 units high, so one grid step of h / 5 is 20 units, as in the StO2
    // label values.
    map.scale = h * zoom / 100.0;
    if (!centred) {
      const bool brain = kind == DeviceKind::Brain;
      // The height at which the reference value stays at every zoom. Brain labels put 60 half a
      // grid step above the middle, at 0.5 h - 0.1 h = 0.4 h; muscle labels put 70 at 3.5 steps
      // above the bottom, at h - 0.7 h = 0.3 h.
      base = ((brain ? 4 : 3) * h) / 10 + offset + band.top;
      map.reference = brain ? 60.0 : 70.0;
    }
  }
  // Measured from kUpperTop, so placement.top is where that line lands in the picture.
  map.base = placement.top + (base - kUpperTop) * placement.scale;
  map.scale *= placement.scale;
  return map;
}

// Grid lines lie at zeroLine + sign * (k * height) / 5; the bottom layout counts upwards.
struct GridLayout {
  int32_t zeroLine = 0;
  int32_t sign = 1;
  int32_t height = 0;
  int32_t kFirst = -12;
  int32_t kLast = 12;

  // Multiplying before dividing keeps the rounding error below one pixel for every k: with height
  // 301, k = 5 gives 301, while five rounded steps would give only 300.
  int32_t LineY(int32_t k) const { return zeroLine + sign * ((k * height) / 5); }
};

// The range of k covers the offsets ClampVerticalOffset allows, -2 to 2 heights: at 2 heights the
// lines inside the band are k = -12 .. -8, at -2 heights k = 8 .. 12.
GridLayout CentredGrid(Band band, int32_t offset) {
  return {band.height / 2 + offset + band.top, 1, band.height, -12, 12};
}
// Counting upwards from the bottom, the same offsets need k = 10 .. 14 at 2 heights and negative k
// down to -9 at -2 heights.
GridLayout BottomGrid(Band band, int32_t offset) {
  return {band.height + offset + band.top, -1, band.height, -10, 14};
}

void DrawGridLines(Canvas& canvas, const GraphGeometry& g, Band band, const GridLayout& grid,
                   const Placement& placement) {
  SelectPen(canvas, kPenGrid);
  for (int32_t k = grid.kFirst; k <= grid.kLast; ++k) {
    const int32_t y = grid.LineY(k);
    // Strict on both sides, so a line on the band's edge is left out. A centred grid of height 300
    // at offset 0 keeps k = -2 .. 2.
    if (band.top < y && y < band.top + band.height) {
      canvas.MoveTo(placement.ScreenX(kPlotLeft), placement.ScreenY(y));
      canvas.LineTo(placement.ScreenX(PlotRight(g)), placement.ScreenY(y));
    }
  }
}

// A label's printf format and its distance from the right plot edge for values >= 0; negative
// values need one character (8 px) more.
struct LabelFormat {
  const char* printf = "%2.3f";
  // Labels on the left side ignore the distance, so the StO2 formats give only the printf format.
  double rightDistance = 49.6;
};

// Large values lose decimals, and small steps add them so that neighbouring lines stay distinct.
// Each added decimal also adds 8 px to the distance: "0.100" takes 40 of 49.6 px and "0.1000" 48
// of 57.6 px, which leaves the same 9.6 px before the plot edge. At brain zoom 20 the step is
// 0.005, which gives four decimals.
LabelFormat HaemoglobinFormat(double v, double stepPerDivision) {
  const double magnitude = std::fabs(v);
  if (magnitude >= 100) return {"%2.1f", 49.6};
  if (magnitude >= 10) return {"%2.2f", 49.6};
  if (stepPerDivision >= 0.01) return {"%2.3f", 49.6};
  if (stepPerDivision >= 0.001) return {"%2.4f", 57.6};
  if (stepPerDivision >= 0.0001) return {"%2.5f", 65.6};
  return {"%2.6f", 73.6};
}

// Depends only on the step between lines, not on the value: zoom 40 makes the step 0.5 and gives
// two decimals.
LabelFormat StO2Format(double zoom) {
  const double step = 20 / zoom;
  if (step >= 1) return {"%2.1f"};
  if (step >= 0.1) return {"%2.2f"};
  if (step >= 0.01) return {"%2.3f"};
  return {"%2.4f"};
}

// Has the thresholds of StO2Format but one decimal more for steps below 0.1: at zoom 400 the step
// is 0.05 and gets four decimals instead of three.
LabelFormat MuscleCentredStO2Format(double zoom) {
  const double step = 20 / zoom;
  if (step >= 1) return {"%2.1f"};
  if (step >= 0.1) return {"%2.2f"};
  if (step >= 0.01) return {"%2.4f"};
  return {"%2.5f"};
}

enum class LabelSide { Right, Left };

// As a limit it never excludes a finite value, so rules without a range need no case of their own.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The labels of one curve kind along the grid: value at line k, the shown range, the format.
struct LabelRule {
  // Lines are numbered as in the grid the rule is paired with; a value function written for the
  // centred grid would run the wrong way on the bottom grid.
  int32_t kFirst = -12;
  int32_t kLast = 12;
  double (*value)(int32_t k, double zoom) = nullptr;
  double minShown = -kUnbounded;
  double maxShown = kUnbounded;
  LabelSide side = LabelSide::Right;
  LabelFormat (*format)(double v, double zoom) = nullptr;
};

// Negative because k grows downwards in a centred grid: k = -2, two lines above zero, is 0.1 at
// zoom 2.
double BrainHaemoglobinValue(int32_t k, double z) {
  return -0.1 * k / z;
}
double MuscleCentredValue(int32_t k, double z) {
  return -0.2 * k / z;
}
// Positive because k grows upwards in the bottom grid.
double MuscleBottomValue(int32_t k, double z) {
  return 0.2 * k / z;
}
// The half step matches the reference of CurveMap, 60 at 0.4 of the height. At zoom 1 the middle
// line, k = 0, is 50 and the line above it 70.
double BrainStO2Value(int32_t k, double z) {
  return 60 - (k + 0.5) * 20 / z;
}
double CentredStO2Value(int32_t k, double z) {
  return -20 * k / z;
}
double MuscleStO2Value(int32_t k, double z) {
  return (k - 3.5) * 20 / z + 70;
}

LabelFormat BrainHaemoglobinFormat(double v, double z) {
  return HaemoglobinFormat(v, 0.1 / z);
}
LabelFormat MuscleHaemoglobinFormat(double v, double z) {
  return HaemoglobinFormat(v, 0.2 / z);
}
LabelFormat UpperStO2Format(double, double z) {
  return StO2Format(z);
}
LabelFormat UpperMuscleCentredStO2Format(double, double z) {
  return MuscleCentredStO2Format(z);
}
// The unnamed parameters are there only to fit the function pointer in LabelRule.
LabelFormat LowerHaemoglobinFormat(double, double) {
  return {"%2.3f", 49.6};
}
LabelFormat LowerStO2Format(double, double) {
  return {"%2.1f"};
}

// Appends the labels of one rule; one that would overlap the previous label of the rule is left
// out.
void CollectLabels(std::vector<ScaleLabel>& labels, const GraphGeometry& g, Band band,
                   const GridLayout& grid, const LabelRule& rule, double zoom,
                   const Placement& placement) {
  // Overlap is tested within one rule only, as the two rules of a layout label opposite sides of
  // the plot.
  const size_t firstOfRule = labels.size();
  for (int32_t k = rule.kFirst; k <= rule.kLast; ++k) {
    // One label height above the line, so the text stands on it.
    const int32_t y = grid.LineY(k) - 16;
    // Keeps the whole 16 px of the label inside the band, not just its top.
    if (!(band.top < y && y < band.top + band.height - 16)) continue;
    double v = rule.value(k, zoom);
    if (std::fabs(v) < 0.00001) v = 0.0;
    if (v < rule.minShown || v > rule.maxShown) continue;
    const LabelFormat format = rule.format(v, zoom);
    double x = 14;
    if (rule.side == LabelSide::Right) {
      const double distance = format.rightDistance + (v < 0 ? 8.0 : 0.0);
      x = PlotRight(g) - distance;
    }
    const Point at{placement.ScreenX(x), placement.ScreenY(y)};
    std::u16string text = FormatAscii(format.printf, v);
    const TextBox box = LabelBox(at.x, at.y, text.size(), placement);
    ScaleLabel label{at, std::move(text), box};
    if (labels.size() > firstOfRule && label.box.Overlaps(labels.back().box, 0)) continue;
    labels.push_back(std::move(label));
  }
}

constexpr LabelRule kBrainHaemoglobinLabels{-12,
                                            12,
                                            BrainHaemoglobinValue,
                                            -kUnbounded,
                                            kUnbounded,
                                            LabelSide::Right,
                                            BrainHaemoglobinFormat};
// Values outside 0 .. 100 get no label, though their grid lines are still drawn.
constexpr LabelRule kBrainStO2Labels{
    -12, 12, BrainStO2Value, 0.0, 100, LabelSide::Left, UpperStO2Format};
// Centred values are differences from zero, so the range extends to -100.
constexpr LabelRule kBrainCentredStO2Labels{
    -12, 12, CentredStO2Value, -100, 100, LabelSide::Left, UpperStO2Format};
constexpr LabelRule kMuscleCentredLabels{-12,
                                         11,
                                         MuscleCentredValue,
                                         -kUnbounded,
                                         kUnbounded,
                                         LabelSide::Right,
                                         MuscleHaemoglobinFormat};
constexpr LabelRule kMuscleCentredStO2Labels{
    -12, 12, CentredStO2Value, -100, 100, LabelSide::Left, UpperMuscleCentredStO2Format};
// Lines below zero, which come into view when the graph is dragged up, stay without labels.
constexpr LabelRule kMuscleBottomLabels{
    -10, 14, MuscleBottomValue, 0.0, kUnbounded, LabelSide::Right, MuscleHaemoglobinFormat};
constexpr LabelRule kMuscleStO2Labels{
    -10, 15, MuscleStO2Value, 0.0, 100, LabelSide::Left, UpperStO2Format};

// The lower graph uses the same values at zoom 1 with fixed formats.
constexpr LabelRule kLowerBrainLabels{-12,
                                      12,
                                      BrainHaemoglobinValue,
                                      -kUnbounded,
                                      kUnbounded,
                                      LabelSide::Right,
                                      LowerHaemoglobinFormat};
constexpr LabelRule kLowerBrainStO2Labels{
    -12, 12, BrainStO2Value, 0.0, 100, LabelSide::Left, LowerStO2Format};
constexpr LabelRule kLowerMuscleLabels{
    -10, 15, MuscleBottomValue, 0.0, kUnbounded, LabelSide::Right, LowerHaemoglobinFormat};
constexpr LabelRule kLowerMuscleStO2Labels{
    -10, 15, MuscleStO2Value, 0.0, 100, LabelSide::Left, LowerStO2Format};
constexpr LabelRule kLowerCentredStO2Labels{
    -12, 12, CentredStO2Value, -100, 100, LabelSide::Left, LowerStO2Format};
constexpr LabelRule kLowerMuscleCentredLabels{
    -12, 11, MuscleCentredValue, -kUnbounded, kUnbounded, LabelSide::Right, LowerHaemoglobinFormat};

// The grid and labels of a graph, both from the same choice of layout and rules.
struct ScaleLayout {
  Band band;
  GridLayout grid;
  std::array<LabelRule, 2> rules;
  // With 1 only rules[0] is used, so the StO2 rule has to be the second one.
  size_t ruleCount = 2;
  double zoom = 1.0;

  std::vector<ScaleLabel> Labels(const GraphGeometry& g, const Placement& placement) const {
    std::vector<ScaleLabel> labels;
    for (const LabelRule& rule : std::span(rules).first(ruleCount)) {
      CollectLabels(labels, g, band, grid, rule, zoom, placement);
    }
    return labels;
  }
};

ScaleLayout UpperScaleLayout(const GraphGeometry& geometry, const UpperScaleInputs& inputs) {
  const Band band = UpperBand(geometry);
  const double zoom = inputs.zoomFactor;
  if (inputs.kind == DeviceKind::Brain) {
    // Centring changes only the StO2 labels of a brain graph; its haemoglobin scale has zero in
    // the middle either way.
    const LabelRule stO2 = inputs.centred ? kBrainCentredStO2Labels : kBrainStO2Labels;
    return {band,
            CentredGrid(band, inputs.verticalOffset),
            {kBrainHaemoglobinLabels, stO2},
            inputs.hasStO2 ? 2u : 1u,
            zoom};
  }
  if (inputs.centred) {
    return {band,
            CentredGrid(band, inputs.verticalOffset),
            {kMuscleCentredLabels, kMuscleCentredStO2Labels},
            2,
            zoom};
  }
  // Both muscle layouts label StO2 without looking at hasStO2.
  return {band,
          BottomGrid(band, inputs.verticalOffset),
          {kMuscleBottomLabels, kMuscleStO2Labels},
          2,
          zoom};
}

// stO2Corrected takes the part that centred has in the upper graph. Offset 0 and zoom 1 are the
// values LowerCurveMap uses, so dragging or zooming the upper graph leaves this scale alone.
ScaleLayout LowerScaleLayout(const GraphGeometry& geometry, DeviceKind kind, bool hasStO2,
                             bool stO2Corrected) {
  const Band band = LowerBand(geometry);
  if (kind == DeviceKind::Brain) {
    return {band,
            CentredGrid(band, 0),
            {kLowerBrainLabels, stO2Corrected ? kLowerCentredStO2Labels : kLowerBrainStO2Labels},
            hasStO2 ? 2u : 1u,
            1.0};
  }
  if (stO2Corrected) {
    return {
        band, CentredGrid(band, 0), {kLowerMuscleCentredLabels, kLowerCentredStO2Labels}, 2, 1.0};
  }
  return {band, BottomGrid(band, 0), {kLowerMuscleLabels, kLowerMuscleStO2Labels}, 2, 1.0};
}

void DrawGridAndLabels(Canvas& canvas, const GraphGeometry& g, const ScaleLayout& layout,
                       const Placement& placement = {}) {
  DrawGridLines(canvas, g, layout.band, layout.grid, placement);
  canvas.SetFont(FontRole::Bold);
  for (const ScaleLabel& label : layout.Labels(g, placement)) {
    canvas.DrawText(label.at.x, label.at.y, label.text, kTextGrey);
  }
}

}  // namespace

// Each char is widened to one UTF-16 unit, which is right only for ASCII output. Text beyond 63
// characters is cut.
std::u16string FormatAscii(const char* format, ...) {
  std::array<char, 64> buffer{};
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  // vsnprintf returns a negative number on failure and the untruncated length when the text did
  // not fit; the clamp makes these an empty text and 63 characters.
  const auto used = static_cast<size_t>(std::clamp(length, 0, static_cast<int>(buffer.size()) - 1));
  return {buffer.begin(), buffer.begin() + used};
}

// The last position to draw, an index and not a count: viewEnd 500 with 500 results gives 499, or
// 498 for the derivative. It is negative when there are no results.
int32_t EffectiveEnd(const ViewWindow& window, int32_t resultLength, bool derivative) {
  return std::min(window.viewEnd, resultLength - (derivative ? 2 : 1));
}

float PixelsPerPosition(int32_t plotWidth, int32_t viewStart, int32_t effectiveEnd) {
  const int32_t span = effectiveEnd - viewStart;
  // Also covers an empty result, whose end lies before the start, and avoids a division by zero.
  if (span < 1) return 1.0f;
  const float s = static_cast<float>(plotWidth) / static_cast<float>(span);
  // Long windows are compressed, but short ones are never stretched beyond one pixel per position:
  // 1600 positions on 800 px give 0.5, while 400 positions give 1 and fill half the plot.
  return s > 1.0f ? 1.0f : s;
}

// Moves a line at the first position two pixels right and one at the second position one pixel
// right, so that an event at the very start does not sit on the window's left end.
int32_t HorizontalScale::EventLineX(int32_t position) const {
  if (position == viewStart) return XOf(position) + 2;
  if (position == viewStart + 1) return XOf(position) + 1;
  return XOf(position);
}

HorizontalScale MakeHorizontalScale(const ViewWindow& window, int32_t resultLength, bool derivative,
                                    const GraphGeometry& geometry, const Placement& placement) {
  HorizontalScale scale;
  scale.viewStart = window.viewStart;
  scale.end = EffectiveEnd(window, resultLength, derivative);
  const float s = PixelsPerPosition(PlotWidth(geometry), scale.viewStart, scale.end);
  // The fit is found in unscaled pixels and scaled afterwards, so the placement changes the size
  // of the picture but not the positions it shows.
  scale.pixelsPerPosition = static_cast<float>(s * placement.scale);
  scale.left = placement.left;
  return scale;
}

VerticalMap UpperCurveMap(Curve curve, DeviceKind kind, bool centred, const GraphGeometry& geometry,
                          int32_t verticalOffset, float zoomFactor, const Placement& placement) {
  return CurveMap(curve, kind, centred, UpperBand(geometry), verticalOffset, zoomFactor, placement);
}

// The fixed offset, zoom and default placement must stay those of LowerScaleLayout.
VerticalMap LowerCurveMap(Curve curve, DeviceKind kind, bool centred,
                          const GraphGeometry& geometry) {
  return CurveMap(curve, kind, centred, LowerBand(geometry), 0, 1.0, {});
}

// The width is counted as 8 px per character, not measured: five characters take 40 by 16 px
// before the placement scales them.
TextBox LabelBox(int32_t x, int32_t y, size_t characters, const Placement& placement) {
  constexpr int32_t kCharacterWidth = 8, kLabelHeight = 16;
  return {x, y, x + placement.Offset(kCharacterWidth * static_cast<int32_t>(characters)),
          y + placement.Offset(kLabelHeight)};
}

// Describes the labels DrawUpperGridAndScales draws, provided both get the same inputs and
// placement.
std::vector<ScaleLabel> UpperScaleLabels(const GraphGeometry& geometry,
                                         const UpperScaleInputs& inputs,
                                         const Placement& placement) {
  return UpperScaleLayout(geometry, inputs).Labels(geometry, placement);
}

std::vector<ScaleLabel> LowerScaleLabels(const GraphGeometry& geometry, DeviceKind kind,
                                         bool hasStO2, bool stO2Corrected) {
  return LowerScaleLayout(geometry, kind, hasStO2, stO2Corrected).Labels(geometry, {});
}

void DrawUpperGridAndScales(Canvas& canvas, const GraphGeometry& geometry,
                            const UpperScaleInputs& inputs, const Placement& placement) {
  DrawGridAndLabels(canvas, geometry, UpperScaleLayout(geometry, inputs), placement);
}

void DrawLowerGridAndScales(Canvas& canvas, const GraphGeometry& geometry, DeviceKind kind,
                            bool hasStO2, bool stO2Corrected) {
  DrawGridAndLabels(canvas, geometry, LowerScaleLayout(geometry, kind, hasStO2, stO2Corrected));
}

// Seconds since midnight from a text such as "5日13時05分20秒": 13 * 3600 + 5 * 60 + 20 = 47120.
std::optional<int32_t> ClockOf(std::u16string_view startText) {
  const auto indexOf = [startText](char16_t c) -> int64_t {
    const size_t at = startText.find(c);
    return at == std::u16string_view::npos ? -1 : static_cast<int64_t>(at);
  };
  const int64_t day = indexOf(u'日'), hour = indexOf(u'時');
  const int64_t minute = indexOf(u'分'), second = indexOf(u'秒');
  // A missing character gives -1. Day, hour and minute must be present and not stand first; the
  // seconds are optional and count as 0.
  if (day < 1 || hour < 1 || minute < 1) return std::nullopt;
  const auto between = [startText](int64_t from, int64_t to) -> int64_t {
    // Nothing between the two characters, or characters in the wrong order, counts as 0; without
    // this a negative length would wrap around as size_t.
    if (to <= from + 1) return 0;
    const auto begin = static_cast<size_t>(from + 1);
    return ParseLeadingInt(startText.substr(begin, static_cast<size_t>(to) - begin));
  };
  const int64_t seconds = second >= 1 ? between(minute, second) : 0;
  const int64_t clock = between(day, hour) * 3600 + between(hour, minute) * 60 + seconds;
  // Only nonsense texts reach beyond a few days; keep later sums inside int32.
  constexpr int64_t kLimit = 1 << 28;
  return static_cast<int32_t>(std::clamp(clock, -kLimit, kLimit));
}

ClockOffsets ComputeClockOffsets(const LoadedSet& loaded, const AnalysisResult& result,
                                 int32_t shownDataset) {
  ClockOffsets offsets;
  // Has to come before recordings[0] is read.
  if (loaded.count() <= 0) return offsets;
  const Recording& first = loaded.recordings[0];
  // Where the first recording's own beginning falls among the aligned results: alignIndex 300 and
  // taskStartIndex 120 give position 180.
  const int32_t firstPosition = result.alignIndex - first.taskStartIndex;
  const auto clock = ClockOf(first.startDateTime);
  if (clock && firstPosition >= 0 &&
      firstPosition < static_cast<int32_t>(result.resultTime.size())) {
    // Added to a result time, this gives the clock time. If the recording began at 47120 and the
    // result time there is -60, the offset is 47180. It keeps its default when the start text is
    // unreadable or the position lies outside the results.
    offsets.clockOffset = *clock - result.resultTime[firstPosition];
  }
  // An index outside the loaded set falls back to the first recording.
  const int32_t shown = shownDataset >= 0 && shownDataset < loaded.count() ? shownDataset : 0;
  offsets.selectedClockOffset = ClockOf(loaded.recordings[shown].startDateTime).value_or(0);
  return offsets;
}

int32_t TickStep(const HorizontalScale& scale, std::span<const int32_t> resultTime,
                 int32_t plotWidth) {
  const int32_t start = scale.viewStart, end = scale.end;
  // Stays 0 for a window without usable times, and then the shortest step, 5, is chosen.
  int64_t covered = 0;
  if (end > start && start >= 0 && end < static_cast<int32_t>(resultTime.size())) {
    const int64_t elapsed = int64_t{resultTime[end]} - resultTime[start];
    // Short windows do not fill the plot, so their time is extended to its full width: 400
    // positions from 0 covering 200 s on 800 px count as 400 s.
    covered = end < plotWidth ? plotWidth * elapsed / (end - start) : elapsed;
  }
  // Longest first; the steps above ten minutes only where lines ten minutes apart would crowd.
  constexpr std::array<int32_t, 16> kSteps{86400, 43200, 21600, 10800, 7200, 3600, 1800, 1200,
                                           600,   300,   120,   60,    30,   15,   10,   5};
  constexpr size_t kTenMinutes = 8;
  // A label with hours ("hh:mm:ss") and one character's room.
  constexpr int64_t kMinSpacing = 9 * 8;
  const int64_t fifth = covered / 5;
  size_t chosen = kTenMinutes;
  while (chosen + 1 < kSteps.size() && fifth < kSteps[chosen]) ++chosen;
  while (chosen > 0 && plotWidth * int64_t{kSteps[chosen]} < kMinSpacing * covered) --chosen;
  return kSteps[chosen];
}

std::u16string TickLabel(int32_t tickTime) {
  const int32_t magnitude = tickTime < 0 ? -tickTime : tickTime;
  if (magnitude >= 3600) {
    return FormatAscii("%02d:%02d:%02d", magnitude / 3600, (magnitude % 3600) / 60, magnitude % 60);
  }
  // The sign is part of the format, because the minutes of -30 are 0 and could not carry it; the
  // result is "-00:30".
  return FormatAscii(tickTime < 0 ? "-%02d:%02d" : "%02d:%02d", magnitude / 60, magnitude % 60);
}

namespace {

// The largest multiple of `step` at or below `t`.
int32_t FloorMultiple(int32_t t, int32_t step) {
  // Division truncates towards zero, so a negative time with a remainder needs one step less: -7
  // with step 5 gives -10, while -10 stays -10.
  const int32_t quotient = t / step - (t % step < 0 ? 1 : 0);
  return quotient * step;
}

}  // namespace

// Walks the positions from left to right and draws a line at the first one that reaches each tick,
// with a label where there is room. tickStep must not be 0, and axis.scaleLabels must be placed
// with the same placement for the overlap test to hold.
void DrawTimeAxis(Canvas& canvas, const GraphGeometry& geometry, const HorizontalScale& scale,
                  int32_t tickStep, const TimeAxis& axis, const Placement& placement) {
  const int32_t first = std::max(scale.viewStart, 0);
  // The time array may be shorter than the window. The end is exclusive here, so scale.end itself
  // gets no line.
  const int32_t end = std::min(scale.end, static_cast<int32_t>(axis.time.size()));
  if (first >= end) return;
  const int32_t t0 = axis.time[first] + axis.clockOffset;
  // From 0 upwards this is the next multiple after t0, so 130 with step 60 gives 180. Below 0
  // truncation already rounds up: -130 gives -120.
  int32_t tick = (t0 / tickStep + (t0 >= 0 ? 1 : 0)) * tickStep;
  // Lines and time labels keep a character's width apart, so that two labels never read as one;
  // the scale labels stand where they stand and are only kept clear of.
  const int32_t lineGap = placement.Offset(8), labelGap = placement.Offset(8);
  const int32_t scaleGap = placement.Offset(2);
  std::optional<int32_t> lastLineX;
  std::optional<TextBox> lastLabel;
  SelectPen(canvas, kPenGrid);
  canvas.SetFont(FontRole::Bold);
  for (int32_t p = first; p < end; ++p) {
    const int32_t t = axis.time[p] + axis.clockOffset;
    if (t < tick) continue;
    // Times may jump over a multiple, so the label comes from the time reached: 61 after 58 is
    // labelled 60. A jump from 58 to 190 gives one line labelled 180, and the next tick is 240.
    const int32_t label = FloorMultiple(t, tickStep);
    tick = label + tickStep;
    const int32_t x = scale.XOf(p);
    // The tick has already moved on, so a line refused here is not tried again at the next
    // position.
    if (!(placement.ScreenX(kPlotLeft) < x && x < placement.ScreenX(PlotRight(geometry)))) {
      continue;
    }
    if (lastLineX && x - *lastLineX < lineGap) continue;
    // Recorded before the label is considered, because lines and labels are spaced separately.
    lastLineX = x;
    canvas.MoveTo(x, axis.lineTop);
    canvas.LineTo(x, axis.lineBottom);
    const bool withHours = label >= 3600 || label <= -3600;
    // Near the right end the line stays without a label. Eight characters and the 4 px indent take
    // 68 of the 74 px, and six characters with a minus sign take 52 of the 58.
    if (x >= placement.ScreenX(geometry.graphWidth - (withHours ? 74 : 58))) continue;
    const std::u16string text = TickLabel(label);
    const int32_t textX = x + placement.Offset(4);
    const TextBox box = LabelBox(textX, axis.labelY, text.size(), placement);
    const bool crowded = (lastLabel && box.Overlaps(*lastLabel, labelGap)) ||
                         std::any_of(axis.scaleLabels.begin(), axis.scaleLabels.end(),
                                     [&box, scaleGap](const ScaleLabel& s) {
                                       return box.Overlaps(s.box, scaleGap);
                                     });
    if (crowded) continue;
    // Only drawn labels count, so one left out does not push away the next.
    lastLabel = box;
    canvas.DrawText(textX, axis.labelY, text, kTextGrey);
  }
}

}  // namespace pallvane
