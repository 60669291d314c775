// The mouse and the modifier keys on the graph area: mark clicks, where a drag may start, the
// horizontal and vertical drag segments, the Shift and Ctrl modes, leaving the graph area and the
// preview a redraw shows during a drag.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "view/drag.h"

namespace pallvane {
namespace {

// A 1024 x 1050 screen: W = 994 (plot columns 10 .. 983, plot width 974), H = 810, q = 180,
// U = 540; upper graph 50 .. 589, gap 590 .. 619, lower graph 620 .. 799; offsets within
// -1080 .. 1080. The window starts at 1000 with the plot width, in a result of 5000 positions.
class DragTest : public ::testing::Test {
 protected:
  // The window is exactly as long as the plot is wide, 1974 - 1000 = 974, so a release has nothing
  // to widen unless a test sets a shorter window first.
  DragTest() {
    inputs.geometry = MakeGraphGeometry(1024, 1050);
    inputs.datasetCount = 1;
    inputs.resultLength = 5000;
    view.viewStart = 1000;
    view.viewEnd = 1974;
    view.curveVisible = InitialCurveVisible();
  }

  void SetWindow(int32_t start, int32_t end) {
    view.viewStart = start;
    view.viewEnd = end;
  }

  // Presses at the first point and moves through the others, without releasing.
  void PressAndMove(std::initializer_list<Point> path) {
    // The path needs at least one point, as the first is read without a check. The result of the
    // press is ignored, because starting a drag asks for no redraw.
    DragButtonDown(drag, view, inputs, *path.begin());
    for (auto it = path.begin() + 1; it != path.end(); ++it) DragMouseMove(drag, view, inputs, *it);
  }
  // The release has to report a change to redraw, so this suits only paths that are still dragging
  // at their last point; a path that leaves the graph area has already ended its drag.
  void DragThrough(std::initializer_list<Point> path) {
    PressAndMove(path);
    EXPECT_TRUE(DragButtonUp(drag, view, inputs));
  }

  void ExpectView(int32_t start, int32_t end, int32_t offset) const {
    EXPECT_EQ(view.viewStart, start);
    EXPECT_EQ(view.viewEnd, end);
    EXPECT_EQ(view.verticalOffset, offset);
  }

  DragInputs inputs;
  DragState drag;
  ViewState view;
};

// The cases probe both sides of each border. In height, 24 still hits while 4 and 25 miss; the
// StO2 mark of the wide muscle screen covers x 640 to 739, so 639 and 740 miss. That mark reacts
// even with hasStO2 false, unlike the one of the brain kind.
TEST_F(DragTest, MarkClickTogglesOnlyTheDrawnMarkUnderThePoint) {
  struct Case {
    const char* name;
    DeviceKind kind;
    int32_t screenWidth;
    bool hasStO2;
    bool hasSuperficial;
    Point point;
    std::optional<Curve> toggled;
  };
  const Case cases[] = {
      {"brain narrow StO2", DeviceKind::Brain, 1024, true, false, {470, 10}, Curve::StO2},
      {"brain narrow, no superficial marks", DeviceKind::Brain, 1024, true, false, {700, 10}, {}},
      {"brain narrow superficial OxHb",
       DeviceKind::Brain,
       1024,
       true,
       true,
       {700, 10},
       Curve::OxHb4},
      {"brain narrow, StO2 mark not drawn", DeviceKind::Brain, 1024, false, false, {470, 10}, {}},
      {"brain word is text only", DeviceKind::Brain, 1024, true, true, {130, 10}, {}},
      {"brain narrow DxHb35 last column",
       DeviceKind::Brain,
       1024,
       false,
       false,
       {359, 24},
       Curve::DxHb35},
      {"above the mark row", DeviceKind::Brain, 1024, true, false, {470, 4}, {}},
      {"below the mark row", DeviceKind::Brain, 1024, true, false, {470, 25}, {}},
      {"muscle wide StO2 first column",
       DeviceKind::Muscle,
       1280,
       false,
       false,
       {640, 10},
       Curve::StO2},
      {"muscle wide StO2 last column",
       DeviceKind::Muscle,
       1280,
       false,
       false,
       {739, 24},
       Curve::StO2},
      {"muscle wide, between ToHb and StO2", DeviceKind::Muscle, 1280, false, false, {639, 10}, {}},
      {"muscle wide, after StO2", DeviceKind::Muscle, 1280, false, false, {740, 10}, {}},
      {"muscle narrow OxHb", DeviceKind::Muscle, 1024, false, false, {180, 10}, Curve::OxHb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputs.geometry = MakeGraphGeometry(c.screenWidth, 1050);
    inputs.markKind = c.kind;
    inputs.hasStO2 = c.hasStO2;
    inputs.hasSuperficial = c.hasSuperficial;
    view.curveVisible = InitialCurveVisible();
    // The whole set of flags is compared, not just the clicked one, so a click that also changed a
    // neighbouring curve would fail.
    auto expected = view.curveVisible;
    if (c.toggled) expected[CurveIndex(*c.toggled)] ^= 1;

    // The return value tells the caller whether to redraw: true when a mark was toggled, false
    // when the click hit nothing.
    EXPECT_EQ(DragButtonDown(drag, view, inputs, c.point), c.toggled.has_value());
    EXPECT_EQ(view.curveVisible, expected);
    EXPECT_EQ(drag.dragActive, 0);  // the header starts no drag
  }
}

TEST_F(DragTest, InputsFollowTheStoreAndTheCurveCounts) {
  auto loaded = std::make_unique<LoadedSet>();
  auto result = std::make_unique<AnalysisResult>();
  loaded->recordings.resize(2);
  loaded->deviceKind = DeviceKind::Brain;
  result->resultLength = 3000;
  // A count for a single superficial curve is enough to have the superficial marks drawn; the
  // count of StO2 stays zero.
  result->curveDatasetCount[CurveIndex(Curve::DxHb4)] = 1;
  DragInputs made = MakeDragInputs(*loaded, *result, inputs.geometry);
  EXPECT_EQ(made.datasetCount, 2);
  EXPECT_EQ(made.resultLength, 3000);
  EXPECT_FALSE(made.hasStO2);
  // The superficial marks are drawn, so they are clickable; the StO2 mark is not.
  EXPECT_TRUE(DragButtonDown(drag, view, made, {780, 10}));
  // DxHb4 is hidden at first, so the click turns it on, while the StO2 click further down turns a
  // visible curve off.
  EXPECT_EQ(view.curveVisible[CurveIndex(Curve::DxHb4)], 1);
  EXPECT_FALSE(DragButtonDown(drag, view, made, {470, 10}));

  loaded->deviceKind = DeviceKind::Muscle;
  result->curveDatasetCount = {};
  // The inputs are made anew after the store has changed, since those made before still describe a
  // brain recording on a narrow screen.
  made = MakeDragInputs(*loaded, *result, MakeGraphGeometry(1280, 1050));
  EXPECT_TRUE(DragButtonDown(drag, view, made, {640, 10}));  // muscle StO2 always drawn
  EXPECT_EQ(view.curveVisible[CurveIndex(Curve::StO2)], 0);
}

// With no datasets, both a mark that worked a moment ago and a point inside the upper graph are
// ignored, so neither a toggle nor a drag can happen on an empty screen.
TEST_F(DragTest, SecondClickShowsTheCurveAgainAndNothingWithoutDatasets) {
  inputs.hasStO2 = true;
  const auto initial = view.curveVisible;
  EXPECT_TRUE(DragButtonDown(drag, view, inputs, {470, 10}));
  EXPECT_TRUE(DragButtonDown(drag, view, inputs, {470, 10}));
  EXPECT_EQ(view.curveVisible, initial);

  inputs.datasetCount = 0;
  EXPECT_FALSE(DragButtonDown(drag, view, inputs, {470, 10}));
  EXPECT_FALSE(DragButtonDown(drag, view, inputs, {500, 300}));
  EXPECT_EQ(view.curveVisible, initial);
  EXPECT_EQ(drag.dragActive, 0);
}

TEST_F(DragTest, DragStartsOnlyInsideAGraphBand) {
  struct Case {
    Point point;
    std::optional<int32_t> graph;
  };
  // Both ends of each band belong to it: rows 50 to 589 give graph 0, rows 620 to 799 give graph
  // 1, and columns 10 to 983 are valid in both. The gap between the graphs starts nothing.
  const Case cases[] = {
      {{500, 49}, {}},  {{500, 50}, 0},  {{500, 589}, 0}, {{500, 590}, {}},
      {{500, 619}, {}}, {{500, 620}, 1}, {{500, 799}, 1}, {{500, 800}, {}},
      {{9, 300}, {}},   {{10, 300}, 0},  {{983, 700}, 1}, {{984, 300}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
    // An accepted press leaves the drag active, so without this reset a later refused press would
    // still find dragActive at 1.
    drag = DragState{};
    EXPECT_FALSE(DragButtonDown(drag, view, inputs, c.point));  // a drag start needs no redraw
    EXPECT_EQ(drag.dragActive, c.graph ? 1 : 0);
    if (c.graph) {
      EXPECT_EQ(drag.dragGraph, *c.graph);
      EXPECT_EQ(drag.dragAnchorX, c.point.x);
      EXPECT_EQ(drag.dragCurY, c.point.y);
    }
  }
}

// Pulling the curves left brings later times into view, so the shift is the press x minus the
// current x: 600 - 500 = 100 takes the start from 1000 to 1100.
TEST_F(DragTest, HorizontalDragMovesTheWindowOnePositionPerPixel) {
  struct Case {
    const char* name;
    int32_t start, end;  // window before
    int32_t fromX, toX;
    int32_t y;
    int32_t expectedStart, expectedEnd;
  };
  // In the third case the shift of 200 would give 4100, but a window of 974 may start no later
  // than 5000 - 974 - 1 = 4025. In the fifth the move gives 1100 .. 1600, and the release then
  // lengthens it to the plot width, 1100 + 974 = 2074.
  const Case cases[] = {
      {"100 left: later times", 1000, 1974, 600, 500, 300, 1100, 2074},
      {"right: earlier times", 1000, 1974, 500, 600, 300, 900, 1874},
      {"limited to resultLength - L - 1", 3900, 4874, 700, 500, 300, 4025, 4999},
      {"limited to 0", 50, 1024, 500, 600, 300, 0, 974},
      {"release widens to the plot width", 1000, 1500, 600, 500, 300, 1100, 2074},
      {"lower graph moves the window too", 1000, 1974, 600, 500, 700, 1100, 2074},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(c.start, c.end);
    // The middle point lies one pixel lower, so a slight wobble must not count as a turn. It also
    // shows that the shift is measured from the press and not added up from move to move.
    DragThrough({{c.fromX, c.y}, {(c.fromX + c.toX) / 2, c.y + 1}, {c.toX, c.y}});
    ExpectView(c.expectedStart, c.expectedEnd, 0);
    EXPECT_EQ(drag.dragActive, 0);
  }
}

// A drag is made of segments, and a turn commits the one that ends. The three level points move
// the window by 100; the step from (500, 300) to (500, 310) is purely vertical and closes that
// segment. The offset stays at 1000 until the vertical segment is committed in its turn.
TEST_F(DragTest, TurnToVerticalCommitsTheHorizontalPartAtTheTurn) {
  view.verticalOffset = 1000;
  PressAndMove({{600, 300}, {550, 300}, {500, 300}, {500, 310}});
  ExpectView(1100, 2074, 1000);  // committed at the turn, without widening
  EXPECT_EQ(drag.dragDirection, 1);
  EXPECT_TRUE(DragMouseMove(drag, view, inputs, {500, 500}));
  ExpectView(1100, 2074, 1000);  // the vertical part waits for the release
  EXPECT_TRUE(DragButtonUp(drag, view, inputs));
  ExpectView(1100, 2074, 1080);  // 1000 + 200, limited to 2U
}

// The 3 pixels to the left form a horizontal segment of their own, so the start goes to 1003 in
// both graphs. The vertical part then counts only for a press in the upper graph: -1000 - 150 =
// -1150 is limited to -1080, while the lower graph keeps its offset of 40.
TEST_F(DragTest, SteepDragMovesUpperCurvesButOnlyTheWindowOfTheLowerGraph) {
  struct Case {
    const char* name;
    int32_t y;  // press height; the drag goes 3 left, then 150 down or up
    int32_t dy;
    int32_t offset;  // before
    int32_t expectedStart, expectedOffset;
  };
  const Case cases[] = {
      {"upper down", 300, 150, 0, 1003, 150},
      {"upper up, limited to -2U", 300, -150, -1000, 1003, -1080},
      {"lower: window by the small horizontal part", 650, 150, 40, 1003, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(1000, 1974);
    view.verticalOffset = c.offset;
    DragThrough({{600, c.y}, {597, c.y}, {597, c.y + c.dy}});
    ExpectView(c.expectedStart, c.expectedStart + 974, c.expectedOffset);
  }
}

TEST_F(DragTest, TurnBackToHorizontalCommitsTheVerticalPart) {
  PressAndMove({{600, 300}, {600, 400}});  // vertical from the first move
  EXPECT_EQ(drag.dragDirection, 1);
  EXPECT_EQ(view.verticalOffset, 0);
  // This step goes 50 to the left and 5 down, so the direction turns to horizontal. The vertical
  // part is committed up to the height of this very point, 405 - 300 = 105, not just to the 400 of
  // the point before.
  DragMouseMove(drag, view, inputs, {550, 405});
  EXPECT_EQ(view.verticalOffset, 105);
  EXPECT_EQ(drag.dragDirection, 0);
  EXPECT_TRUE(DragButtonUp(drag, view, inputs));
  ExpectView(1050, 2024, 105);  // the new segment starts at (600, 400)
}

// Shift keeps viewStart and moves viewEnd by the distance dragged to the left. Unlike a moved
// window, which ends at resultLength - 1 at the latest, the end may reach resultLength itself.
TEST_F(DragTest, ShiftDragChangesOnlyTheEndOfTheWindow) {
  struct Case {
    const char* name;
    int32_t end;  // before; viewStart is 1000
    int32_t resultLength;
    int32_t fromX, toX;
    int32_t expectedEnd;
  };
  // In the fourth case 2174 - 500 = 1674 is raised to the shortest range allowed, 1000 + 974 =
  // 1974. In the last one 1300 - 100 = 1200 is raised to 1974 too and then cut to the result
  // length 1500, so the upper limit has the last word.
  const Case cases[] = {
      {"200 left grows it", 1974, 5000, 700, 500, 2174},
      {"grows at most to resultLength", 4900, 5000, 700, 500, 5000},
      {"right shrinks it", 2174, 5000, 500, 600, 2074},
      {"never below viewStart + W - 20", 2174, 5000, 300, 800, 1974},
      {"nor beyond a short result", 1300, 1500, 500, 600, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(1000, c.end);
    inputs.resultLength = c.resultLength;
    // The mode has to be set again for each case, since the release at the end of the one before
    // has cleared it.
    DragKeyDown(drag, ModifierKey::Shift, inputs.datasetCount);
    EXPECT_EQ(drag.rangeKeyMode, 1);
    DragThrough({{c.fromX, 300}, {c.toX, 300}});
    ExpectView(1000, c.expectedEnd, 0);
    EXPECT_EQ(drag.rangeKeyMode, 0);  // the release ends the mode
  }
}

TEST_F(DragTest, KeyModesApplyToTheWholeDragWithoutSegmentTurns) {
  struct Case {
    const char* name;
    ModifierKey key;
    int32_t y;  // press height
    int32_t expectedEnd, expectedOffset;
  };
  // 100 left, then 100 down: without a key the turn would move viewStart.
  const Case cases[] = {
      {"Shift: range by the full horizontal distance", ModifierKey::Shift, 300, 2074, 0},
      {"Ctrl: offset by the full vertical distance", ModifierKey::Ctrl, 300, 1974, 100},
      {"Ctrl in the lower graph changes nothing", ModifierKey::Ctrl, 650, 1974, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(1000, 1974);
    view.verticalOffset = 0;
    DragKeyDown(drag, c.key, inputs.datasetCount);
    // The path wobbles by 2 pixels, comes back and then goes straight down. With a key held, only
    // the distance between press and release along the axis of that key matters: 100 to the left
    // for Shift, 100 down for Ctrl.
    DragThrough({{600, c.y}, {550, c.y + 2}, {500, c.y}, {500, c.y + 100}});
    ExpectView(1000, c.expectedEnd, c.expectedOffset);
  }
}

// The key pressed first wins, and the second is ignored while a mode is set. The two modes
// therefore exclude each other, and code that finds one set need not check the other.
TEST_F(DragTest, KeyDownSetsAtMostOneModeAndOnlyWithDatasets) {
  DragKeyDown(drag, ModifierKey::Shift, 1);
  DragKeyDown(drag, ModifierKey::Ctrl, 1);
  EXPECT_EQ(drag.rangeKeyMode, 1);
  EXPECT_EQ(drag.verticalKeyMode, 0);

  drag = DragState{};
  DragKeyDown(drag, ModifierKey::Ctrl, 1);
  DragKeyDown(drag, ModifierKey::Shift, 1);
  EXPECT_EQ(drag.rangeKeyMode, 0);
  EXPECT_EQ(drag.verticalKeyMode, 1);

  drag = DragState{};
  DragKeyDown(drag, ModifierKey::Shift, 0);
  DragKeyDown(drag, ModifierKey::Ctrl, 0);
  EXPECT_EQ(drag.rangeKeyMode + drag.verticalKeyMode, 0);
}

// Letting go of the key commits what the mode has done so far, 1974 + 100 = 2074, and restarts the
// drag at the current point. Without the restart the next move would count the first 100 pixels a
// second time, now as a shift of the window.
TEST_F(DragTest, KeyUpDuringADragCommitsTheModeAndTheDragGoesOnFromThere) {
  DragKeyDown(drag, ModifierKey::Shift, inputs.datasetCount);
  PressAndMove({{600, 300}, {500, 300}});
  DragKeyUp(drag, view, inputs);
  ExpectView(1000, 2074, 0);
  EXPECT_EQ(drag.rangeKeyMode, 0);
  EXPECT_EQ(drag.dragActive, 1);
  DragMouseMove(drag, view, inputs, {450, 300});
  EXPECT_TRUE(DragButtonUp(drag, view, inputs));
  // The window is 1074 long by now, more than the plot width, so the release shifts it without
  // changing its length.
  ExpectView(1050, 2124, 0);  // only the 50 pixels after the key-up shift the window
}

TEST_F(DragTest, KeyUpOfCtrlMovesOnlyTheUpperGraph) {
  for (const int32_t y : {300, 650}) {
    SCOPED_TRACE(y);
    drag = DragState{};
    view.verticalOffset = 0;
    DragKeyDown(drag, ModifierKey::Ctrl, inputs.datasetCount);
    PressAndMove({{600, y}, {600, y + 80}});
    DragKeyUp(drag, view, inputs);
    // The press height decides: 300 lies in the upper graph, whose offset takes the 80 pixels, and
    // 650 in the lower one, which has no offset to move.
    EXPECT_EQ(view.verticalOffset, y == 300 ? 80 : 0);
    EXPECT_EQ(drag.verticalKeyMode, 0);
    DragButtonUp(drag, view, inputs);
  }
}

// If the key-up applied the Shift rule without a drag, the end would be raised towards the plot
// width and cut to the result length, so a mere tap would change 599 to 600.
TEST_F(DragTest, ShiftTappedOutsideADragLeavesTheViewAlone) {
  inputs.resultLength = 600;
  SetWindow(0, 599);  // shorter than the plot width
  DragKeyDown(drag, ModifierKey::Shift, inputs.datasetCount);
  DragKeyUp(drag, view, inputs);
  ExpectView(0, 599, 0);
  EXPECT_EQ(drag.rangeKeyMode, 0);
}

// What is committed is the movement up to the last point inside, not the point outside. In the
// Shift case 600 - 100 = 500 gives an end of 2000, where the outside x of 5 would give 2095; in
// the first vertical case 700 - 300 = 400 counts, not 510.
TEST_F(DragTest, LeavingTheGraphAreaCommitsAndEndsTheDrag) {
  struct Case {
    const char* name;
    std::optional<ModifierKey> key;
    Point press, last, outside;
    int32_t expectedStart, expectedEnd, expectedOffset;
  };
  // The window starts 500 long: leaving keeps its length where a release would widen it.
  const Case cases[] = {
      {"horizontal, out at the left", {}, {600, 300}, {500, 300}, {9, 300}, 1100, 1600, 0},
      {"horizontal, out at the right", {}, {600, 300}, {700, 300}, {984, 300}, 900, 1400, 0},
      {"vertical, out at the bottom", {}, {600, 300}, {600, 700}, {600, 810}, 1000, 1500, 400},
      {"lower graph, steep", {}, {600, 650}, {598, 790}, {598, 810}, 1002, 1502, 0},
      {"no movement", {}, {600, 300}, {600, 300}, {600, -1}, 1000, 1500, 0},
      {"Shift", ModifierKey::Shift, {600, 300}, {100, 300}, {5, 300}, 1000, 2000, 0},
      {"Ctrl", ModifierKey::Ctrl, {600, 300}, {500, 200}, {500, -1}, 1000, 1500, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(1000, 1500);
    view.verticalOffset = 0;
    if (c.key) DragKeyDown(drag, *c.key, inputs.datasetCount);
    PressAndMove({c.press, c.last});
    EXPECT_TRUE(DragMouseMove(drag, view, inputs, c.outside));  // the end is redrawn
    ExpectView(c.expectedStart, c.expectedEnd, c.expectedOffset);
    EXPECT_EQ(drag.dragActive, 0);
    // The modes end together with the drag, even though the key may still be held down. The next
    // case relies on this, as it starts without resetting the drag.
    EXPECT_EQ(drag.rangeKeyMode + drag.verticalKeyMode, 0);

    // Coming back does not resume the drag, and the release finds nothing to commit.
    EXPECT_FALSE(DragMouseMove(drag, view, inputs, c.press));
    EXPECT_FALSE(DragButtonUp(drag, view, inputs));
    ExpectView(c.expectedStart, c.expectedEnd, c.expectedOffset);
  }
}

TEST_F(DragTest, LeavingWithoutMovementKeepsAWindowThatEndsAtTheResultEnd) {
  // The window is 4000 long, so the limit for its start is 5000 - 4000 - 1 = 999. Even a shift by
  // 0 would turn 1000 .. 5000 into 999 .. 4999, so a drag without movement must skip the shift.
  SetWindow(1000, 5000);  // as the Shift rule may leave it; moving it would pull viewStart back
  PressAndMove({{600, 300}, {600, 300}, {600, 820}});
  EXPECT_EQ(drag.dragActive, 0);
  ExpectView(1000, 5000, 0);
}

// Each case is checked twice, first as a preview and then as the real release with the same
// expected numbers, so the two cannot drift apart unnoticed.
TEST_F(DragTest, PreviewShowsWhatTheReleaseWouldCommitAndLeavesTheViewAlone) {
  struct Case {
    const char* name;
    std::optional<ModifierKey> key;
    Point press, current;
    int32_t expectedStart, expectedEnd, expectedOffset;
  };
  // Only the horizontal cases are widened, and that includes a press without movement, as a drag
  // counts as horizontal until it turns. Vertical, Shift and Ctrl drags keep the short window of
  // 500 apart from their own change.
  const Case cases[] = {
      {"horizontal, widened to the plot width", {}, {600, 300}, {500, 300}, 1100, 2074, 20},
      {"still", {}, {600, 300}, {600, 300}, 1000, 1974, 20},
      {"vertical in the upper graph", {}, {600, 300}, {600, 400}, 1000, 1500, 120},
      {"vertical in the lower graph", {}, {600, 650}, {598, 790}, 1002, 1502, 20},
      {"Shift", ModifierKey::Shift, {600, 300}, {100, 300}, 1000, 2000, 20},
      {"Ctrl", ModifierKey::Ctrl, {600, 300}, {500, 250}, 1000, 1500, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drag = DragState{};
    SetWindow(1000, 1500);
    view.verticalOffset = 20;
    if (c.key) DragKeyDown(drag, *c.key, inputs.datasetCount);
    PressAndMove({c.press, c.current});
    const ViewState preview = DragPreview(drag, view, inputs);
    EXPECT_EQ(preview.viewStart, c.expectedStart);
    EXPECT_EQ(preview.viewEnd, c.expectedEnd);
    EXPECT_EQ(preview.verticalOffset, c.expectedOffset);
    // The preview works on a copy: the window and the offset stay as they were until the release
    // below.
    ExpectView(1000, 1500, 20);

    DragButtonUp(drag, view, inputs);
    ExpectView(c.expectedStart, c.expectedEnd, c.expectedOffset);
    EXPECT_EQ(DragPreview(drag, view, inputs).viewStart, view.viewStart);  // idle: the view
  }
}

// The window is 900 long, so its start is limited to 5000 - 900 - 1 = 4099. Passing no plot width
// leaves the length alone, as when the pointer leaves the graph area.
TEST(DragRules, ShiftRangeAndClamp) {
  ViewWindow window{4000, 4900};
  ApplyShiftRule(window, 500, 5000, std::nullopt);  // at most resultLength - L - 1
  EXPECT_EQ(window.viewStart, 4099);
  EXPECT_EQ(window.viewEnd, 4999);

  window = {100, 400};  // a window longer than a short result starts at 0
  // The limit for the start would be negative here and gives way to 0; widening to 974 is then cut
  // to the result length, so the end is 250.
  ApplyShiftRule(window, 10, 250, 974);
  EXPECT_EQ(window.viewStart, 0);
  EXPECT_EQ(window.viewEnd, 250);

  window = {1000, 1974};
  // A negative distance shrinks the range: 1974 - 974 = 1000 is raised to the start plus the plot
  // width, 1974. The second call goes on from that window and is stopped by the result length.
  ApplyRangeRule(window, -974, 974, 5000);
  EXPECT_EQ(window.viewEnd, 1974);
  ApplyRangeRule(window, 5000, 974, 5000);
  EXPECT_EQ(window.viewEnd, 5000);
  EXPECT_EQ(window.viewStart, 1000);

  // The limit is twice the height of the upper graph in either direction, 2 * 540 = 1080, and the
  // limits themselves are allowed values.
  EXPECT_EQ(ClampVerticalOffset(1081, 540), 1080);
  EXPECT_EQ(ClampVerticalOffset(-1081, 540), -1080);
  EXPECT_EQ(ClampVerticalOffset(-1080, 540), -1080);
  EXPECT_EQ(ClampVerticalOffset(7, 540), 7);
}

}  // namespace
}  // namespace pallvane
