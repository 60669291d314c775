// The curve marks of the header ("[■ OXHb]" shown, "[□ OXHb]" hidden) and the instrument words
// before them; clicking a mark shows or hides its curve.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/recording.h"
#include "platform/canvas.h"

namespace pallvane {

inline constexpr int32_t kMarkY = 5;
inline constexpr int32_t kMarkHitWidth = 100;  // a mark's box is x .. x + 99 by y = 5 .. 24
inline constexpr int32_t kWideScreenWidth = 1152;

struct CurveMark {
  std::u16string_view word;    // text-only items: the instrument word
  std::optional<Curve> curve;  // marks: the curve they show or hide
  Rgb colour;
  int32_t x = 0;
};

// The items drawn in the header, in drawing order, for the instrument and screen width.
std::vector<CurveMark> MarkLayout(DeviceKind kind, int32_t screenWidth, bool hasStO2,
                                  bool hasSuperficial);

// "[■ OXHb]" when shown, "[□ OXHb]" when hidden.
std::u16string MarkText(Curve curve, bool shown);

// Draws the items at y = 5 in the title font.
void DrawCurveMarks(Canvas& canvas, std::span<const CurveMark> marks,
                    const std::array<int32_t, kCurveCount>& curveVisible);

}  // namespace pallvane
