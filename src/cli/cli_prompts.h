// Prompts of the batch tool: every message and question goes to standard error as one "MSG: "
// line; questions are answered OK (Yes/No as configured) and the save dialog with the -o path.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace pallvane::cli {

class CliPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override;
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    return savePath;
  }
  // The -o path where it is an existing folder; otherwise says so (a comparison, as a loaded
  // comparison-result file sets it, writes a file per recording there) and chooses nothing.
  std::optional<std::string> ChooseFolder() override;

  // The item equal to `chosenItem` (--snirf-channel), else the first.
  std::optional<size_t> ChooseItem(std::u16string_view text,
                                   const std::vector<std::u16string>& items) override;

  std::optional<std::string> savePath;
  std::string chosenItem;
  MessageResult yesNoAnswer = MessageResult::Yes;
};

}  // namespace pallvane::cli
