// The lower graph: the selected recording with its event marks, always in standard form.
#include <algorithm>

#include "text/translation.h"
#include "view/drawing_tools.h"
#include "view/graph_frame.h"

namespace pallvane {
namespace {

// With a graphHeight of 690 the graphs are 450 and 150 high, which puts the mark texts at y 660,
// below both.
int32_t MarkTextY(const GraphGeometry& g) {
  return g.upperHeight + g.lowerHeight + 60;
}

// Uses the pen in force, so the caller selects its pen before calling this.
void DrawLowerEventLine(Canvas& canvas, const GraphGeometry& g, int32_t x) {
  canvas.MoveTo(x, LowerTop(g));
  canvas.LineTo(x, LowerTop(g) + g.lowerHeight);
}

// Marks at position 0 are never drawn.
bool MarkShown(const HorizontalScale& scale, int32_t position) {
  return position > 0 && scale.Shows(position);
}

// Beside a shown task-start line the text moves one line up unless it clears the task-start time
// label ("mm:ss" or "hh:mm:ss").
int32_t TaskEndTextY(const GraphFrame& frame, int32_t x) {
  const GraphGeometry& g = frame.scene.geometry;
  // Without a task-start line there is no time label to avoid, so the text keeps the common row.
  if (!TaskStartShown(frame)) return MarkTextY(g);
  const int32_t taskStartX = frame.scale.EventLineX(frame.scene.result.alignIndex);
  // From 3600 s on the label has an hour part and needs 64 pixels instead of 40; a missing time,
  // -1, takes the 40.
  const int32_t clearance = SelectedTaskStartTime(frame.scene.result) < 3600 ? 40 : 64;
  // With a graphWidth of 930, the start line at x 200 and a start before one hour, x from 241 to
  // 823 keeps the common row. Nearer the start line, or within 106 pixels of the right edge, the
  // text goes 18 pixels up.
  const bool clear = taskStartX + clearance < x && x < g.graphWidth - 106;
  return clear ? MarkTextY(g) : MarkTextY(g) - 18;
}

void DrawTaskEnd(Canvas& canvas, const GraphFrame& frame) {
  const AnalysisResult& result = frame.scene.result;
  const GraphGeometry& g = frame.scene.geometry;
  const int32_t p = result.selectedTaskEndPos;
  // An end at or before the alignment position is left out, line and text alike.
  if (!MarkShown(frame.scale, p) || p <= result.alignIndex) return;
  const int32_t x = frame.scale.EventLineX(p);
  SelectPen(canvas, kPenTaskEnd);
  DrawLowerEventLine(canvas, g, x);
  // The line is already drawn here; close to the right edge only the text is dropped. With the
  // start line shown, TaskEndTextY lifts the text instead.
  if (!TaskStartShown(frame) && x >= g.graphWidth - 106) return;
  canvas.DrawText(x + 4, TaskEndTextY(frame, x), Tr(PALLVANE_TR("Graph", "タスク終了")),
                  kTaskEndText);
}

void DrawResetMarks(Canvas& canvas, const GraphFrame& frame, const Recording& dataset) {
  const GraphGeometry& g = frame.scene.geometry;
  // The clamp bounds the index into selectedResetPos: a negative count draws nothing, and a count
  // above kMaxMarks stops there.
  const int32_t count = std::clamp(dataset.resetCount, 0, kMaxMarks);
  for (int32_t r = 0; r < count; ++r) {
    const int32_t p = frame.scene.result.selectedResetPos[r];
    if (!MarkShown(frame.scale, p)) continue;
    const int32_t x = frame.scale.EventLineX(p);
    SelectPen(canvas, kPenReset);
    DrawLowerEventLine(canvas, g, x);
    // The second line, one pixel to the right, widens the mark; the text at x + 4 starts beyond
    // both.
    DrawLowerEventLine(canvas, g, x + 1);
    canvas.DrawText(x + 4, MarkTextY(g), u"RESET", kMarkerColor[9]);
  }
}

// Lines of every digit first, then the digits, so that no line crosses a digit.
void DrawNumberedMarks(Canvas& canvas, const GraphFrame& frame, const Recording& dataset) {
  const GraphGeometry& g = frame.scene.geometry;
  const auto& positions = frame.scene.result.selectedMarkPos;
  // Both passes walk the same marks with the same checks, so each line drawn in the first gets its
  // digit in the second.
  for (const bool digitsPass : {false, true}) {
    for (int digit = 1; digit <= kDigitCount; ++digit) {
      // One selection serves all marks of the digit; the text pass needs no pen, as DrawText takes
      // its colour directly.
      if (!digitsPass) SelectPen(canvas, MarkerPen(digit));
      const int32_t count = std::clamp(dataset.numberedMarkCount[digit - 1], 0, kMaxMarks);
      for (int32_t m = 0; m < count; ++m) {
        const int32_t p = positions[digit - 1][m];
        if (!MarkShown(frame.scale, p)) continue;
        const int32_t x = frame.scale.EventLineX(p);
        if (digitsPass) {
          canvas.DrawText(x + 4, MarkTextY(g), FormatAscii("%d", digit), kMarkerColor[digit - 1]);
        } else {
          DrawLowerEventLine(canvas, g, x);
          DrawLowerEventLine(canvas, g, x + 1);
        }
      }
    }
  }
}

// A negative time marks a position without a sample, while time 0 counts as one. Positions beyond
// the recording's end are also without a sample, so callers may ask about any position of the
// view.
bool HasSample(const AnalysisResult& result, int32_t p) {
  return p >= 0 && p < static_cast<int32_t>(result.selectedTime.size()) &&
         result.selectedTime[p] >= 0;
}

}  // namespace

// Gives -1 when the alignment position lies outside the selected recording.
int32_t SelectedTaskStartTime(const AnalysisResult& result) {
  const int32_t p = result.alignIndex;
  return p >= 0 && p < static_cast<int32_t>(result.selectedTime.size()) ? result.selectedTime[p]
                                                                        : -1;
}

// The mark counts come from recordings[index] but the positions from the result, so index must be
// a valid index and name the recording that the result's selected data belongs to. The bold font
// set here serves all three kinds of mark and stays in force afterwards.
void DrawSelectedEventLines(Canvas& canvas, const GraphFrame& frame, int32_t index) {
  canvas.SetFont(FontRole::Bold);
  DrawTaskEnd(canvas, frame);
  const Recording& dataset = frame.scene.loaded.recordings[index];
  DrawResetMarks(canvas, frame, dataset);
  DrawNumberedMarks(canvas, frame, dataset);
}

// Only adds to the batch; the drawing is left to whoever owns it. The view is first narrowed to
// the stretch that has samples, which all curves then share.
void AddSelectedCurves(SeriesBatch& batch, const GraphFrame& frame) {
  const AnalysisResult& result = frame.scene.result;
  const HorizontalScale& scale = frame.scale;
  // In a view of 100 to 400 with samples from 150 to 380, first becomes 150 and end 380.
  int32_t first = scale.viewStart;
  while (first < scale.end && !HasSample(result, first)) ++first;
  int32_t end = scale.end;  // the last position with a sample, searched down from E inclusive
  while (end >= scale.viewStart && !HasSample(result, end)) --end;
  // No sample in view leaves nothing to add, and neither does a single sample at position 0.
  if (first >= scale.end || end < scale.viewStart || end <= 0) return;
  const LoadedSet& analysed = frame.scene.analysed();
  for (const Curve curve : CurveDrawingOrder(frame.kind, result)) {
    if (!frame.scene.view.curveVisible[CurveIndex(curve)]) continue;
    const std::vector<float>& values = result.selectedSmooth[CurveIndex(curve)];
    // The first false is the derivative switch, kept off here whatever the upper graph shows.
    const SeriesSource source{values,
                              false,
                              0,
                              0,
                              0,
                              ShownGaps(analysed, curve),
                              SummaryOf(result.selectedSummary[CurveIndex(curve)], values)};
    const VerticalMap map =
        LowerCurveMap(curve, frame.kind, LowerCentred(analysed), frame.scene.geometry);
    const Pen pen = CurvePen(curve, true);
    batch.Add(pen.colour, pen.width, source, map, first, end);
  }
}

}  // namespace pallvane
