// Moving the shown window without a drag: fitting it to a resized plot, showing the whole result,
// zooming in time around the pointer and scrolling in time.
#include <gtest/gtest.h>

#include "view/navigation.h"

namespace pallvane {
namespace {

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must differ between the cases.
struct FitCase {
  const char* name;
  ViewWindow before;
  int32_t plotWidth;
  int32_t resultLength;
  ViewWindow after;
};

class FitViewToPlotTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitViewToPlotTest, AWindowShorterThanThePlotIsLengthenedInsideTheResult) {
  const FitCase& c = GetParam();
  ViewWindow window = c.before;
  FitViewToPlot(window, c.plotWidth, c.resultLength);
  EXPECT_EQ(window.viewStart, c.after.viewStart);
  EXPECT_EQ(window.viewEnd, c.after.viewEnd);
}

// A window is lengthened at its end first: 100 + 1500 = 1600. If that passes the last position,
// the start gives way: 4000 .. 5500 becomes 3499 .. 4999. A result shorter than the plot is shown
// from 0 to its last position, and without a result the window is simply the plot width.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitViewToPlotTest,
    ::testing::Values(
        FitCase{"WiderPlotLengthensTheEnd", {100, 1010}, 1500, 5000, {100, 1600}},
        FitCase{"AtTheResultEndTheStartMovesBack", {4000, 4910}, 1500, 5000, {3499, 4999}},
        FitCase{"AShortResultStaysWhole", {0, 799}, 1500, 800, {0, 799}},
        FitCase{"ALongerWindowStays", {100, 3100}, 1500, 5000, {100, 3100}},
        FitCase{"NarrowerPlotKeepsTheWindow", {100, 1010}, 700, 5000, {100, 1010}},
        FitCase{"NothingLoaded", {0, 910}, 1500, 0, {0, 1500}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

// The end is the last position, one less than the length. The same window goes through all three
// calls, so each has to replace what the one before left.
TEST(ShowAll, TheWholeResultOrThePlotWidthWithoutOne) {
  ViewWindow window{1200, 2100};
  ShowAll(window, 910, 72000);
  EXPECT_EQ(window.viewStart, 0);
  EXPECT_EQ(window.viewEnd, 71999);
  ShowAll(window, 910, 300);
  EXPECT_EQ(window.viewEnd, 299);
  ShowAll(window, 910, 0);
  EXPECT_EQ(window.viewEnd, 910);
}

// A plot of 1000 pixels showing positions 10000 .. 20000: ten positions per pixel.
TEST(ZoomTimeAround, ThePositionUnderThePointerStaysUnderIt) {
  ViewWindow window{10000, 20000};
  ASSERT_TRUE(ZoomTimeAround(window, 250, 0.5, 1000, 100000));
  // Position 12500 was under pixel 250; at five positions per pixel it still is.
  EXPECT_EQ(window.viewEnd - window.viewStart, 5000);
  // The new start is 12500 - 250 * 5 = 11250. Zooming out by 2 around the same pixel undoes the
  // step exactly.
  EXPECT_EQ(window.viewStart + 250 * 5, 12500);
  ASSERT_TRUE(ZoomTimeAround(window, 250, 2.0, 1000, 100000));
  EXPECT_EQ(window.viewStart, 10000);
  EXPECT_EQ(window.viewEnd, 20000);
}

TEST(ZoomTimeAround, StopsAtOnePixelPerPositionAndAtTheWholeResult) {
  ViewWindow window{10000, 11500};
  // A quarter of 1500 would be 375, less than the 1000 pixels of the plot, so the length stops at
  // 1000. The next call cannot change anything and returns false.
  ASSERT_TRUE(ZoomTimeAround(window, 500, 0.25, 1000, 100000));
  EXPECT_EQ(window.viewEnd - window.viewStart, 1000);
  EXPECT_FALSE(ZoomTimeAround(window, 500, 0.25, 1000, 100000));

  window = {90000, 99000};
  // Twelve times 9000 is 108000, more than the result holds, so the window becomes the whole
  // result.
  ASSERT_TRUE(ZoomTimeAround(window, 900, 12.0, 1000, 100000));
  EXPECT_EQ(window.viewStart, 0);
  EXPECT_EQ(window.viewEnd, 99999);
  EXPECT_FALSE(ZoomTimeAround(window, 900, 4.0, 1000, 100000));
  EXPECT_FALSE(ZoomTimeAround(window, 900, 0.5, 1000, 0));  // nothing loaded
}

TEST(ZoomTimeAround, ZoomingOutAtAnEdgeKeepsTheWindowInsideTheResult) {
  ViewWindow window{500, 2500};
  ASSERT_TRUE(ZoomTimeAround(window, 0, 4.0, 1000, 100000));
  EXPECT_EQ(window.viewStart, 500);
  EXPECT_EQ(window.viewEnd, 8500);
  window = {98000, 99900};
  // Pixel 500 shows position 98950. A window of 4 * 1900 = 7600 around it would end at 102750, so
  // it is moved back to end at 99999 with its length kept.
  ASSERT_TRUE(ZoomTimeAround(window, 500, 4.0, 1000, 100000));
  EXPECT_EQ(window.viewEnd, 99999);
  EXPECT_EQ(window.viewStart, 99999 - 7600);
}

TEST(ScrollTime, MovesByAFractionOfTheWindowAndStopsAtTheEnds) {
  ViewWindow window{1000, 3000};
  ASSERT_TRUE(ScrollTime(window, 0.1, 10000));
  EXPECT_EQ(window.viewStart, 1200);
  EXPECT_EQ(window.viewEnd, 3200);
  // A whole window back from 1200 would start at -800; it stops at 0 and keeps its length of 2000.
  ASSERT_TRUE(ScrollTime(window, -1.0, 10000));
  EXPECT_EQ(window.viewStart, 0);
  EXPECT_EQ(window.viewEnd, 2000);
  EXPECT_FALSE(ScrollTime(window, -0.1, 10000));
  window = {7000, 9000};
  ASSERT_TRUE(ScrollTime(window, 1.0, 10000));
  EXPECT_EQ(window.viewStart, 7999);
  EXPECT_FALSE(ScrollTime(window, 0.1, 10000));
  // A window of a few positions still moves.
  window = {100, 104};
  ASSERT_TRUE(ScrollTime(window, 0.1, 10000));
  // A tenth of 4 positions is less than one, so the step is raised to a whole position.
  EXPECT_EQ(window.viewStart, 101);
}

}  // namespace
}  // namespace pallvane
