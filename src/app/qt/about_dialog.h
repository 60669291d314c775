// The about box: the program's icon, name and version.
#pragma once

#include <QDialog>
#include <QIcon>

#include "pallvane_version.h"

namespace pallvane {

inline constexpr char16_t kAboutText[] = u"Pallvane Version " PALLVANE_VERSION;
// The menu item that opens the about box, in the window's language.
QString AboutMenuText();

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);
};

// The application icon of the windows and the about box.
QIcon PallvaneIcon();

}  // namespace pallvane
