/*
 * Turns a pointer pixel into the aligned position, the time and the curve values drawn there.
 * ReadAtPointer settles which plot holds the point, then finds the position through the horizontal
 * scale, then the time, and hands the partly filled reading to one of three readers: mean curves
 * or nearest comparison curve for the upper graph, selected dataset for the lower. The readers
 * take the position from the reading, so it must be set before they run. The onData flag is set
 * last, so an early return leaves it false even where the graph or position is already filled in,
 * and PointedRecording relies on that.
 */
#include "view/pointer_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/series_read.h"
#include "view/graph_frame.h"
#include "view/graph_scales.h"

namespace pallvane {
namespace {

bool Within(int32_t value, int32_t low, int32_t endExclusive) {
  return low <= value && value < endExclusive;
}

// The position drawn at plot column x, or none outside the window.
std::optional<int32_t> PositionAt(const HorizontalScale& scale, int32_t x) {
  if (scale.end <= scale.viewStart) return std::nullopt;
  // With viewStart 100 and x 7 pixels right of scale.left, 2 pixels per position give floor(3.5) =
  // 3, so position 103; 0.5 pixels per position give 14, so position 114.
  const auto offset = static_cast<int32_t>(
      std::floor((x - scale.left) / static_cast<double>(scale.pixelsPerPosition)));
  // A column left of scale.left would give a negative offset; it reads the window's first position
  // instead.
  const int32_t position = scale.viewStart + std::max(offset, 0);
  if (!scale.Shows(position)) return std::nullopt;
  return position;
}

// What the readings depend on besides the position.
struct Shown {
  // Held by reference, so a Shown must not outlive the scene it was built from.
  const GraphScene& scene;
  DeviceKind kind = DeviceKind::Brain;
  bool derivative = false;
  int32_t halfWidth = 0;
};

// The curves as the header names them: oxygenated haemoglobin first.
std::vector<Curve> ReadingOrder(DeviceKind kind, const AnalysisResult& result) {
  std::vector<Curve> order = CurveDrawingOrder(kind, result);
  std::reverse(order.begin(), order.end());
  return order;
}

// The value is read even in a gap, so callers must look at the flag: the mean and selected readers
// pass such curves on marked, the comparison reader drops them.
CurveReading Read(const SeriesSource& source, Curve curve, int32_t position) {
  return {curve, ValueAt(source, position), source.gaps && IsGap(source, position)};
}

void ReadMean(PointerReading& reading, const Shown& frame) {
  const AnalysisResult& result = frame.scene.result;
  for (const Curve curve : ReadingOrder(frame.kind, result)) {
    if (!frame.scene.view.curveVisible[CurveIndex(curve)]) continue;
    const SeriesSource source{result.smoothMean[CurveIndex(curve)],
                              frame.derivative,
                              frame.halfWidth,
                              0,
                              result.resultLength - 1,
                              ShownGaps(frame.scene.analysed(), curve)};
    reading.curves.push_back(Read(source, curve, reading.position));
  }
}

// Of every shown curve of every recording with a sample at the position, the one drawn nearest
// to the pointer's y.
void ReadNearestComparison(PointerReading& reading, const Shown& frame, int32_t y) {
  const GraphScene& scene = frame.scene;
  const LoadedSet& loaded = scene.analysed();
  const bool centred = UpperCentred(loaded, frame.derivative);
  const auto built = static_cast<int32_t>(scene.result.comparison.size());
  std::optional<CurveReading> nearest;
  // ds indexes both the recordings and the comparison curves, so the smaller count bounds it.
  for (int32_t ds = 0; ds < std::min(loaded.count(), built); ++ds) {
    const Recording& recording = loaded.recordings[ds];
    // Recordings are shifted so that their task starts meet at alignIndex. With alignIndex 100, a
    // task start at sample 40 and 300 samples, the recording covers positions 60 to 359.
    const int32_t first = scene.result.alignIndex - recording.taskStartIndex;
    const int32_t last = first + recording.sampleCount() - 1;
    if (!Within(reading.position, first, last + 1)) continue;
    for (const Curve curve : CurveDrawingOrder(frame.kind, scene.result)) {
      if (!scene.view.curveVisible[CurveIndex(curve)]) continue;
      const SeriesSource source{scene.result.comparison[static_cast<size_t>(ds)][CurveIndex(curve)],
                                frame.derivative,
                                frame.halfWidth,
                                first,
                                last,
                                ShownGaps(loaded, curve)};
      const CurveReading value = Read(source, curve, reading.position);
      if (value.gap) continue;
      const VerticalMap map = UpperCurveMap(curve, frame.kind, centred, scene.geometry,
                                            scene.view.verticalOffset, scene.view.zoomFactor);
      // Vertical distance in pixels, measured in the pointer's own column and not to the closest
      // point of the line.
      const int32_t distance = std::abs(map.Y(value.value, false) - y);
      // The distance starts at 0, so the first candidate has to be taken unconditionally. On a tie
      // the one found earlier stays: the lower recording index, then the earlier curve in drawing
      // order.
      if (!nearest || distance < reading.distance) {
        nearest = value;
        reading.distance = distance;
        reading.recording = ds;
      }
    }
  }
  if (nearest) reading.curves.push_back(*nearest);
}

void ReadSelected(PointerReading& reading, const Shown& frame) {
  const AnalysisResult& result = frame.scene.result;
  for (const Curve curve : ReadingOrder(frame.kind, result)) {
    if (!frame.scene.view.curveVisible[CurveIndex(curve)]) continue;
    // The lower graph is read as plain values, even when the derivative is chosen for the upper
    // one.
    const SeriesSource source{result.selectedSmooth[CurveIndex(curve)], false, 0, 0, 0,
                              ShownGaps(frame.scene.analysed(), curve)};
    reading.curves.push_back(Read(source, curve, reading.position));
  }
}

}  // namespace

PointerReading ReadAtPointer(const GraphScene& scene, const GraphInputs& inputs, Point point) {
  PointerReading reading;
  const GraphGeometry& g = scene.geometry;
  const AnalysisResult& result = scene.result;
  if (scene.loaded.count() <= 0 || !Within(point.x, kPlotLeft, PlotRight(g))) return reading;
  if (Within(point.y, kUpperTop, kUpperTop + g.upperHeight)) {
    reading.graph = 0;
  } else if (Within(point.y, LowerTop(g), LowerTop(g) + g.lowerHeight)) {
    reading.graph = 1;
  } else {
    return reading;
  }
  const bool derivative = inputs.choices.derivative();
  const HorizontalScale scale = MakeHorizontalScale(scene.view, result.resultLength, derivative, g);
  const std::optional<int32_t> position = PositionAt(scale, point.x);
  if (!position || *position >= static_cast<int32_t>(result.resultTime.size())) return reading;
  reading.position = *position;
  // A selection outside the loaded set falls back to dataset 0, so the clock offsets always get a
  // valid index.
  const int32_t shown = inputs.listSelection >= 0 && inputs.listSelection < scene.loaded.count()
                            ? inputs.listSelection
                            : 0;
  const ClockOffsets clocks = ComputeClockOffsets(scene.loaded, result, shown);
  const Shown frame{scene, EffectiveKind(scene.loaded), derivative, inputs.choices.halfWidth};
  if (reading.graph == 0) {
    reading.time = result.resultTime[*position] + clocks.clockOffset;
    if (inputs.choices.comparison()) {
      ReadNearestComparison(reading, frame, point.y);
    } else {
      ReadMean(reading, frame);
    }
  } else {
    const int32_t time = result.selectedTime[*position];
    // A negative time means there is nothing to read for the selected dataset here; the position
    // stays filled in but onData stays false.
    if (time < 0) return reading;
    reading.time = time + clocks.selectedClockOffset;
    ReadSelected(reading, frame);
  }
  reading.onData = true;
  return reading;
}

int32_t PointedRecording(const PointerReading& reading) {
  // The recording stays -1 in mean mode, on the lower graph and where no comparison curve has a
  // value. The limit is inclusive: 6 pixels away still points, 7 does not.
  const bool pointing = reading.onData && reading.graph == 0 && reading.recording >= 0 &&
                        reading.distance <= kPointingDistance;
  return pointing ? reading.recording : -1;
}

}  // namespace pallvane
