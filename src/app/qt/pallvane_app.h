// The application object: runs the main window modally; the program ends with it.
#pragma once

#include <QApplication>

#include "app/qt/main_window.h"

class QScreen;

namespace pallvane {

class CPallvaneApp : public QApplication {
  Q_OBJECT

 public:
  CPallvaneApp(int& argc, char** argv);

  // Shows the main window on the primary screen and returns when it has been closed.
  int Run();
};

// The screen metrics of `screen`: its available width and the client height of a window that
// fills its available height.
ScreenMetrics MeasureScreen(const QScreen& screen);

}  // namespace pallvane
