/*
 * Sets the language of the run and loads the one translator it needs, from Qt's translation folder
 * for Japanese or from the program's resources otherwise. An installed translator is a child of
 * the application, so callers must not delete it.
 */
#include "app/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pallvane {

QTranslator* InstallQtTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  // The locale lets Qt try qtbase_ja_JP first and then shorter names such as qtbase_ja.
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  app.installTranslator(translator);
  return translator;
}

QTranslator* InstallLanguage(QCoreApplication& app, Language language) {
  // Set before loading, so the language holds even when nullptr is returned.
  SetLanguage(language);
  if (language == Language::Japanese) return InstallQtTranslations(app);
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral(":/i18n/pallvane_en.qm"))) {
    delete translator;
    return nullptr;
  }
  app.installTranslator(translator);
  return translator;
}

}  // namespace pallvane
