// Prompts for unattended runs over generated files (benchmarks, fuzzing): every message box is
// answered with OK and forgotten.
#pragma once

#include "platform/prompts.h"

namespace pallvane::fixture {

class SilentPrompts : public Prompts {
 public:
  MessageResult ShowMessage(std::u16string_view, std::u16string_view, MessageButtons) override {
    return MessageResult::Ok;
  }
};

}  // namespace pallvane::fixture
