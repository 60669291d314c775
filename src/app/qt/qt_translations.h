// The window's language: Qt's own texts (standard dialogs, their buttons, the edit fields' context
// menus) and the program's texts.
#pragma once

#include "text/translation.h"

class QCoreApplication;
class QTranslator;

namespace pallvane {

// Installs Qt's Japanese translations into `app` when the system has them (Debian ships them in
// qt6-translations-l10n). Returns the translator, owned by `app`, or nullptr when none was found:
// Qt's texts then stay English.
QTranslator* InstallQtTranslations(QCoreApplication& app);

// Sets the language of this run and installs what it needs into `app`: in Japanese, Qt's own
// Japanese texts; in English, the program's English texts (compiled from
// translations/pallvane_en.ts), Qt's own texts being English already. Returns the translator
// installed, owned by `app`, or nullptr when none could be loaded.
QTranslator* InstallLanguage(QCoreApplication& app, Language language);

}  // namespace pallvane
