// The windows on a screen of two device pixels per pixel: the graphs and the help text are drawn at
// the screen's device pixels, while the pointer and the saved picture work in the widget's pixels
// as on an ordinary screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>

#include "app/qt/graph_surface.h"
#include "app/qt/main_window.h"
#include "help/qt/help_window.h"
#include "make_fixture/fixture_writer.h"

namespace pallvane {
namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QScreen* ScreenNamed(const char* name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == QLatin1String(name)) return screen;
  }
  return nullptr;
}

// What the window shows of one recording on a screen.
struct Shown {
  QSize widget;
  QImage surface;
  QString reading;  // the status line with the pointer at (110, 200) of the graphs
  QImage copied;    // the graph menu's copy
};

Shown ShowOn(QScreen& screen, const std::string& recording, const QTemporaryDir& folder) {
  CPallvaneDlg window(ScreenMetrics{1024, 700}, folder.path().toStdU16String());
  window.move(screen.geometry().center());
  window.show();
  Settle();
  window.Load({recording});
  Settle();
  GraphSurfaceWidget& graph = window.GraphArea();
  const QPoint at(110, 200);
  QMouseEvent hover(QEvent::MouseMove, QPointF(at), graph.mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&graph, &hover);
  Shown shown{graph.size(),
              graph.Surface().copy(),
              graph.findChild<QLabel*>(QStringLiteral("status"))->text(),
              {}};
  QGuiApplication::clipboard()->clear();
  graph.findChild<QAction*>(QStringLiteral("copyPicture"))->trigger();
  shown.copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(window.screen(), &screen);
  return shown;
}

TEST(HighDpiScreen, TheGraphsAreDrawnAtTheDevicePixelsAndReadAsOnAnOrdinaryScreen) {
  QScreen* ordinary = ScreenNamed("left");
  QScreen* sharp = ScreenNamed("sharp");
  ASSERT_NE(ordinary, nullptr);
  ASSERT_NE(sharp, nullptr);
  ASSERT_EQ(sharp->devicePixelRatio(), 2.0);
  QTemporaryDir folder;
  fixture::FixtureOptions options;
  options.rows = 3000;
  options.marks = {{10, "START"}};
  const std::string recording = folder.filePath(QStringLiteral("day.csv")).toStdString();
  ASSERT_TRUE(fixture::WriteFixture(recording, options));

  const Shown plain = ShowOn(*ordinary, recording, folder);
  const Shown doubled = ShowOn(*sharp, recording, folder);
  EXPECT_EQ(plain.surface.size(), plain.widget);
  EXPECT_EQ(plain.surface.devicePixelRatio(), 1.0);
  EXPECT_EQ(doubled.widget, plain.widget);
  EXPECT_EQ(doubled.surface.size(), plain.widget * 2);
  EXPECT_EQ(doubled.surface.devicePixelRatio(), 2.0);
  // The pointer at the same pixel of the graphs reads the same time and values.
  EXPECT_FALSE(plain.reading.isEmpty());
  EXPECT_EQ(doubled.reading, plain.reading);
  // The copied picture is the one of an ordinary screen, pixel for pixel.
  EXPECT_EQ(plain.copied.size(), plain.widget);
  EXPECT_TRUE(doubled.copied == plain.copied);
}

// The help window's text at the device pixels: enlarged from one pixel per pixel, every 2 x 2
// block of the picture would be of one colour.
TEST(HighDpiScreen, TheHelpTextIsDrawnAtTheDevicePixels) {
  QScreen* sharp = ScreenNamed("sharp");
  ASSERT_NE(sharp, nullptr);
  QWidget owner;
  owner.move(sharp->geometry().center());
  owner.show();
  std::unique_ptr<CDialog2> help;
  ShowHelpWindow(&owner, help, 1024, 700);
  Settle();
  ASSERT_EQ(help->screen(), sharp);
  QWidget* client = help->findChild<QWidget*>(QStringLiteral("1000"));
  ASSERT_NE(client, nullptr);
  const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.size(), client->size() * 2);
  int inked = 0, split = 0;
  for (int y = 0; y + 1 < std::min(shown.height(), 400); y += 2) {
    for (int x = 0; x + 1 < shown.width(); x += 2) {
      const QRgb c = shown.pixel(x, y);
      if (c == qRgb(255, 255, 255)) continue;
      ++inked;
      const bool whole = shown.pixel(x + 1, y) == c && shown.pixel(x, y + 1) == c &&
                         shown.pixel(x + 1, y + 1) == c;
      split += whole ? 0 : 1;
    }
  }
  EXPECT_GT(inked, 500);
  EXPECT_GT(split, inked / 4) << split << " of " << inked;
}

}  // namespace
}  // namespace pallvane
