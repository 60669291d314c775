/*
 * Answers prompts without a user: messages go to standard error and answers come from the public
 * fields, which have to be set before the prompts are used.
 */
#include "cli/cli_prompts.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "text/utf.h"

namespace pallvane::cli {

MessageResult CliPrompts::ShowMessage(std::u16string_view text, std::u16string_view,
                                      MessageButtons buttons) {
  std::string line = "MSG: ";
  for (char c : ToUtf8(text)) {
    // Line breaks become a visible backslash and n, which keeps one message on one line.
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
  return buttons == MessageButtons::YesNo ? yesNoAnswer : MessageResult::Ok;
}

std::optional<std::string> CliPrompts::ChooseFolder() {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as no folder.
  if (savePath && std::filesystem::is_directory(*savePath, error)) return savePath;
  std::fprintf(stderr,
               "pallvane-export: comparison mode writes one SNIRF file per recording into the "
               "existing folder given by -o; %s is none\n",
               savePath ? savePath->c_str() : "-o");
  return std::nullopt;
}

std::optional<size_t> CliPrompts::ChooseItem(std::u16string_view text,
                                             const std::vector<std::u16string>& items) {
  ShowMessage(text, u"", MessageButtons::Ok);
  for (size_t i = 0; i < items.size(); ++i) {
    if (ToUtf8(items[i]) == chosenItem) return i;
  }
  // Without a match the first item is taken; an empty list gives no choice.
  return items.empty() ? std::nullopt : std::optional<size_t>(0);
}

}  // namespace pallvane::cli
