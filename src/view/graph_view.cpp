/*
 * Draws two stacked graphs that share one horizontal window: the upper with the mean or the
 * compared recordings, the lower with the selected data. Both entry points, RenderGraphs for the
 * screen and DrawUpperGraph for a given placement, gather scene, inputs and placement into a
 * GraphFrame that the helpers below read. Curves are first collected in a SeriesBatch, and
 * DrawCurves then lays them over the grid, axes and marks. On the screen those layers are painted
 * by a callback passed to DrawCurves; DrawUpperGraph paints them itself beforehand. Between
 * redraws RenderState carries the polyline cache, the busy flag and the time of the last redraw.
 */
#include "view/graph_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include "analysis/smoothing.h"
#include "text/translation.h"
#include "view/curve_marks.h"
#include "view/drawing_tools.h"
#include "view/graph_frame.h"
#include "view/spread_band.h"

namespace pallvane {
namespace {

// The steady clock never steps back when the system time is changed, but its value has no calendar
// meaning; only differences between two readings are useful.
int64_t SteadyMilliseconds() {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  return duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Clears the busy flag however the redraw ends.
struct BusyScope {
  bool& busy;
  explicit BusyScope(bool& flag) : busy(flag) { busy = true; }
  ~BusyScope() { busy = false; }
  // A copy would clear the flag when it was destroyed, while the redraw that set it was still
  // running.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

bool IsComparison(const GraphInputs& inputs) {
  return inputs.choices.comparison();
}
bool IsDerivative(const GraphInputs& inputs) {
  return inputs.choices.derivative();
}

// The dataset selected in the list, or dataset 0 when none is.
int32_t ShownDataset(const LoadedSet& loaded, const GraphInputs& inputs) {
  // A selection left over from a longer list is out of range and also falls back to 0, so the
  // result is a valid index whenever anything is loaded. With nothing loaded it is still 0, so
  // callers check the count before indexing.
  return inputs.listSelection >= 0 && inputs.listSelection < loaded.count() ? inputs.listSelection
                                                                            : 0;
}

// The text every dataset shares: with several datasets dataset 0's when all are alike, else empty.
std::u16string CommonText(const LoadedSet& loaded, std::u16string Recording::*field) {
  if (loaded.count() <= 0) return {};
  const std::u16string& first = loaded.recordings[0].*field;
  for (int32_t d = 1; d < loaded.count(); ++d) {
    if (loaded.recordings[d].*field != first) return {};
  }
  return first;
}

// A comparison names the one shown dataset. The mean blends every recording, so a text appears
// only if all agree: subjects A, A, B give an empty text, which the caller leaves out. The member
// pointer lets one function serve both the subject and the start time.
std::u16string HeaderText(const LoadedSet& loaded, const GraphInputs& inputs,
                          std::u16string Recording::*field) {
  if (!IsComparison(inputs)) return CommonText(loaded, field);
  if (loaded.count() <= 0) return {};
  return loaded.recordings[ShownDataset(loaded, inputs)].*field;
}

void DrawSubjectAndStart(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs) {
  const auto [subject, start] = SubjectAndStart(scene.loaded, inputs);
  canvas.SetFont(FontRole::Title);
  int32_t subjectWidth = 0;
  if (!subject.empty()) {
    const std::u16string text = std::u16string(Tr(PALLVANE_TR("Graph", "被験者 "))) + subject;
    subjectWidth = HeaderTextWidth(text);
    canvas.DrawText(120, 27, text, kTextGrey);
  }
  if (!start.empty()) {
    // The start text moves right with the width of the subject text, prefix included, measured in
    // half-width cells. Below 11 cells, or with no subject, it keeps the fixed x of 260, so short
    // names do not shift it.
    const int32_t x =
        subject.empty() || subjectWidth < 11 ? 260 : kHeaderUnitWidth * subjectWidth + 160;
    canvas.DrawText(x, 27, std::u16string(Tr(PALLVANE_TR("Graph", "測定開始 "))) + start,
                    kTextGrey);
  }
}

// The line across the upper graph and its label. The nudges of the event-line x are device pixels.
void DrawUpperTaskStart(Canvas& canvas, const GraphFrame& frame, Pen pen) {
  // Here x is already a device coordinate, so later distances from it go through Offset and the
  // limit it is compared with goes through ScreenX. Mixing in raw screen pixels would misplace the
  // label under any placement whose scale is not 1.
  const GraphGeometry& g = frame.scene.geometry;
  const Placement& at = frame.placement;
  const int32_t x = frame.scale.EventLineX(frame.scene.result.alignIndex);
  SelectPen(canvas, pen);
  canvas.MoveTo(x, at.ScreenY(kUpperTop));
  canvas.LineTo(x, at.ScreenY(kUpperTop + g.upperHeight));
  canvas.SetFont(FontRole::Bold);
  // Near the right edge the label is dropped and only the line remains. Its y is 20 screen pixels
  // above the graph's bottom, which lies at upperHeight + 50.
  if (x < at.ScreenX(g.graphWidth - 138)) {
    canvas.DrawText(x + at.Offset(4), at.ScreenY(g.upperHeight + 30),
                    Tr(PALLVANE_TR("Graph", "タスク開始時間")), kTaskStartText);
  }
}

// The lower graph is drawn in plain screen coordinates, so this function suits only a frame with
// the default placement. A placed upper graph calls DrawUpperTaskStart directly.
void DrawTaskStart(Canvas& canvas, const GraphFrame& frame) {
  if (!TaskStartShown(frame)) return;
  DrawUpperTaskStart(canvas, frame, kPenTaskStart);
  const GraphGeometry& g = frame.scene.geometry;
  const int32_t x = frame.scale.EventLineX(frame.scene.result.alignIndex);
  SelectPen(canvas, kPenTaskStart);
  canvas.MoveTo(x, LowerTop(g));
  canvas.LineTo(x, LowerTop(g) + g.lowerHeight);
  canvas.SetFont(FontRole::Bold);
  const int32_t W = g.graphWidth;
  const int32_t t = SelectedTaskStartTime(frame.scene.result);
  const int32_t timeY = g.upperHeight + g.lowerHeight + 60;
  // Hours appear only from 3600 s on: 3725 gives 01:02:05, while 125 gives 02:05. The longer form
  // needs more room, so it is dropped 74 pixels from the right edge instead of 58; the line itself
  // stays.
  if (t >= 3600 && x < W - 74) {
    canvas.DrawText(x + 6, timeY, FormatAscii("%02d:%02d:%02d", t / 3600, (t % 3600) / 60, t % 60),
                    kTaskStartText);
  } else if (t < 3600 && x < W - 58) {
    canvas.DrawText(x + 6, timeY, FormatAscii("%02d:%02d", (t % 3600) / 60, t % 60),
                    kTaskStartText);
  }
}

// The positions of dataset ds inside the window: first <= j < end; first = -1 or end = -1 when
// it has none there.
struct VisibleRange {
  int32_t first = -1;
  int32_t end = -1;
  bool TakesPart() const { return first >= 0 && end > 0; }
};

// Recordings are shifted so that their task starts meet at alignIndex. With alignIndex 100, a task
// start at sample 40 and 200 samples, the dataset covers positions 60 to 259. A window from 0 to
// 150 then gives first 60 and end 150. A window from 300 to 400 gives first 300, but the dataset's
// end of 260 lies before the window, so end stays -1 and the dataset takes no part.
VisibleRange VisibleRangeOf(const Recording& dataset, const GraphFrame& frame) {
  const HorizontalScale& scale = frame.scale;
  const int32_t firstPosition = frame.scene.result.alignIndex - dataset.taskStartIndex;
  VisibleRange range;
  const int32_t first = std::max(scale.viewStart, firstPosition);
  if (first < scale.end) range.first = first;
  // Derivative mode stops one position earlier at the window's right side; the dataset's own last
  // position is dealt with in AddComparisonCurve.
  const int32_t searchFrom = frame.derivative ? scale.end - 1 : scale.end;
  const int32_t end = std::min(searchFrom, firstPosition + dataset.sampleCount());
  if (end >= scale.viewStart) range.end = end;
  return range;
}

void AddComparisonCurve(SeriesBatch& batch, const GraphFrame& frame, Curve curve,
                        const VerticalMap& map,
                        const std::array<VisibleRange, kMaxLoaded>& ranges) {
  const LoadedSet& loaded = frame.scene.loaded;
  // Series the last recompute built: in comparison mode one per recording.
  const auto built = static_cast<int32_t>(frame.scene.result.comparison.size());
  // Recordings and computed series can differ in number until the next recompute. With four loaded
  // and three built, only the first three are drawn, which keeps the index into comparison in
  // range.
  for (int32_t ds = 0; ds < std::min(loaded.count(), built); ++ds) {
    if (!ranges[ds].TakesPart()) continue;
    const Recording& dataset = loaded.recordings[ds];
    const int32_t first = frame.scene.result.alignIndex - dataset.taskStartIndex;
    const int32_t last = first + dataset.sampleCount() - 1;
    const AnalysisResult& result = frame.scene.result;
    const std::vector<float>& values =
        result.comparison[static_cast<size_t>(ds)][CurveIndex(curve)];
    // The summaries are a separate list that may be shorter than the series, so the index is
    // checked and a null pointer stands for no summary.
    const bool summarised = static_cast<size_t>(ds) < result.comparisonSummary.size();
    const SeriesSource source{
        values,
        frame.derivative,
        frame.halfWidth,
        first,
        last,
        ShownGaps(frame.scene.analysed(), curve),
        summarised ? SummaryOf(result.comparisonSummary[static_cast<size_t>(ds)][CurveIndex(curve)],
                               values)
                   : nullptr};
    // In derivative mode the recording's last sample is left out: a dataset covering 60 to 259 is
    // drawn to 258 at most.
    const int32_t end = frame.derivative ? std::min(ranges[ds].end, last) : ranges[ds].end;
    // The raw list selection is compared here, without ShownDataset's fallback. With no selection
    // (-1) the header still names dataset 0, yet its curve is not emphasised on that account.
    const Pen pen = CurvePen(curve, ds == frame.selected || ds == frame.highlighted);
    batch.Add(pen.colour, pen.width, source, map, ranges[ds].first, end);
  }
}

// The mean covers the whole result, from position 0 to resultLength - 1, so the window alone
// limits it and no per-dataset range is needed. It uses the pen that a comparison reserves for the
// selected or highlighted recording.
void AddMeanCurve(SeriesBatch& batch, const GraphFrame& frame, Curve curve,
                  const VerticalMap& map) {
  const AnalysisResult& result = frame.scene.result;
  const std::vector<float>& values = result.smoothMean[CurveIndex(curve)];
  const SeriesSource source{values,
                            frame.derivative,
                            frame.halfWidth,
                            0,
                            result.resultLength - 1,
                            ShownGaps(frame.scene.analysed(), curve),
                            SummaryOf(result.meanSummary[CurveIndex(curve)], values)};
  const Pen pen = CurvePen(curve, true);
  batch.Add(pen.colour, pen.width, source, map, frame.scale.viewStart, frame.scale.end);
}

void AddUpperCurves(SeriesBatch& batch, const GraphFrame& frame) {
  const GraphScene& scene = frame.scene;
  // Ranges depend on the dataset and the window but not on the curve, so they are found once for
  // all curves. The array is indexed by dataset without a check, so no more than kMaxLoaded
  // recordings may be loaded.
  std::array<VisibleRange, kMaxLoaded> ranges{};
  for (int32_t ds = 0; ds < scene.loaded.count(); ++ds) {
    ranges[ds] = VisibleRangeOf(scene.loaded.recordings[ds], frame);
  }
  const bool centred = UpperCentred(scene.analysed(), frame.derivative);
  for (const Curve curve : CurveDrawingOrder(frame.kind, scene.result)) {
    if (!scene.view.curveVisible[CurveIndex(curve)]) continue;
    const VerticalMap map =
        UpperCurveMap(curve, frame.kind, centred, scene.geometry, scene.view.verticalOffset,
                      scene.view.zoomFactor, frame.placement);
    if (frame.comparison) {
      AddComparisonCurve(batch, frame, curve, map, ranges);
    } else {
      AddMeanCurve(batch, frame, curve, map);
    }
  }
}

// This must give the same values as the overload taking scene and inputs. That one positions the
// scale labels that are drawn, this one the labels the time axis keeps clear of; if they differed,
// time labels could run into the scale labels.
UpperScaleInputs ScaleInputsOf(const GraphFrame& frame) {
  const GraphScene& scene = frame.scene;
  return {frame.kind, UpperCentred(scene.analysed(), frame.derivative), scene.view.verticalOffset,
          scene.view.zoomFactor, HasStO2(scene.result)};
}

void DrawUpperTimeAxis(Canvas& canvas, const GraphFrame& frame, const ClockOffsets& clocks) {
  const GraphGeometry& g = frame.scene.geometry;
  const Placement& at = frame.placement;
  // TimeAxis holds only a span over these labels, so the vector has to live until DrawTimeAxis
  // returns.
  const std::vector<ScaleLabel> scaleLabels = UpperScaleLabels(g, ScaleInputsOf(frame), at);
  const TimeAxis upper{frame.scene.result.resultTime, clocks.clockOffset,
                       at.ScreenY(kUpperTop),         at.ScreenY(kUpperTop + g.upperHeight),
                       at.ScreenY(kUpperTop + 4),     scaleLabels};
  DrawTimeAxis(canvas, g, frame.scale, frame.tickStep, upper, at);
}

void DrawTimeAxes(Canvas& canvas, const GraphFrame& frame, const ClockOffsets& clocks) {
  const GraphGeometry& g = frame.scene.geometry;
  DrawUpperTimeAxis(canvas, frame, clocks);
  const std::vector<ScaleLabel> scaleLabels = LowerScaleLabels(
      g, frame.kind, HasStO2(frame.scene.result), frame.scene.analysed().stO2Corrected);
  // The lower axis has its own times and clock offset but shares the horizontal scale and the tick
  // step, which was derived from resultTime.
  const TimeAxis lower{frame.scene.result.selectedTime,
                       clocks.selectedClockOffset,
                       LowerTop(g),
                       LowerTop(g) + g.lowerHeight,
                       LowerTop(g) + 4,
                       scaleLabels};
  DrawTimeAxis(canvas, g, frame.scale, frame.tickStep, lower);
}

GraphFrame MakeGraphFrame(const GraphScene& scene, const GraphInputs& inputs,
                          const Placement& placement) {
  const bool derivative = IsDerivative(inputs);
  const HorizontalScale scale = MakeHorizontalScale(scene.view, scene.result.resultLength,
                                                    derivative, scene.geometry, placement);
  // These values are matched to GraphFrame by position, so a change in the order of its members
  // must be repeated here.
  return {scene,
          EffectiveKind(scene.loaded),
          derivative,
          IsComparison(inputs),
          inputs.choices.halfWidth,
          scale,
          TickStep(scale, scene.result.resultTime, PlotWidth(scene.geometry)),
          placement,
          PixelColumns(scale),
          inputs.listSelection,
          inputs.highlighted};
}

// The curves over what `beneath` draws, and the axes and marks of the data between them.
void DrawData(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs, int32_t index,
              const ClockOffsets& clocks, PolylineCache& polylines,
              const Canvas::Beneath& beneath) {
  const GraphFrame frame = MakeGraphFrame(scene, inputs, {});
  // The curves of both graphs share the columns: one batch holds them all.
  SeriesBatch batch(frame.columns, polylines);
  AddUpperCurves(batch, frame);
  AddSelectedCurves(batch, frame);
  // The callback captures locals by reference, so DrawCurves must be done with it before this
  // function returns. Inside it, beneath() comes first because it fills the surface with white and
  // would wipe out axes and marks drawn earlier.
  canvas.DrawCurves(batch, [&] {
    beneath();
    DrawTimeAxes(canvas, frame, clocks);
    DrawSelectedEventLines(canvas, frame, index);
    DrawTaskStart(canvas, frame);
  });
}

void DrawUnitLabels(Canvas& canvas, const GraphGeometry& g, bool hasStO2,
                    const Placement& placement) {
  canvas.SetFont(FontRole::Bold);
  const int32_t y = placement.ScreenY(32);
  canvas.DrawText(placement.ScreenX(g.graphWidth - 46), y, u"[mM]", kTextGrey);
  if (hasStO2) canvas.DrawText(placement.ScreenX(12), y, u"StO2[%]", kTextGrey);
}

// Works without a GraphFrame, so the grid and its labels can be drawn even when nothing is loaded.
UpperScaleInputs ScaleInputsOf(const GraphScene& scene, const GraphInputs& inputs) {
  const LoadedSet& loaded = scene.loaded;
  const bool centred = UpperCentred(scene.analysed(), IsDerivative(inputs));
  return {EffectiveKind(loaded), centred, scene.view.verticalOffset, scene.view.zoomFactor,
          HasStO2(scene.result)};
}

void DrawRectangle(Canvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  canvas.MoveTo(left, top);
  canvas.LineTo(right, top);
  canvas.LineTo(right, bottom);
  canvas.LineTo(left, bottom);
  canvas.LineTo(left, top);
}

// Two one-pixel frames around each graph.
void DrawFrames(Canvas& canvas, const GraphGeometry& g) {
  const int32_t right = PlotRight(g), upperBottom = kUpperTop + g.upperHeight;
  const int32_t lowerTop = LowerTop(g), lowerBottom = lowerTop + g.lowerHeight;
  SelectPen(canvas, kPenFrame);
  DrawRectangle(canvas, kPlotLeft, kUpperTop, right, upperBottom);
  DrawRectangle(canvas, kPlotLeft - 1, kUpperTop - 1, right + 1, upperBottom + 1);
  DrawRectangle(canvas, kPlotLeft, lowerTop, right, lowerBottom);
  DrawRectangle(canvas, kPlotLeft - 1, lowerTop - 1, right + 1, lowerBottom + 1);
}

}  // namespace

// The muscle instrument has a fixed list, with StO2 in it whether or not the result holds any. For
// other instruments the optional curves come first: with StO2 and superficial data present the
// order is StO2, DxHb4, OxHb4, ToHb35, DxHb35, OxHb35. Visibility is not considered here;
// AddUpperCurves skips hidden curves.
std::vector<Curve> CurveDrawingOrder(DeviceKind kind, const AnalysisResult& result) {
  if (kind == DeviceKind::Muscle) return {Curve::StO2, Curve::ToHb, Curve::DxHb, Curve::OxHb};
  std::vector<Curve> order;
  if (HasStO2(result)) order.push_back(Curve::StO2);
  if (HasSuperficial(result)) order.insert(order.end(), {Curve::DxHb4, Curve::OxHb4});
  order.insert(order.end(), {Curve::ToHb35, Curve::DxHb35, Curve::OxHb35});
  return order;
}

// Each text is settled on its own, so recordings of one subject with different start times give a
// subject and an empty start.
SubjectAndStartTexts SubjectAndStart(const LoadedSet& loaded, const GraphInputs& inputs) {
  return {HeaderText(loaded, inputs, &Recording::subjectName),
          HeaderText(loaded, inputs, &Recording::startDateTime)};
}

void DrawUpperGraph(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs,
                    const Placement& placement, Pen taskStartPen) {
  DrawSpreadBands(canvas, scene, inputs, placement);
  DrawUnitLabels(canvas, scene.geometry, HasStO2(scene.result), placement);
  DrawUpperGridAndScales(canvas, scene.geometry, ScaleInputsOf(scene, inputs), placement);
  // With nothing loaded the page still gets its unit labels, grid and scales, but no time axis or
  // curves.
  if (scene.loaded.count() <= 0) return;
  const GraphFrame frame = MakeGraphFrame(scene, inputs, placement);
  const ClockOffsets clocks =
      ComputeClockOffsets(scene.loaded, scene.result, ShownDataset(scene.loaded, inputs));
  DrawUpperTimeAxis(canvas, frame, clocks);
  if (TaskStartShown(frame)) DrawUpperTaskStart(canvas, frame, taskStartPen);
  // Drawn once, for a page: nothing is kept.
  PolylineCache polylines;
  // The cache is declared before the batch that refers to it, so it is destroyed after it. The
  // callback passed below is empty because everything beneath the curves is already on the canvas.
  SeriesBatch batch(frame.columns, polylines);
  AddUpperCurves(batch, frame);
  canvas.DrawCurves(batch, {});
}

// Counts half-width cells: code units above 254 take two, others one, so "被験者 " with its trailing
// space measures 7. A surrogate pair counts as 4, since each of its halves is above 254.
int32_t HeaderTextWidth(std::u16string_view text) {
  int32_t width = 0;
  for (const char16_t unit : text) width += unit > 254 ? 2 : 1;
  return width;
}

void DrawHeader(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs, int32_t index) {
  const GraphGeometry& g = scene.geometry;
  const AnalysisResult& result = scene.result;
  canvas.SetFont(FontRole::Title);
  const bool comparison = IsComparison(inputs);
  canvas.DrawText(
      20, kMarkY,
      Tr(comparison ? PALLVANE_TR("Graph", "比較　　") : PALLVANE_TR("Graph", "加算平均")),
      kTextGrey);
  const std::vector<CurveMark> marks = MarkLayout(EffectiveKind(scene.loaded), g.screenWidth,
                                                  HasStO2(result), HasSuperficial(result));
  DrawCurveMarks(canvas, marks, scene.view.curveVisible);
  DrawUnitLabels(canvas, g, HasStO2(result), {});
  // The font is canvas state, and DrawUnitLabels has just switched it to bold, so the order of
  // these calls decides how this text looks. The index is shown counting from 1, in the gap
  // between the graphs (upperHeight + 50 to upperHeight + 80).
  canvas.DrawText(12, g.upperHeight + 60, FormatAscii("[%d]", index + 1), kTextGrey);
  DrawSubjectAndStart(canvas, scene, inputs);
}

void RenderGraphs(int32_t index, const GraphScene& scene, const GraphInputs& inputs,
                  RenderState& state, Canvas& canvas) {
  // A call arriving while a redraw is under way returns at once and is not queued; the canvas and
  // the polyline cache stay with the redraw already running.
  if (state.renderBusy) return;
  const BusyScope busy(state.renderBusy);
  state.lastRenderClock = SteadyMilliseconds();
  const GraphGeometry& g = scene.geometry;
  const LoadedSet& loaded = scene.loaded;
  const ClockOffsets clocks =
      ComputeClockOffsets(loaded, scene.result, ShownDataset(loaded, inputs));
  const auto background = [&] {
    canvas.FillRect(1, 1, g.graphWidth - 1, g.graphHeight - 1, kWhite);
    DrawSpreadBands(canvas, scene, inputs);
    DrawHeader(canvas, scene, inputs, index);
    DrawUpperGridAndScales(canvas, g, ScaleInputsOf(scene, inputs));
    DrawLowerGridAndScales(canvas, g, EffectiveKind(loaded), HasStO2(scene.result),
                           scene.analysed().stO2Corrected);
  };
  // An index outside the loaded recordings is not an error: the background is drawn alone, as with
  // nothing loaded.
  if (loaded.count() > 0 && index >= 0 && index < loaded.count()) {
    // The background is drawn while the curves' points are found.
    DrawData(canvas, scene, inputs, index, clocks, state.polylines, background);
  } else {
    background();
  }
  // Curves are clamped to the graph's edges and may run along them, so the frames go on top last,
  // just before the picture is presented.
  DrawFrames(canvas, g);
  canvas.Present();
}

}  // namespace pallvane
