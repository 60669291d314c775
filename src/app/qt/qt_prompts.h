// Prompts of the main window: message boxes and file dialogs owned by it, and pumping one round of
// pending events.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/prompts.h"

namespace pallvane {

class QtPrompts : public Prompts {
 public:
  explicit QtPrompts(QWidget* owner) : owner_(owner) {}

  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override;
  // The box's text as given, and a line under it that names the file.
  void TellAboutFile(std::u16string_view text, std::u16string_view fileName) override;
  void TellLoadSummary(std::u16string_view text) override { Tell(text); }
  std::optional<std::string> ChooseSaveFile(std::u16string_view filterName,
                                            std::u16string_view pattern) override;
  std::vector<std::string> ChooseOpenFiles(std::u16string_view filterName,
                                           std::u16string_view pattern) override;
  std::optional<std::string> ChooseFolder() override;
  std::optional<size_t> ChooseItem(std::u16string_view text,
                                   const std::vector<std::u16string>& items) override;

 private:
  MessageResult Show(std::u16string_view text, std::u16string_view caption, MessageButtons buttons,
                     const QString& fileLine);

  QPointer<QWidget> owner_;
};

// The file-dialog filter of a filter name and its pattern: "CSVファイル(*.csv)".
QString FileDialogFilter(std::u16string_view filterName, std::u16string_view pattern);

}  // namespace pallvane
