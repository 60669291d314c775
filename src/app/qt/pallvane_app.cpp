#include "app/qt/pallvane_app.h"

#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

#include "app/qt/about_dialog.h"
#include "app/qt/qt_translations.h"
#include "app/settings.h"
#include "app/window_state.h"

namespace pallvane {

namespace {

constexpr char16_t kLanguageOption[] = u"--lang";

// The arguments after the program's name that name files (Qt has taken out its own options).
std::vector<std::string> FileArguments(const QStringList& arguments) {
  std::vector<std::string> paths;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QStringView(kLanguageOption)) {
      ++i;  // its value
    } else if (!arguments[i].startsWith(u'-')) {
      paths.push_back(arguments[i].toStdString());
    }
  }
  return paths;
}

// The settings' language field for --lang ja|en, or 0 when it is not given (or unknown).
int32_t LanguageArgument(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringView(kLanguageOption).toString());
  Language language = Language::Japanese;
  if (at < 0 || at + 1 >= arguments.size() ||
      !ParseLanguage(arguments[at + 1].toStdString(), language)) {
    return 0;
  }
  return language == Language::Japanese ? 1 : 2;
}

}  // namespace

CPallvaneApp::CPallvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
  setWindowIcon(PallvaneIcon());
}

int CPallvaneApp::Run() {
  const std::filesystem::path dataFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdU16String();
  // The language comes before the window, whose texts are made in it.
  Settings settings;
  ReadSettings(PrepareSettingsFolder(dataFolder), settings);
  const int32_t chosen = LanguageArgument(arguments());
  if (chosen != 0) settings.language = chosen;
  InstallLanguage(*this, LanguageOf(settings));
  CPallvaneDlg window(MeasureScreen(*primaryScreen()), dataFolder);
  // The window keeps the choice in the settings it saves.
  window.Model().window.languageSetting = settings.language;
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
