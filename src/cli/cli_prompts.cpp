#include "cli/cli_prompts.h"

#include <string>

#include "text/utf.h"

namespace pallvane::cli {

MessageResult CliPrompts::ShowMessage(std::u16string_view text, std::u16string_view,
                                      MessageButtons buttons) {
  std::string line = "MSG: ";
  for (char c : ToUtf8(text)) {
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

std::optional<size_t> CliPrompts::ChooseItem(std::u16string_view text,
                                             const std::vector<std::u16string>& items) {
  ShowMessage(text, u"", MessageButtons::Ok);
  for (size_t i = 0; i < items.size(); ++i) {
    if (ToUtf8(items[i]) == chosenItem) return i;
  }
  return items.empty() ? std::nullopt : std::optional<size_t>(0);
}

}  // namespace pallvane::cli
