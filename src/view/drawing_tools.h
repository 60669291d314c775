// The colours and pens of the graphs.
#pragma once

#include <array>
#include <cstdint>

#include "import/recording.h"
#include "platform/canvas.h"

namespace pallvane {

struct Pen {
  Rgb colour;
  int32_t width = 1;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kTextGrey{64, 64, 64};  // texts and frames
inline constexpr Pen kPenGrid{{192, 192, 192}, 1};
inline constexpr Pen kPenFrame{kTextGrey, 1};
inline constexpr Pen kPenTaskStart{{0, 192, 0}, 2};
inline constexpr Pen kPenTaskEnd{{255, 0, 0}, 2};
// The same colour as kMarkerColor[9], so that the RESET line and its text match.
inline constexpr Pen kPenReset{{128, 0, 255}, 1};
inline constexpr Rgb kTaskStartText{0, 224, 0};
inline constexpr Rgb kTaskEndText{255, 0, 0};

// [0..8] the numbered marks 1..9, [9] the RESET text.
inline constexpr std::array<Rgb, 10> kMarkerColor{{{255, 128, 64},
                                                   {255, 0, 128},
                                                   {0, 255, 128},
                                                   {0, 128, 255},
                                                   {150, 128, 90},
                                                   {128, 128, 255},
                                                   {255, 128, 200},
                                                   {0, 128, 128},
                                                   {228, 200, 72},
                                                   {128, 0, 255}}};

// The pen of numbered mark digit 1..9.
inline constexpr Pen MarkerPen(int digit) {
  // The digit is not checked: it must be 1..9, as 10 would give the RESET colour.
  return {kMarkerColor[digit - 1], 1};
}

// The order is the index into kCurveBright and kCurveDim; a new family needs its entry at the same
// place in both.
enum class CurveFamily : int { OxHb, DxHb, ToHb, OxHb4, DxHb4, StO2 };

// The brain and muscle variants of a curve share a family, but OxHb4 and DxHb4 have their own,
// because they can appear together with OxHb35 and DxHb35.
inline constexpr CurveFamily FamilyOf(Curve curve) {
  switch (curve) {
    case Curve::OxHb35:
    case Curve::OxHb:
      return CurveFamily::OxHb;
    case Curve::DxHb35:
    case Curve::DxHb:
      return CurveFamily::DxHb;
    case Curve::ToHb35:
    case Curve::ToHb:
      return CurveFamily::ToHb;
    case Curve::OxHb4:
      return CurveFamily::OxHb4;
    case Curve::DxHb4:
      return CurveFamily::DxHb4;
    case Curve::StO2:
      return CurveFamily::StO2;
  }
  return CurveFamily::OxHb;
}

inline constexpr int32_t kCurvePenWidth = 2;
// The header marks in curve_marks.cpp repeat these colours as their own constants; change both
// together, or a mark no longer matches its curve.
inline constexpr std::array<Rgb, 6> kCurveBright{
    {{255, 0, 0}, {0, 0, 224}, {0, 224, 0}, {255, 128, 232}, {128, 204, 255}, {192, 96, 164}}};
// Four entries are about half of the bright colour. DxHb and StO2 are greyer, so halving
// kCurveBright would not give this table.
inline constexpr std::array<Rgb, 6> kCurveDim{
    {{127, 0, 0}, {96, 96, 132}, {0, 112, 0}, {127, 64, 116}, {64, 102, 127}, {128, 96, 132}}};

// StO2 with bright false is family 5 and gives {128, 96, 132}, 2 wide.
inline constexpr Pen CurvePen(Curve curve, bool bright) {
  const auto family = static_cast<size_t>(FamilyOf(curve));
  return {bright ? kCurveBright[family] : kCurveDim[family], kCurvePenWidth};
}

inline void SelectPen(PolylineTarget& canvas, Pen pen) {
  canvas.SetPen(pen.colour, pen.width);
}

}  // namespace pallvane
