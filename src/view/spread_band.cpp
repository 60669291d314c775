/*
 * Fills the spread of the mean curves as tinted columns and finds how many recordings lie behind
 * the mean at a pointer position. Both entry points pass the same BandShown test and take their
 * horizontal scale from ScaleOf. For drawing, positions are grouped into pixel columns, each
 * column is reduced to one top and bottom by ColumnSpan, and DrawBand fills it. CountsAt goes the
 * other way, from a pixel to a position.
 */
#include "view/spread_band.h"

#include <algorithm>
#include <cmath>

#include "analysis/spread.h"
#include "view/drawing_tools.h"
#include "view/graph_frame.h"
#include "view/polyline.h"

namespace pallvane {

namespace {

// An empty spreadSd[0] means that the result holds no spread to draw or count.
bool BandShown(const GraphScene& scene, const GraphInputs& inputs) {
  return inputs.choices.spread() && !inputs.choices.comparison() && !inputs.choices.derivative() &&
         scene.loaded.count() > 0 && !scene.result.spreadSd[0].empty();
}

// The lowest and highest y of the band over the positions [from, to); false when none has one.
bool ColumnSpan(const GraphScene& scene, SpreadBand band, Curve curve, const VerticalMap& map,
                int32_t from, int32_t to, int32_t& top, int32_t& bottom) {
  const AnalysisResult& result = scene.result;
  const GapRule gaps = ShownGaps(scene.analysed(), curve);
  const std::vector<float>& mean = result.smoothMean[CurveIndex(curve)];
  bool any = false;
  // The bounds are cut to the result's length, so a column reaching past the mean reads nothing
  // beyond it.
  for (int32_t p = std::max(from, 0); p < std::min(to, result.resultLength); ++p) {
    float halfHeight = 0.0f;
    if (!BandHalfHeight(SpreadOf(result, curve, p), band, halfHeight)) continue;
    const float m = mean[static_cast<size_t>(p)];
    // A gap in the mean is skipped, so its placeholder value cannot stretch the band.
    if (!gaps.Measured(m)) continue;
    const int32_t high = map.Y(m + halfHeight, true);
    const int32_t low = map.Y(m - halfHeight, true);
    // y grows downwards, so the top is the smallest y: spans of 120 to 140 and 110 to 130 in one
    // column give 110 to 140. When nothing counts, top and bottom stay untouched.
    top = any ? std::min(top, high) : high;
    bottom = any ? std::max(bottom, low) : low;
    any = true;
  }
  return any;
}

void DrawBand(Canvas& canvas, const GraphScene& scene, SpreadBand band, Curve curve,
              const VerticalMap& map, const PixelColumns& columns) {
  const Rgb tint = BandTint(CurvePen(curve, true).colour);
  const size_t count = columns.xs.size();
  for (size_t c = 0; c < count; ++c) {
    int32_t top = 0, bottom = 0;
    // starts holds one entry more than xs, so c + 1 is valid for the last column too.
    if (!ColumnSpan(scene, band, curve, map, columns.starts[c], columns.starts[c + 1], top,
                    bottom)) {
      continue;
    }
    const int32_t x = columns.xs[c];
    // The fill reaches to the next column, which closes the space between wide columns; the last
    // column is one pixel wide.
    const int32_t right = c + 1 < count ? std::max(columns.xs[c + 1], x + 1) : x + 1;
    // The extra row keeps a band visible where top and bottom fall on the same y.
    canvas.FillRect(x, top, right, bottom + 1, tint);
  }
}

HorizontalScale ScaleOf(const GraphScene& scene, const Placement& placement) {
  return MakeHorizontalScale(scene.view, scene.result.resultLength, false, scene.geometry,
                             placement);
}

}  // namespace

Rgb BandTint(Rgb colour) {
  const auto tint = [](uint8_t c) {
    // A channel of 55 is 200 away from white; 25 percent of that is 50, which gives 205. White
    // stays 255.
    return static_cast<uint8_t>(255 - (255 - c) * kBandTintPercent / 100);
  };
  return {tint(colour.red), tint(colour.green), tint(colour.blue)};
}

void DrawSpreadBands(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs,
                     const Placement& placement) {
  if (!BandShown(scene, inputs)) return;
  const PixelColumns columns(ScaleOf(scene, placement));
  const DeviceKind kind = EffectiveKind(scene.loaded);
  for (const Curve curve : CurveDrawingOrder(kind, scene.result)) {
    if (!scene.view.curveVisible[CurveIndex(curve)]) continue;
    // The vertical offset and zoom of the view go into the map, so the band moves and scales with
    // the upper graph.
    const VerticalMap map =
        UpperCurveMap(curve, kind, UpperCentred(scene.analysed(), false), scene.geometry,
                      scene.view.verticalOffset, scene.view.zoomFactor, placement);
    DrawBand(canvas, scene, inputs.choices.statistics.band, curve, map, columns);
  }
}

CountReadout CountsAt(const GraphScene& scene, const GraphInputs& inputs, int32_t x) {
  CountReadout readout;
  if (!BandShown(scene, inputs)) return readout;
  // The default placement matches bands drawn without a placement of their own.
  const HorizontalScale scale = ScaleOf(scene, {});
  // This also keeps a zero scale out of the division below.
  if (x < scale.left || scale.pixelsPerPosition <= 0.0f) return readout;
  // With left at 52 and 1.5 pixels per position, x 60 gives 8 / 1.5, floored to 5; a view starting
  // at 100 then reads position 105.
  const auto offset = static_cast<int32_t>(std::floor((x - scale.left) / scale.pixelsPerPosition));
  const int32_t p = scale.viewStart + offset;
  if (!scale.Shows(p) || p >= scene.result.resultLength) return readout;
  const AnalysisResult& result = scene.result;
  // The last two counts stay -1 unless the result has that channel.
  readout = {true, p, CountAt(result, Curve::OxHb35, p), -1, -1};
  if (HasSuperficial(result)) readout.superficial = CountAt(result, Curve::OxHb4, p);
  if (HasStO2(result)) readout.stO2 = CountAt(result, Curve::StO2, p);
  return readout;
}

}  // namespace pallvane
