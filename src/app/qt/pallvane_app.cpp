#include "app/qt/pallvane_app.h"

#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

#include "app/qt/about_dialog.h"

namespace pallvane {

CPallvaneApp::CPallvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
  setWindowIcon(PallvaneIcon());
}

int CPallvaneApp::Run() {
  const std::filesystem::path dataFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdU16String();
  CPallvaneDlg window(MeasureScreen(*primaryScreen()), dataFolder);
  window.exec();
  return 0;
}

ScreenMetrics MeasureScreen(const QScreen& screen) {
  const QRect available = screen.availableGeometry();
  const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return {available.width(), available.height() - caption};
}

}  // namespace pallvane
