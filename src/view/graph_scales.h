// Turning positions and values into pixels: the horizontal window, the vertical mapping of each
// curve in both graphs, the grid with its scale labels, and the time axes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/canvas.h"
#include "view/view_state.h"

namespace pallvane {

// Layout bands of the graph surface.
inline constexpr int32_t kUpperTop = 50;
inline constexpr int32_t kPlotLeft = 10;
inline constexpr int32_t kLowerGap = 30;  // from the upper graph's bottom to the lower graph's top

inline int32_t LowerTop(const GraphGeometry& g) {
  return g.upperHeight + kUpperTop + kLowerGap;
}
inline int32_t PlotRight(const GraphGeometry& g) {
  return g.graphWidth - 10;
}
inline int32_t PlotWidth(const GraphGeometry& g) {
  return g.graphWidth - 20;
}

// The instrument whose layout is drawn. The loaded always names one, and with nothing loaded it
// keeps its initial Brain.
inline DeviceKind EffectiveKind(const LoadedSet& loaded) {
  return loaded.deviceKind;
}

// The last drawn position is EffectiveEnd - 1: the last aligned position of the result is never
// drawn, nor in derivative mode the one before it.
int32_t EffectiveEnd(const ViewWindow& window, int32_t resultLength, bool derivative);

// At most one pixel per position; a window wider than the plot is compressed.
float PixelsPerPosition(int32_t plotWidth, int32_t viewStart, int32_t effectiveEnd);

// trunc() of a pixel value. Absurd values (huge zoom of huge numbers, NaN) must not overflow the
// integer conversion; they end up at the clamp of the graph anyway.
inline int32_t TruncToPixel(double v) {
  constexpr double kPixelLimit = 1 << 30;
  if (!(v > -kPixelLimit)) return -static_cast<int32_t>(kPixelLimit);
  if (v > kPixelLimit) return static_cast<int32_t>(kPixelLimit);
  return static_cast<int32_t>(v);  // the conversion truncates toward zero
}

// Where the pixels of the upper graph land on a device. On the screen nothing moves; on a printed
// page screen x = 10 and y = 50 lie on the graph box's top left corner and every length is
// multiplied by `scale` before the final truncation.
struct Placement {
  int32_t left = kPlotLeft;  // device x of screen x = 10
  int32_t top = kUpperTop;   // device y of screen y = 50
  double scale = 1.0;

  int32_t ScreenX(double x) const { return TruncToPixel(left + (x - kPlotLeft) * scale); }
  int32_t ScreenY(double y) const { return TruncToPixel(top + (y - kUpperTop) * scale); }
  // A small offset from an already placed coordinate, such as a label beside its line.
  int32_t Offset(int32_t length) const { return TruncToPixel(length * scale); }
};

struct HorizontalScale {
  int32_t viewStart = 0;
  int32_t end = 0;                 // EffectiveEnd, exclusive
  float pixelsPerPosition = 1.0f;  // device pixels
  double left = kPlotLeft;         // device x of viewStart

  int32_t XOf(int32_t position) const {
    return TruncToPixel(static_cast<double>(position - viewStart) * pixelsPerPosition + left);
  }
  // The first two positions are nudged right so that their lines clear the frame.
  int32_t EventLineX(int32_t position) const;
  bool Shows(int32_t position) const { return viewStart <= position && position < end; }
  friend bool operator==(const HorizontalScale&, const HorizontalScale&) = default;
};

HorizontalScale MakeHorizontalScale(const ViewWindow& window, int32_t resultLength, bool derivative,
                                    const GraphGeometry& geometry, const Placement& placement = {});

// y = trunc(base - (value - reference) * scale), clamped to the graph: the first point of a
// polyline to top, every further point to innerTop (one screen pixel lower), all to bottom.
struct VerticalMap {
  double base = 0.0;
  double reference = 0.0;
  double scale = 1.0;
  int32_t top = 0;
  int32_t innerTop = 0;
  int32_t bottom = 0;

  // Inline: the curve loops map every kept point.
  int32_t Y(float value, bool firstOfPolyline) const {
    const int32_t y = TruncToPixel(base - (static_cast<double>(value) - reference) * scale);
    return std::min(std::max(y, firstOfPolyline ? top : innerTop), bottom);
  }
  friend bool operator==(const VerticalMap&, const VerticalMap&) = default;
};

// Centred: derivative curve mode, derivative data or a baseline-corrected StO2, where every curve
// swings around the centre line; otherwise haemoglobin of the muscle instrument stands on the
// bottom line and StO2 is referred to a fixed percentage.
inline bool UpperCentred(const LoadedSet& analysed, bool derivative) {
  return derivative || analysed.derivativeData || analysed.stO2Corrected;
}
// The lower graph draws standard values only: centred for derivative data or a corrected StO2.
inline bool LowerCentred(const LoadedSet& analysed) {
  return analysed.derivativeData || analysed.stO2Corrected;
}
VerticalMap UpperCurveMap(Curve curve, DeviceKind kind, bool centred, const GraphGeometry& geometry,
                          int32_t verticalOffset, float zoomFactor,
                          const Placement& placement = {});
VerticalMap LowerCurveMap(Curve curve, DeviceKind kind, bool centred,
                          const GraphGeometry& geometry);

// The cell a text covers on a device: the graphs' label fonts are 8 pixels a character wide and
// 16 high, scaled with the placement.
struct TextBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  // Whether the two cells overlap or come closer than `gap` pixels side by side.
  bool Overlaps(const TextBox& other, int32_t gap) const {
    return left < other.right + gap && other.left < right + gap && top < other.bottom &&
           other.top < bottom;
  }
};
TextBox LabelBox(int32_t x, int32_t y, size_t characters, const Placement& placement = {});

// A scale label as drawn: its top left corner, its text and its cell.
struct ScaleLabel {
  Point at;
  std::u16string text;
  TextBox box;
};

// What the grid and scale labels of the upper graph depend on.
struct UpperScaleInputs {
  DeviceKind kind = DeviceKind::Brain;
  bool centred = false;
  int32_t verticalOffset = 0;
  float zoomFactor = 1.0f;
  bool hasStO2 = false;  // curveDatasetCount[StO2] > 0
};

// The scale labels of each graph, top to bottom for each side. A label that would overlap the one
// before it on its side (a low graph has its grid lines closer than a label is high) is left out.
std::vector<ScaleLabel> UpperScaleLabels(const GraphGeometry& geometry,
                                         const UpperScaleInputs& inputs,
                                         const Placement& placement = {});
// `stO2Corrected`: the labels of a baseline-corrected StO2, around 0 (and for the muscle
// instrument the centred layout of its corrected haemoglobin).
std::vector<ScaleLabel> LowerScaleLabels(const GraphGeometry& geometry, DeviceKind kind,
                                         bool hasStO2, bool stO2Corrected = false);

void DrawUpperGridAndScales(Canvas& canvas, const GraphGeometry& geometry,
                            const UpperScaleInputs& inputs, const Placement& placement = {});
void DrawLowerGridAndScales(Canvas& canvas, const GraphGeometry& geometry, DeviceKind kind,
                            bool hasStO2, bool stO2Corrected = false);

// The clock time of day in seconds read from a start text ("...日 h時 m分 s秒"), if it has one.
std::optional<int32_t> ClockOf(std::u16string_view startText);

struct ClockOffsets {
  int32_t clockOffset = 0;          // upper axis: dataset 0's clock along the result
  int32_t selectedClockOffset = 0;  // lower axis: the shown dataset's own clock
};

// shownDataset: the list selection, or 0 when there is none.
ClockOffsets ComputeClockOffsets(const LoadedSet& loaded, const AnalysisResult& result,
                                 int32_t shownDataset);

// Seconds between time lines, from the time the plot width covers; a longer step where the lines
// would stand closer than a label with hours needs.
int32_t TickStep(const HorizontalScale& scale, std::span<const int32_t> resultTime,
                 int32_t plotWidth);

// The label of tick time M (seconds); negative times above an hour lose their sign.
std::u16string TickLabel(int32_t tickTime);

// The time lines of one graph from lineTop to lineBottom, with labels at labelY (device pixels).
// A line stands where the time reaches the next multiple of the step, labelled with the last
// multiple the time has reached, so a jump in time (where a recording starts) draws one line. A
// line too close to the one before is left out, and so is a label that would overlap the label
// before it or a scale label.
struct TimeAxis {
  std::span<const int32_t> time;  // per aligned position
  int32_t clockOffset = 0;
  int32_t lineTop = 0;
  int32_t lineBottom = 0;
  int32_t labelY = 0;
  std::span<const ScaleLabel> scaleLabels;  // of the same graph, kept clear
};

void DrawTimeAxis(Canvas& canvas, const GraphGeometry& geometry, const HorizontalScale& scale,
                  int32_t tickStep, const TimeAxis& axis, const Placement& placement = {});

// printf into a UTF-16 text; only ASCII formats are used.
std::u16string FormatAscii(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pallvane
