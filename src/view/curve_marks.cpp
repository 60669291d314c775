/*
 * Chooses, places and draws the items of the header: the instrument words and the marks of the
 * curves. Two constant tables give each item's position on narrow and wide screens and the
 * condition for showing it; MarkLayout turns one of them into a list, and DrawCurveMarks draws
 * such a list with the current visibility. The mouse code calls the same MarkLayout to find the
 * marks under a point, so drawing and clicking agree as long as both pass the same arguments.
 */
#include "view/curve_marks.h"

#include <algorithm>

#include "text/translation.h"
#include "view/drawing_tools.h"
#include "view/graph_view.h"

namespace pallvane {
namespace {

enum class MarkShown { Always, WithStO2, WithSuperficial };

struct MarkRow {
  CurveMark mark;
  // Replaces mark.x on screens at least kWideScreenWidth wide.
  int32_t wideX = 0;
  MarkShown shown = MarkShown::Always;
};

constexpr Rgb kOxColour{255, 0, 0};
constexpr Rgb kDxColour{0, 0, 224};
constexpr Rgb kToColour{0, 224, 0};
constexpr Rgb kStO2Colour{192, 96, 164};

// mark.x holds the narrow-screen position.
const std::array<MarkRow, 8> kBrainMarks{{
    {{PALLVANE_TR("Graph", "脳／"), std::nullopt, kTextGrey, 120}, 220, MarkShown::Always},
    {{{}, Curve::OxHb35, kOxColour, 160}, 260, MarkShown::Always},
    {{{}, Curve::DxHb35, kDxColour, 260}, 380, MarkShown::Always},
    {{{}, Curve::ToHb35, kToColour, 360}, 500, MarkShown::Always},
    {{{}, Curve::StO2, kStO2Colour, 460}, 620, MarkShown::WithStO2},
    {{PALLVANE_TR("Graph", "表層筋／"), std::nullopt, kTextGrey, 580},
     760,
     MarkShown::WithSuperficial},
    {{{}, Curve::OxHb4, {255, 128, 232}, 680}, 840, MarkShown::WithSuperficial},
    {{{}, Curve::DxHb4, {128, 204, 255}, 780}, 960, MarkShown::WithSuperficial},
}};

const std::array<MarkRow, 5> kMuscleMarks{{
    {{PALLVANE_TR("Graph", "筋肉／"), std::nullopt, kTextGrey, 120}, 220, MarkShown::Always},
    {{{}, Curve::OxHb, kOxColour, 180}, 280, MarkShown::Always},
    {{{}, Curve::DxHb, kDxColour, 280}, 400, MarkShown::Always},
    {{{}, Curve::ToHb, kToColour, 380}, 520, MarkShown::Always},
    {{{}, Curve::StO2, kStO2Colour, 480}, 640, MarkShown::Always},
}};

// Variants of a curve share a label: in the brain header only the instrument word before them
// tells OxHb35 from OxHb4.
std::u16string_view CurveLabel(Curve curve) {
  switch (curve) {
    case Curve::OxHb35:
    case Curve::OxHb4:
    case Curve::OxHb:
      return u"OXHb";
    case Curve::DxHb35:
    case Curve::DxHb4:
    case Curve::DxHb:
      return u"DXHb";
    case Curve::ToHb35:
    case Curve::ToHb:
      return u"TOHb";
    case Curve::StO2:
      return u"STO2";
  }
  return u"";
}

}  // namespace

std::vector<CurveMark> MarkLayout(DeviceKind kind, int32_t screenWidth, bool hasStO2,
                                  bool hasSuperficial) {
  const std::span<const MarkRow> rows =
      kind == DeviceKind::Brain ? std::span<const MarkRow>(kBrainMarks) : kMuscleMarks;
  const bool wide = screenWidth >= kWideScreenWidth;
  std::vector<CurveMark> marks;
  for (const MarkRow& row : rows) {
    // A skipped row leaves its place empty, since the other marks keep their table positions.
    if ((row.shown == MarkShown::WithStO2 && !hasStO2) ||
        (row.shown == MarkShown::WithSuperficial && !hasSuperficial)) {
      continue;
    }
    CurveMark mark = row.mark;
    mark.word = Tr(mark.word);
    if (wide) mark.x = row.wideX;
    marks.push_back(mark);
  }
  // A word wider than the room before its curve's mark (an English one) ends where the mark
  // starts; the Japanese words fit their rooms exactly.
  for (size_t i = 0; i + 1 < marks.size(); ++i) {
    // Each table puts a word directly before marks that are shown whenever the word is, so item i
    // + 1 is a mark of the same instrument word.
    if (marks[i].curve) continue;
    const int32_t width = kHeaderUnitWidth * HeaderTextWidth(marks[i].word);
    // With the next mark at 160, a word 40 px wide stays at 120, while one 130 px wide moves left
    // to 30.
    marks[i].x = std::min(marks[i].x, marks[i + 1].x - width);
  }
  return marks;
}

std::u16string MarkText(Curve curve, bool shown) {
  std::u16string text = shown ? u"[■ " : u"[□ ";
  text += CurveLabel(curve);
  text += u']';
  return text;
}

void DrawCurveMarks(Canvas& canvas, std::span<const CurveMark> marks,
                    const std::array<int32_t, kCurveCount>& curveVisible) {
  canvas.SetFont(FontRole::Title);
  for (const CurveMark& mark : marks) {
    // Visibility is read at each drawing and not stored in the layout, so a toggled curve needs no
    // new list.
    const std::u16string text =
        mark.curve ? MarkText(*mark.curve, curveVisible[CurveIndex(*mark.curve)] != 0)
                   : std::u16string(mark.word);
    canvas.DrawText(mark.x, kMarkY, text, mark.colour);
  }
}

}  // namespace pallvane
