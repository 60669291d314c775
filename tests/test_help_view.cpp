/*
 * Checks the scroll state of the help window, held in a HelpView and changed by free functions.
 * Creating or resizing the view sets the client size, the document height and the scroll bar
 * ranges; scrolling and the wheel then move the offsets between zero and a limit that depends on
 * those values. Resizing also rescales the offsets, so a test has to set the size before it
 * scrolls. The scroll bar's maximum is larger than the real limit, and offsets are therefore
 * checked against the limit.
 */
#include <gtest/gtest.h>

#include "help/help_view.h"

namespace pallvane {
namespace {

// The client area starts at 1280 wide and 50 less than the screen height, but the first scroll
// range is based on the full 1080: 11450 - 1080 + 1250 = 11620, with a page of 1162.
TEST(HelpView, CreationTakesTheScreenSize) {
  const HelpView view = CreateHelpView(1920, 1080);
  EXPECT_EQ(view.clientWidth, 1280);
  EXPECT_EQ(view.clientHeight, 1030);
  EXPECT_EQ(view.documentHeight, 11450);
  EXPECT_EQ(view.vertical.maximum, 11450 - 1080 + 1250);
  EXPECT_EQ(view.vertical.page, (11450 - 1080 + 1250) / 10);
  EXPECT_EQ(view.horizontal.maximum, 0);
  EXPECT_EQ(view.scrollX, 0);
  EXPECT_EQ(view.scrollY, 0);
}

// A window 1024 x 900: the document is 12294 high, so the vertical limit is 11394.
class HelpViewScroll : public ::testing::Test {
 protected:
  // Each test gets a new view. The resize after creation brings in the ranges that later tests
  // expect, which differ from those set at creation.
  HelpViewScroll() : view(CreateHelpView(1280, 1024)) { ResizeHelpView(view, 1024, 900); }
  HelpView view;
};

// Steps are whole-number parts of the limit, 11394 / 100 = 113 and 11394 / 10 = 1139. They do not
// use the bar's own page of 1259, which is a tenth of its larger maximum.
TEST_F(HelpViewScroll, VerticalStepsAreAHundredthAndATenthOfTheLimit) {
  ASSERT_EQ(HelpVerticalLimit(view), 11394);
  EXPECT_EQ(view.vertical.maximum, 11394 + 1200);
  EXPECT_EQ(view.vertical.page, (11394 + 1200) / 10);
  ScrollHelpVertical(view, HelpScroll::LineForward, 0);
  EXPECT_EQ(view.scrollY, 113);
  ScrollHelpVertical(view, HelpScroll::PageForward, 0);
  EXPECT_EQ(view.scrollY, 113 + 1139);
  ScrollHelpVertical(view, HelpScroll::PageBack, 0);
  ScrollHelpVertical(view, HelpScroll::LineBack, 0);
  EXPECT_EQ(view.scrollY, 0);
  ScrollHelpVertical(view, HelpScroll::LineBack, 0);
  EXPECT_EQ(view.scrollY, 0);
}

TEST_F(HelpViewScroll, OffsetsStayWithinZeroAndTheLimit) {
  // Ten pages reach only 11390, so the eleventh is the one that runs into the limit.
  for (int i = 0; i < 11; ++i) ScrollHelpVertical(view, HelpScroll::PageForward, 0);
  EXPECT_EQ(view.scrollY, 11394);
  ScrollHelpVertical(view, HelpScroll::LineForward, 0);
  EXPECT_EQ(view.scrollY, 11394);
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, 5000);
  EXPECT_EQ(view.scrollY, 5000);
  ScrollHelpVertical(view, HelpScroll::Other, 0);  // top, bottom, dragging
  EXPECT_EQ(view.scrollY, 5000);
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, 11900);  // the bar reaches past the limit
  EXPECT_EQ(view.scrollY, 11394);
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, -5);
  EXPECT_EQ(view.scrollY, 0);
}

// A notch is 120 and negative values scroll down, so -360 is three notches and adds 90. Large
// turns stop at either end: ten notches up from 90 would give -210 but end at 0.
TEST_F(HelpViewScroll, WheelMoves30PixelsANotchDownTowardTheUser) {
  WheelHelpView(view, -120);
  EXPECT_EQ(view.scrollY, 30);
  WheelHelpView(view, -360);
  EXPECT_EQ(view.scrollY, 120);
  WheelHelpView(view, 120);
  EXPECT_EQ(view.scrollY, 90);
  WheelHelpView(view, 1200);
  EXPECT_EQ(view.scrollY, 0);
  WheelHelpView(view, -120 * 1000);
  EXPECT_EQ(view.scrollY, 11394);
}

TEST_F(HelpViewScroll, HorizontalScrollingOnlyBelow880) {
  EXPECT_EQ(view.horizontal.maximum, 0);
  ScrollHelpHorizontal(view, HelpScroll::PageForward, 0);
  EXPECT_EQ(view.scrollX, 0);

  ResizeHelpView(view, 700, 900);
  // 880 - 700 = 180, so a line step is 180 / 100 = 1 and a page step 18.
  EXPECT_EQ(view.horizontal.maximum, 180);
  EXPECT_EQ(view.horizontal.page, 18);
  ScrollHelpHorizontal(view, HelpScroll::LineForward, 0);
  EXPECT_EQ(view.scrollX, 1);
  ScrollHelpHorizontal(view, HelpScroll::PageForward, 0);
  EXPECT_EQ(view.scrollX, 19);
  ScrollHelpHorizontal(view, HelpScroll::ThumbRelease, 500);
  EXPECT_EQ(view.scrollX, 180);

  ResizeHelpView(view, 880, 900);  // content scrolled sideways moves back
  EXPECT_EQ(view.horizontal.maximum, 0);
  EXPECT_EQ(view.scrollX, 0);
}

TEST_F(HelpViewScroll, ResizingKeepsTheOffsetsInProportion) {
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, 4000);
  ResizeHelpView(view, 700, 450);
  // The height was halved from 900 to 450, and the offset with it.
  EXPECT_EQ(view.scrollY, 2000);
  EXPECT_EQ(view.documentHeight, 13364);

  ScrollHelpHorizontal(view, HelpScroll::ThumbRelease, 100);
  ResizeHelpView(view, 350, 450);
  EXPECT_EQ(view.scrollX, 50);  // 100 x 350 / 700

  // Growing the window scales the offset up, but never past the new limit.
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, 12000);
  ResizeHelpView(view, 350, 900);
  // Doubling the height would take 12000 to 24000, so the new limit of 12794 applies.
  EXPECT_EQ(view.scrollY, 13694 - 900);
}

TEST_F(HelpViewScroll, ResizingFromAZeroSizeDoesNotDivideByZero) {
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, 3000);
  ResizeHelpView(view, 0, 0);  // minimized
  ResizeHelpView(view, 1024, 900);
  EXPECT_EQ(view.scrollY, 0);  // scaled to 0 on the way down
  ScrollHelpVertical(view, HelpScroll::ThumbRelease, 3000);
  // With an old height of zero there is no ratio to scale by, so the offset is left alone.
  view.clientHeight = 0;  // a window first laid out at zero height
  ResizeHelpView(view, 1024, 900);
  EXPECT_EQ(view.scrollY, 3000);  // kept
}

TEST(HelpView, AWindowTallerThanTheDocumentDoesNotScroll) {
  HelpView view = CreateHelpView(1280, 1024);
  // The document is 11450 high at this width, 50 less than the window, and the limit becomes 0
  // instead of negative.
  ResizeHelpView(view, 1280, 11500);
  EXPECT_EQ(HelpVerticalLimit(view), 0);
  EXPECT_EQ(view.vertical.maximum, 1200);
  ScrollHelpVertical(view, HelpScroll::PageForward, 0);
  WheelHelpView(view, -120);
  EXPECT_EQ(view.scrollY, 0);
}

TEST(HelpView, ShowingStartsAtTheTopLeft) {
  HelpView view = CreateHelpView(1280, 1024);
  // A width below 880 is needed for any sideways scrolling. The two assertions make sure that both
  // offsets have moved, or the reset would have nothing to prove.
  ResizeHelpView(view, 600, 900);
  ScrollHelpVertical(view, HelpScroll::PageForward, 0);
  ScrollHelpHorizontal(view, HelpScroll::PageForward, 0);
  ASSERT_GT(view.scrollX, 0);
  ASSERT_GT(view.scrollY, 0);
  ResetHelpScroll(view);
  EXPECT_EQ(view.scrollX, 0);
  EXPECT_EQ(view.scrollY, 0);
}

}  // namespace
}  // namespace pallvane
