/*
 * Answers the program's prompt requests with modal Qt dialogs, converting UTF-16 texts to QString
 * on the way in and the user's answer to plain C++ types on the way out. Both kinds of message end
 * in Show, where ButtonsOf picks the buttons and ResultOf reads the click back, so these two
 * switches have to cover the same button sets. The choosers return only what the user picked: a
 * cancelled dialog gives nullopt, or an empty vector where several files may be chosen. Each call
 * blocks its caller until the dialog closes, while Qt keeps handling events in a nested loop.
 */
#include "app/qt/qt_prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "analysis/messages.h"

namespace pallvane {
namespace {

// The length is passed because a view need not end in a zero unit; without it fromUtf16 would read
// on until it met one.
QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Paths go to the core in the file system's own encoding.
std::string ToPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return QMessageBox::Ok;
    case MessageButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
  }
  // Reached only by a value outside the enumerators; the box then still has a button to close it.
  return QMessageBox::Ok;
}

// A box closed without a button (Esc, the close box) answers as its last button would.
MessageResult ResultOf(QMessageBox::StandardButton clicked, MessageButtons buttons) {
  switch (clicked) {
    case QMessageBox::Ok:
      return MessageResult::Ok;
    case QMessageBox::Cancel:
      return MessageResult::Cancel;
    case QMessageBox::Yes:
      return MessageResult::Yes;
    case QMessageBox::No:
      return MessageResult::No;
    // Any other value, such as NoButton, names no answer, so the set of buttons decides below: a
    // YesNo box then gives No.
    default:
      break;
  }
  switch (buttons) {
    case MessageButtons::Ok:
      return MessageResult::Ok;
    case MessageButtons::OkCancel:
      return MessageResult::Cancel;
    case MessageButtons::YesNo:
      return MessageResult::No;
  }
  return MessageResult::Cancel;
}

}  // namespace

// Qt takes the wildcards from the parentheses of a filter. "CSVファイル" with "*.csv" becomes
// "CSVファイル(*.csv)", while a name that already contains "*.csv" stays as it is, so the pattern is
// not shown twice. An empty pattern counts as contained and adds nothing.
QString FileDialogFilter(std::u16string_view filterName, std::u16string_view pattern) {
  QString filter = ToQString(filterName);
  if (!filter.contains(ToQString(pattern)))
    filter += QStringLiteral("(%1)").arg(ToQString(pattern));
  return filter;
}

MessageResult QtPrompts::ShowMessage(std::u16string_view text, std::u16string_view caption,
                                     MessageButtons buttons) {
  return Show(text, caption, buttons, {});
}

void QtPrompts::TellAboutFile(std::u16string_view text, std::u16string_view fileName) {
  // A text that names the file already needs no second line.
  const QString name = ToQString(fileName);
  // An empty file name also counts as contained, so no line with a bare label appears.
  const bool named = ToQString(text).contains(name);
  Show(text, u"", MessageButtons::Ok,
       named ? QString() : QCoreApplication::translate("QtPrompts", "ファイル：%1").arg(name));
}

MessageResult QtPrompts::Show(std::u16string_view text, std::u16string_view caption,
                              MessageButtons buttons, const QString& fileLine) {
  // Every box carries the program's name; an empty caption would show the executable's name.
  const QString title = ToQString(caption.empty() ? msg::kProgramCaption : caption);
  // owner_ is a QPointer: once the window is destroyed it reads as null, and the box opens without
  // a parent instead of using a dangling one.
  QMessageBox box(QMessageBox::NoIcon, title, ToQString(text), ButtonsOf(buttons), owner_);
  if (!fileLine.isEmpty()) box.setInformativeText(fileLine);
  // exec() returns the clicked standard button as an int, hence the cast.
  const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  return ResultOf(clicked, buttons);
}

std::optional<std::string> QtPrompts::ChooseSaveFile(std::u16string_view filterName,
                                                     std::u16string_view pattern) {
  // The exports refuse an existing file with their own message; a dialog asking whether to
  // replace it would promise what the program then refuses.
  const QString path = QFileDialog::getSaveFileName(owner_, QString(), QString(),
                                                    FileDialogFilter(filterName, pattern), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  // Qt reports a cancelled dialog as an empty path.
  if (path.isEmpty()) return std::nullopt;
  return ToPath(path);
}

std::vector<std::string> QtPrompts::ChooseOpenFiles(std::u16string_view filterName,
                                                    std::u16string_view pattern) {
  const QStringList paths = QFileDialog::getOpenFileNames(owner_, QString(), QString(),
                                                          FileDialogFilter(filterName, pattern));
  std::vector<std::string> chosen;
  chosen.reserve(static_cast<size_t>(paths.size()));
  for (const QString& path : paths) chosen.push_back(ToPath(path));
  return chosen;
}

std::optional<std::string> QtPrompts::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(owner_);
  if (folder.isEmpty()) return std::nullopt;
  return ToPath(folder);
}

// Returns the position in `items`, not the text. The dialog hands back only the chosen text, so
// the position is looked up afterwards and the items need distinct texts: for {A, B, B} either B
// gives 1.
std::optional<size_t> QtPrompts::ChooseItem(std::u16string_view text,
                                            const std::vector<std::u16string>& items) {
  QStringList list;
  for (const std::u16string& item : items) list.push_back(ToQString(item));
  bool ok = false;
  // The first item is preselected, and the list is not editable, so the user cannot type a text
  // that is not in it.
  const QString chosen = QInputDialog::getItem(owner_, ToQString(msg::kProgramCaption),
                                               ToQString(text), list, 0, false, &ok);
  if (!ok) return std::nullopt;
  const qsizetype index = list.indexOf(chosen);
  return index < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(index));
}

}  // namespace pallvane
