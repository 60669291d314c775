// Texts and the caption that the analysis commands show.
#pragma once

#include <string_view>

namespace pallvane {

inline constexpr std::u16string_view kProgramName = u"Pallvane";
inline constexpr std::u16string_view kLevelCharacterMessage = u"入力は半角数字のみ使用して下さい";
inline constexpr std::u16string_view kTaskStartBeyondMessage = u"測定時間を越える設定は無効です。";

}  // namespace pallvane
