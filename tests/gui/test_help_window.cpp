/*
 * Opens the help window as the help button would and drives it with wheel, key and scroll bar
 * input, then checks what it reports and draws. Each test begins with Open, which fills the slot
 * `help`; the helpers look widgets up inside that window, so they need it open. Expected offsets
 * come from View(), expected picture places from LayoutHelpDocument at the same client width, and
 * expected pixels from the compiled-in pictures, so a change of layout moves both sides of a
 * comparison together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <memory>

#include "help/help_document.h"
#include "help/qt/help_window.h"

namespace pallvane {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Handling one event may post another, such as a layout after a resize, so one pass may leave work
// behind.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class HelpWindow : public ::testing::Test {
 protected:
  // Calling it again stands for a later click: the same slot is passed, so an existing window can
  // be reused.
  void Open() {
    ShowHelpWindow(&owner, help, kScreenWidth, kScreenHeight);
    Settle();
  }
  QWidget* ClientArea() const { return help->findChild<QWidget*>(QStringLiteral("1000")); }
  QScrollBar* Bar(const char* name) const {
    return help->findChild<QScrollBar*>(QString::fromLatin1(name));
  }
  // Resizes the window so that its client area is `width` x `height`.
  void ResizeClient(int width, int height) {
    // A scroll bar that appears or goes changes the client area after the resize. If a new bar
    // takes 15 pixels, the next pass finds the area 15 short and adds them.
    for (int i = 0; i < 3; ++i) {
      help->resize(help->width() + width - ClientArea()->width(),
                   help->height() + height - ClientArea()->height());
      Settle();
    }
  }
  // 120 units are one notch, and a negative delta scrolls down. sendEvent handles the event before
  // it returns, so callers can read View() at once.
  void Wheel(QWidget* target, int delta) {
    const QPointF at(10, 10);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  QWidget owner;  // declared before the slot: the slot must not outlive its owner
  // Null until the first Open.
  std::unique_ptr<CDialog2> help;
};

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// The largest scrollY, where the document's end meets the bottom of the client area: 5000 high in
// an area of 800 gives 4200.
int VerticalLimit(const HelpView& view) {
  return view.documentHeight - view.clientHeight;
}

// The compiled-in picture, as the canvas holds it.
QImage PictureImage(const HelpPicture& picture) {
  // QImage compares unequal when the formats differ, so both sides of a comparison are brought to
  // RGB32.
  return QImage(QStringLiteral(":/help/%1.png").arg(QString::fromUtf8(picture.name)))
      .convertToFormat(QImage::Format_RGB32);
}

TEST_F(HelpWindow, OneWindowIsCreatedAndShownAgainByLaterClicks) {
  Open();
  ASSERT_TRUE(help);
  CDialog2* first = help.get();
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), QStringLiteral("NIRS 解析プログラム　ヘルプ"));
  // 1024 - 50 = 974 pixels high.
  EXPECT_EQ(first->size(), QSize(1024, kScreenHeight - 50));
  Open();
  EXPECT_EQ(help.get(), first);
  EXPECT_EQ(owner.findChildren<CDialog2*>().size(), 1);
  EXPECT_TRUE(first->isVisible());
}

TEST_F(HelpWindow, ClosingHidesAndTheNextClickShowsTheSameWindowAtTheTop) {
  Open();
  CDialog2* first = help.get();
  Wheel(ClientArea(), -240);
  // Two notches of 30 pixels. Without this offset the check for 0 after reopening would prove
  // nothing.
  ASSERT_EQ(help->View().scrollY, 60);

  help->close();
  Settle();
  EXPECT_FALSE(help->isVisible());
  // Closing hides the window without dropping its drawn canvas.
  EXPECT_FALSE(help->Canvas().isNull());
  Open();
  EXPECT_EQ(help.get(), first);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->View().scrollY, 0);
  EXPECT_EQ(Bar("verticalScrollBar")->value(), 0);

  PressKey(help.get(), Qt::Key_Return);  // Enter has no effect
  EXPECT_TRUE(help->isVisible());
  PressKey(help.get(), Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
  EXPECT_EQ(owner.findChildren<CDialog2*>().size(), 1);
}

TEST_F(HelpWindow, WheelScrolls30PixelsANotchWithinTheDocument) {
  Open();
  const int limit = VerticalLimit(help->View());
  ASSERT_GT(limit, 0);
  Wheel(ClientArea(), -120);
  EXPECT_EQ(help->View().scrollY, 30);
  EXPECT_EQ(Bar("verticalScrollBar")->value(), 30);
  // Three notches add 90 to the 30 already scrolled.
  Wheel(Bar("verticalScrollBar"), -360);  // over the bar, too, by the same rule
  EXPECT_EQ(help->View().scrollY, 120);
  // Ten notches up would be 300 pixels from 120, so the offset stops at 0.
  Wheel(ClientArea(), 120 * 10);
  EXPECT_EQ(help->View().scrollY, 0);
  Wheel(ClientArea(), -120 * 1000);
  EXPECT_EQ(help->View().scrollY, limit);
}

TEST_F(HelpWindow, ScrollBarMovesByLinesPagesAndTheReleasedThumb) {
  Open();
  QScrollBar* bar = Bar("verticalScrollBar");
  const int limit = VerticalLimit(help->View());
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // A line is a hundredth of the scroll range and a page a tenth, in whole pixels: a limit of 9050
  // gives 90 and 905.
  EXPECT_EQ(help->View().scrollY, limit / 100);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(help->View().scrollY, limit / 100 + limit / 10);
  EXPECT_EQ(bar->value(), limit / 100 + limit / 10);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);  // does nothing
  EXPECT_EQ(help->View().scrollY, limit / 100 + limit / 10);
  // The offset is one page and one line, so the second page up would pass the top and stops at 0.
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(help->View().scrollY, 0);

  bar->setSliderDown(true);
  // The limit must be at least 5000, since the bar clamps positions to its range.
  bar->setSliderPosition(5000);
  EXPECT_EQ(help->View().scrollY, 0);  // the document waits while the thumb is dragged
  bar->setSliderDown(false);
  EXPECT_EQ(help->View().scrollY, 5000);
  EXPECT_EQ(bar->value(), 5000);
}

TEST_F(HelpWindow, HorizontalBarOnlyBelow880Pixels) {
  Open();
  QScrollBar* bar = Bar("horizontalScrollBar");
  ResizeClient(900, 800);
  EXPECT_FALSE(bar->isVisible());
  ResizeClient(700, 800);
  ASSERT_EQ(help->View().clientWidth, 700);
  EXPECT_TRUE(bar->isVisible());
  // The 880 pixels of the document exceed the client area by 180; a page is a tenth of that, a
  // line a hundredth, cut to 1.
  EXPECT_EQ(bar->pageStep(), 18);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(help->View().scrollX, 1);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(help->View().scrollX, 19);
  ResizeClient(900, 800);
  EXPECT_FALSE(bar->isVisible());
  // With nothing left to scroll, the offset of 19 must go back to 0, or the left edge would stay
  // hidden.
  EXPECT_EQ(help->View().scrollX, 0);
}

// Checks that the picture of `placement` is drawn 1:1 with its top-left corner at its place.
void ExpectPictureAt(const QImage& canvas, const HelpPicturePlacement& placement) {
  const HelpPicture& picture = HelpPictures()[placement.picture];
  const QImage image = PictureImage(picture);
  ASSERT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.id;
  EXPECT_EQ(canvas.copy(QRect(QPoint(placement.x, placement.y), image.size())), image)
      << picture.id;
}

TEST_F(HelpWindow, DrawsTheDocumentAndRedrawsItWithTheNewLineLength) {
  Open();
  // Grabbing paints the window, so the canvas is up to date when it is read.
  help->grab();
  const QImage& canvas = help->Canvas();
  ASSERT_EQ(canvas.size(), QSize(1280, 14000));
  bool titleInk = false;
  // One dark pixel in the title's area is enough; the exact glyphs depend on the font.
  for (int y = 20; y < 52; ++y) {
    for (int x = 80; x < 400; ++x) titleInk = titleInk || qGray(canvas.pixel(x, y)) < 64;
  }
  EXPECT_TRUE(titleInk);
  const HelpLayout wide = LayoutHelpDocument(help->View().clientWidth);
  for (const HelpPicturePlacement& placement : wide.pictures) {
    ExpectPictureAt(canvas, placement);
  }

  ResizeClient(600, 800);
  help->grab();
  const HelpLayout narrow = LayoutHelpDocument(600);
  // The shorter lines must move the last picture, otherwise the old drawing could pass the checks
  // below.
  ASSERT_NE(narrow.pictures.back().y, wide.pictures.back().y);
  for (const HelpPicturePlacement& placement : narrow.pictures) {
    ExpectPictureAt(help->Canvas(), placement);
  }
}

TEST_F(HelpWindow, ScrollingShowsTheCanvasAtTheOffsets) {
  Open();
  ResizeClient(700, 800);
  const HelpPicturePlacement first = LayoutHelpDocument(700).pictures.front();
  QScrollBar* bar = Bar("verticalScrollBar");
  // Press, move and release put the picture's top row at the top of the client area.
  bar->setSliderDown(true);
  bar->setSliderPosition(first.y);
  bar->setSliderDown(false);
  Bar("horizontalScrollBar")->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_EQ(help->View().scrollY, first.y);
  ASSERT_EQ(help->View().scrollX, 18);
  const QImage shown = ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The picture's top rows, as far as the client area shows them.
  const QRect visible(0, 0, shown.width() - (first.x - 18), 100);
  const QImage picture = PictureImage(HelpPictures()[first.picture]);
  // Scrolled 18 to the right, a picture at x = 40 would start at column 22 of the client area.
  EXPECT_EQ(shown.copy(visible.translated(first.x - 18, 0)), picture.copy(visible));
}

}  // namespace
}  // namespace pallvane
