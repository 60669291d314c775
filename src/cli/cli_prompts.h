// Prompts of the batch tool: every message goes to standard error as one "MSG: " line, and
// every question is answered OK (or Yes).
#pragma once

#include <cstdio>

#include "platform/prompts.h"

namespace pallvane::cli {

class CliPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view text, std::u16string_view caption,
                            MessageButtons buttons) override;
  void PumpOnce() override {}
};

}  // namespace pallvane::cli
