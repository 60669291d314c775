// The window's own message boxes and file dialogs, answered by a scripted user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

#include "app/qt/qt_prompts.h"
#include "app/qt/qt_translations.h"

namespace pallvane {
namespace {

// Answers every modal window that opens while `run` runs: each is handed to `answer` once, which
// must close it. The answer is posted, so that a box it opens in turn is answered as well.
QStringList AnswerModals(const std::function<void()>& run,
                         const std::function<void(QWidget*)>& answer) {
  QStringList seen;
  QPointer<QWidget> answered;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == answered) return;
    answered = modal;
    seen << QString::fromLatin1(modal->metaObject()->className());
    QTimer::singleShot(0, modal, [modal, &answer] { answer(modal); });
  });
  watcher.start(20);
  run();
  return seen;
}

// Chooses `path` in a file dialog; a message box over it is answered Yes.
void ChooseFileOrConfirm(QWidget* modal, const QString& path) {
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    // The name typed into the file name field, as a user saves.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept, as Save runs it
  } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
  }
}

TEST(QtPrompts, TheSaveDialogLeavesAnExistingFileToTheProgramsOwnRefusal) {
  QTemporaryDir folder;
  const QString existing = folder.filePath(QStringLiteral("result.csv"));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  QWidget owner;
  QtPrompts prompts(&owner);
  std::optional<std::string> chosen;
  const QStringList seen =
      AnswerModals([&] { chosen = prompts.ChooseSaveFile(u"CSVファイル(*.csv)", u"*.csv"); },
                   [&](QWidget* modal) { ChooseFileOrConfirm(modal, existing); });
  // The file dialog alone: no "replace it?" box that the program would contradict.
  EXPECT_EQ(seen.join(u',').toStdString(), "QFileDialog");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, existing.toStdString());
}

// Answers a message box with its first button, noting its title and its buttons' texts.
struct SeenBox {
  QString title;
  QStringList buttons;
};

SeenBox ShowAndCloseBox(QtPrompts& prompts, std::u16string_view caption, MessageButtons buttons) {
  SeenBox seen;
  AnswerModals([&] { prompts.ShowMessage(u"終了しますか？", caption, buttons); },
               [&](QWidget* modal) {
                 auto* box = qobject_cast<QMessageBox*>(modal);
                 if (!box) return;
                 seen.title = box->windowTitle();
                 for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
                 box->buttons().front()->click();
               });
  return seen;
}

TEST(QtPrompts, EveryMessageBoxCarriesTheProgramsName) {
  QWidget owner;
  QtPrompts prompts(&owner);
  for (const std::u16string_view caption : {u"", u"Pallvane"}) {
    EXPECT_EQ(ShowAndCloseBox(prompts, caption, MessageButtons::Ok).title.toStdString(),
              "Pallvane");
  }
}

TEST(QtTranslations, QtsOwnButtonsAndMenusSpeakJapanese) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(translations + QStringLiteral("/qtbase_ja.qm"))) {
    GTEST_SKIP() << "Qt's Japanese translations (qt6-translations-l10n) are not installed";
  }
  const std::unique_ptr<QTranslator> translator(InstallQtTranslations(*qApp));
  ASSERT_TRUE(translator);

  QWidget owner;
  QtPrompts prompts(&owner);
  QStringList buttons = ShowAndCloseBox(prompts, u"", MessageButtons::YesNo).buttons;
  buttons += ShowAndCloseBox(prompts, u"", MessageButtons::OkCancel).buttons;
  buttons.sort();
  EXPECT_EQ(buttons.join(u'|').toStdString(), "OK|いいえ(&N)|はい(&Y)|キャンセル");

  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList items;
  for (const QAction* action : menu->actions()) items << action->text().section(u'\t', 0, 0);
  EXPECT_EQ(items.join(u'|').toStdString(),
            "元に戻す(&U)|やり直す(&R)||切り取り(&T)|コピー(&C)|貼り付け(&P)|削除||すべてを選択");
}

}  // namespace
}  // namespace pallvane
