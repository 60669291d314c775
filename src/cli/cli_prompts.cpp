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

}  // namespace pallvane::cli
