// The window placement tests run on an offscreen desktop of two screens side by side: the second
// one does not start at the origin, so a window placed by its client area instead of its frame
// shows up there with its frame off the screen. A third screen below them has two device pixels
// per pixel, as a high-DPI screen at 200 %.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryFile>

int main(int argc, char** argv) {
  QTemporaryFile config;
  if (!config.open()) return 1;
  config.write(R"({"screens": [
      {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024},
      {"name": "right", "x": 1280, "y": 100, "width": 1024, "height": 768},
      {"name": "sharp", "x": 0, "y": 1024, "width": 1280, "height": 1024, "dpr": 2}]})");
  config.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
