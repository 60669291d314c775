// The window's own message boxes and file dialogs, answered by a scripted user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/qt/qt_prompts.h"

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

}  // namespace
}  // namespace pallvane
