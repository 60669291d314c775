#include "app/qt/pallvane_app.h"

#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

#include "app/qt/about_dialog.h"
#include "app/qt/qt_translations.h"

namespace pallvane {

namespace {

// The arguments after the program's name that name files (Qt has taken out its own options).
std::vector<std::string> FileArguments(const QStringList& arguments) {
  std::vector<std::string> paths;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (!arguments[i].startsWith(u'-')) paths.push_back(arguments[i].toStdString());
  }
  return paths;
}

}  // namespace

CPallvaneApp::CPallvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
  setWindowIcon(PallvaneIcon());
  InstallQtTranslations(*this);
}

int CPallvaneApp::Run() {
  const std::filesystem::path dataFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdU16String();
  CPallvaneDlg window(MeasureScreen(*primaryScreen()), dataFolder);
  // Files named on the command line, as the desktop entry's %F passes them, load once the window
  // runs.
  const std::vector<std::string> paths = FileArguments(arguments());
  if (!paths.empty()) QTimer::singleShot(0, &window, [&window, &paths] { window.Load(paths); });
  window.exec();
  return 0;
}

ScreenMetrics MeasureScreen(const QScreen& screen) {
  const QRect available = screen.availableGeometry();
  const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return {available.width(), available.height() - caption, true};
}

}  // namespace pallvane
