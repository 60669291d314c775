// How the core reaches the user: message boxes and file dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pallvane {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageResult { Ok, Cancel, Yes, No };

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal message box owned by the main window.
  virtual MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                                    MessageButtons buttons) = 0;

  // The save-file dialog with one filter entry; the chosen path, or nothing when cancelled. It does
  // not ask about an existing file: the exports refuse one with their own message.
  virtual std::optional<std::string> ChooseSaveFile(std::u16string_view filterName,
                                                    std::u16string_view pattern) {
    (void)filterName, (void)pattern;
    return std::nullopt;
  }

  // The open-file dialog with multiple selection; the chosen paths, none when cancelled.
  virtual std::vector<std::string> ChooseOpenFiles(std::u16string_view filterName,
                                                   std::u16string_view pattern) {
    (void)filterName, (void)pattern;
    return {};
  }

  // The folder dialog; the chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFolder() { return std::nullopt; }

  // A list to pick one item from, such as the channel of a file; the index chosen, or nothing
  // when cancelled. Without a list dialog the first item is taken.
  virtual std::optional<size_t> ChooseItem(std::u16string_view text,
                                           const std::vector<std::u16string>& items) {
    (void)text;
    return items.empty() ? std::nullopt : std::optional<size_t>(0);
  }

  // Shorthand for an information box with an OK button and an empty caption.
  void Tell(std::u16string_view text) { ShowMessage(text, u"", MessageButtons::Ok); }

  // An information box about one file: a window shows the file's name with it, so that a batch's
  // messages say which file each concerns; the text itself stays as given. Without a window, the
  // text alone.
  virtual void TellAboutFile(std::u16string_view text, std::u16string_view fileName) {
    (void)fileName;
    Tell(text);
  }

  // The summary that ends a batch in which several files were refused (LoadSummary). A window
  // shows it; the batch tool, whose output has one line per message, leaves it out.
  virtual void TellLoadSummary(std::u16string_view text) { (void)text; }
};

}  // namespace pallvane
