// The graph view: both graphs drawn into an off-screen canvas and handed over in one step.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/analysis_choices.h"
#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/canvas.h"
#include "view/drawing_tools.h"
#include "view/graph_scales.h"
#include "view/polyline_cache.h"
#include "view/view_state.h"

namespace pallvane {

// What the window reads from its controls at every redraw.
struct GraphInputs {
  AnalysisChoices choices;
  int32_t listSelection = -1;  // list 1003; -1 when nothing is selected
  int32_t highlighted = -1;    // comparison: the recording the pointer points at, drawn bright
};

// What a redraw reads. During a drag the view holds the preview window and offset.
struct GraphScene {
  const LoadedSet& loaded;
  const AnalysisResult& result;
  const ViewState& view;
  const GraphGeometry& geometry;

  // The recordings as the analysis read them (baseline-corrected or filtered when chosen): the
  // gap rule and the scale of the curves the result holds follow them.
  const LoadedSet& analysed() const { return AnalysisInput(loaded, result.prepared); }
};

// Kept between redraws by the window.
struct RenderState {
  bool renderBusy = false;      // set while a redraw runs; a nested call draws nothing
  int64_t lastRenderClock = 0;  // steady clock in ms at the start of the last redraw
  PolylineCache polylines;      // the curves of the last redraw
};

// Repaints both graphs. `index` is the dataset whose number stands above the lower graph and whose
// marks it shows; with no valid index only the header, grid, scales and frames are drawn.
void RenderGraphs(int32_t index, const GraphScene& scene, const GraphInputs& inputs,
                  RenderState& state, Canvas& canvas);

// The title, subject and start texts, the curve marks and the unit labels.
void DrawHeader(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs, int32_t index);

// The subject and start texts of the header: in mean mode those every dataset shares (else
// empty), in comparison mode those of the dataset selected in the list (dataset 0 when none is).
struct SubjectAndStartTexts {
  std::u16string subject;
  std::u16string start;
};
SubjectAndStartTexts SubjectAndStart(const LoadedSet& loaded, const GraphInputs& inputs);

// The upper graph alone, placed on a device as the printed page shows it: the unit labels, the
// grid with its scale labels, the time lines with their labels, the task-start line (with
// `taskStartPen`) and its label, and the curves. No frame, header texts or background.
void DrawUpperGraph(Canvas& canvas, const GraphScene& scene, const GraphInputs& inputs,
                    const Placement& placement, Pen taskStartPen);

// The width of a header text: 2 for every unit above 254, else 1.
int32_t HeaderTextWidth(std::u16string_view text);
// Screen pixels per header text width unit in the title font.
inline constexpr int32_t kHeaderUnitWidth = 10;

}  // namespace pallvane
