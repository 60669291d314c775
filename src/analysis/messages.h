// The texts the analysis commands show in their message boxes.
#pragma once

#include "text/translation.h"

namespace pallvane::msg {

// The caption of the boxes that carry the program's name.
inline constexpr char16_t kProgramCaption[] = PALLVANE_TR("Messages", "Pallvane");
inline constexpr char16_t kLevelNotHalfWidthDigits[] =
    PALLVANE_TR("Messages", "入力は半角数字のみ使用して下さい");
inline constexpr char16_t kTaskStartBeyondRecording[] =
    PALLVANE_TR("Messages", "測定時間を越える設定は無効です。");
// The analysis a change asks for does not fit in memory; the change is taken back.
inline constexpr char16_t kOutOfMemoryInAnalysis[] =
    PALLVANE_TR("Messages", "メモリが不足しているため、この変更は解析できません。");

}  // namespace pallvane::msg
