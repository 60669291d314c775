// Prompts of the batch tool: every message and question goes to standard error as one "MSG: "
// line; questions are answered OK (Yes/No as configured) and the save dialog with the -o path.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/prompts.h"

namespace pallvane::cli {

class CliPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override;
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    return savePath;
  }

  std::optional<std::string> savePath;
  MessageResult yesNoAnswer = MessageResult::Yes;
};

}  // namespace pallvane::cli
