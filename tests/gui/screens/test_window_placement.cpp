// Windows open with their frame, title bar included, at the top-left of the available area of the
// screen they open on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

#include "app/qt/main_window.h"
#include "help/qt/help_window.h"

void PrintTo(const QPoint& point, std::ostream* out) {
  *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace pallvane {
namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QScreen* RightScreen() {
  return QGuiApplication::screens().value(1);
}

void ExpectFrameAtTopLeftOf(const QWidget& window, const QScreen& screen) {
  const QRect available = screen.availableGeometry();
  EXPECT_EQ(window.frameGeometry().topLeft(), available.topLeft());
  // The client area lies below and right of the frame's edge, the title bar included.
  const QMargins frame = window.windowHandle()->frameMargins();
  EXPECT_GT(frame.top(), 0);
  EXPECT_EQ(window.geometry().topLeft(), available.topLeft() + QPoint(frame.left(), frame.top()));
}

TEST(WindowPlacement, TheDesktopHasASecondScreenAwayFromTheOrigin) {
  ASSERT_NE(RightScreen(), nullptr);
  EXPECT_EQ(RightScreen()->availableGeometry().topLeft(), QPoint(1280, 100));
}

TEST(WindowPlacement, TheHelpWindowOpensWithItsFrameOnItsOwnersScreen) {
  ASSERT_NE(RightScreen(), nullptr);
  QWidget owner;
  owner.move(RightScreen()->geometry().center());
  owner.show();
  std::unique_ptr<CDialog2> help;
  ShowHelpWindow(&owner, help, 1024, 700);
  Settle();
  ASSERT_EQ(help->screen(), RightScreen());
  ExpectFrameAtTopLeftOf(*help, *RightScreen());

  // Moved, closed and shown again: back at the top-left.
  help->move(1400, 300);
  Settle();
  help->hide();
  ShowHelpWindow(&owner, help, 1024, 700);
  Settle();
  ExpectFrameAtTopLeftOf(*help, *RightScreen());
}

TEST(WindowPlacement, TheMainWindowOpensWithItsFrameAtTheScreensTopLeft) {
  ASSERT_NE(RightScreen(), nullptr);
  QTemporaryDir folder;
  CPallvaneDlg window(ScreenMetrics{1024, 700}, folder.path().toStdU16String());
  window.move(RightScreen()->geometry().center());
  window.show();
  Settle();
  ExpectFrameAtTopLeftOf(window, *RightScreen());
}

// Measured on a screen whose frame is larger than the caption it was sized for: the window is made
// smaller, so that its frame, its scroll bars and its controls all stay on the screen.
TEST(WindowPlacement, AMeasuredMainWindowKeepsItsFrameOnTheScreen) {
  ASSERT_NE(RightScreen(), nullptr);
  QTemporaryDir folder;
  const QRect available = RightScreen()->availableGeometry();
  CPallvaneDlg window(ScreenMetrics{available.width(), available.height(), true},
                      folder.path().toStdU16String());
  window.move(RightScreen()->geometry().center());
  window.show();
  Settle();
  ExpectFrameAtTopLeftOf(window, *RightScreen());
  EXPECT_TRUE(available.contains(window.frameGeometry()));
}

}  // namespace
}  // namespace pallvane
