// Qt's own texts (standard dialogs, their buttons, the edit fields' context menus) in the
// window's language, Japanese.
#pragma once

class QCoreApplication;
class QTranslator;

namespace pallvane {

// Installs Qt's Japanese translations into `app` when the system has them (Debian ships them in
// qt6-translations-l10n). Returns the translator, owned by `app`, or nullptr when none was found:
// Qt's texts then stay English.
QTranslator* InstallQtTranslations(QCoreApplication& app);

}  // namespace pallvane
