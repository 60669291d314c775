/*
 * Builds the about dialog and supplies the program's icon and the menu text that names the dialog.
 * The icon comes from an embedded resource, so PallvaneIcon registers the resources before it
 * reads the picture.
 */
#include "app/qt/about_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

// The resources live in a static library, so they are registered by hand before the first use.
static void RegisterResources() {
  // Q_INIT_RESOURCE must be used outside any namespace, which is why this function stands before
  // pallvane opens.
  Q_INIT_RESOURCE(pallvane);
}

namespace pallvane {

QIcon PallvaneIcon() {
  // The static's initialiser runs once, on the first call; the comma expression registers and then
  // yields true.
  static const bool registered = (RegisterResources(), true);
  (void)registered;
  return QIcon(QStringLiteral(":/pallvane.png"));
}

QString AboutMenuText() {
  return QCoreApplication::translate("CAboutDlg", "バージョン情報 Pallvane(&A)...");
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QCoreApplication::translate("CAboutDlg", "バージョン情報 Pallvane"));
  setWindowIcon(PallvaneIcon());

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(PallvaneIcon().pixmap(32, 32));
  auto* text = new QLabel(QString::fromUtf16(kAboutText), this);
  text->setObjectName(QStringLiteral("version"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->setHorizontalSpacing(16);
  layout->addWidget(icon, 0, 0, Qt::AlignTop);
  layout->addWidget(text, 0, 1);
  layout->addWidget(buttons, 1, 0, 1, 2);
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace pallvane
