/*
 * Two constant tables joined by control id describe the main window's controls: one gives the
 * creation order, the kind and the text, the other a rectangle for each width class. The intended
 * path runs from a screen width to a width class, and from an id and that class to a rectangle.
 * The tables are ordered differently, so position in one says nothing about position in the other.
 * A new control needs an entry in both: with only the first it is listed but gets no rectangle.
 * Nothing here changes at run time, so the functions can be called in any order.
 */
#include "app/qt/main_window_layout.h"

#include <array>

#include "text/translation.h"

namespace pallvane {
namespace {

// The order here is the tab order, not the order on screen: the level row (1022 to 1032) stands
// directly under the graph but comes last, after the buttons, the list and the combos. Each
// task-start edit is followed by its unit label, 1008 by 1011 for example. Moving an entry moves
// its control in the tab order but leaves its place unchanged.
constexpr std::array kControls{
    ControlSpec{1055, ControlKind::CommandButton, PALLVANE_TR("Window", "ファイルの読み込み")},
    ControlSpec{1002, ControlKind::CommandButton, PALLVANE_TR("Window", "CSVファイルに出力")},
    ControlSpec{1019, ControlKind::CommandButton, PALLVANE_TR("Window", "印刷")},
    ControlSpec{1038, ControlKind::CommandButton, PALLVANE_TR("Window", "ヘルプ")},
    ControlSpec{1056, ControlKind::CommandButton, PALLVANE_TR("Window", "SNIRFファイルに出力")},
    ControlSpec{1003, ControlKind::List, u""},
    ControlSpec{1007, ControlKind::Label, PALLVANE_TR("Window", "タスク開始時間変更")},
    ControlSpec{1008, ControlKind::DigitEdit, u""},
    ControlSpec{1011, ControlKind::Label, PALLVANE_TR("Window", "時")},
    ControlSpec{1009, ControlKind::DigitEdit, u""},
    ControlSpec{1012, ControlKind::Label, PALLVANE_TR("Window", "分")},
    ControlSpec{1010, ControlKind::DigitEdit, u""},
    ControlSpec{1013, ControlKind::Label, PALLVANE_TR("Window", "秒")},
    ControlSpec{1020, ControlKind::Button, PALLVANE_TR("Window", "リストから削除")},
    ControlSpec{1016, ControlKind::Label, PALLVANE_TR("Window", "移動平均")},
    ControlSpec{1015, ControlKind::Combo, u""},
    ControlSpec{1017, ControlKind::Label, PALLVANE_TR("Window", "拡大表示")},
    ControlSpec{1018, ControlKind::Combo, u""},
    ControlSpec{1021, ControlKind::Combo, u""},
    ControlSpec{1037, ControlKind::Combo, u""},
    ControlSpec{1022, ControlKind::Label, PALLVANE_TR("Window", "レベル調整")},
    ControlSpec{1023, ControlKind::Label, u""},
    ControlSpec{1024, ControlKind::Label, u"OXHb"},
    ControlSpec{1025, ControlKind::Edit, u""},
    ControlSpec{1028, ControlKind::Label, u"DXHb"},
    ControlSpec{1026, ControlKind::Edit, u""},
    ControlSpec{1029, ControlKind::Label, u"TOHb"},
    ControlSpec{1027, ControlKind::Edit, u""},
    ControlSpec{1033, ControlKind::Label, u"STO2"},
    ControlSpec{1030, ControlKind::Edit, u""},
    ControlSpec{1034, ControlKind::Label, PALLVANE_TR("Window", "表層筋")},
    ControlSpec{1035, ControlKind::Label, u"OXHb"},
    ControlSpec{1031, ControlKind::Edit, u""},
    ControlSpec{1036, ControlKind::Label, u"DXHb"},
    ControlSpec{1032, ControlKind::Edit, u""},
};

// The three rectangles must stay in the order of the WidthClass enumerators, because the
// enumerator's value is the index. The rightmost edges are 924, 998 and 1088 from the graph's left
// edge, within the least body widths of 960, 1024 and 1152; a control moved further right has to
// stay within them too.
struct Placement {
  int id;
  std::array<ControlRect, 3> rect;  // by WidthClass
};

// Both level rows stand side by side on one line just under the graph; from DXHb on, the middle
// and wide classes space them wider. Button 1038 and combo 1037 have places of their own only in
// the wide class; in the narrow and middle classes help goes under print and the curve mode under
// the analysis mode, as in the wide class.
constexpr std::array kPlacements{
    Placement{1022, {{{0, 10, 98, 18}, {0, 10, 98, 18}, {0, 10, 98, 18}}}},
    Placement{1023, {{{101, 10, 50, 18}, {101, 10, 50, 18}, {101, 10, 50, 18}}}},
    Placement{1024, {{{154, 10, 36, 18}, {154, 10, 36, 18}, {154, 10, 36, 18}}}},
    Placement{1025, {{{191, 7, 66, 22}, {191, 7, 66, 22}, {191, 7, 66, 22}}}},
    Placement{1028, {{{268, 10, 36, 18}, {276, 10, 36, 18}, {276, 10, 36, 18}}}},
    Placement{1026, {{{305, 7, 66, 22}, {313, 7, 66, 22}, {313, 7, 66, 22}}}},
    Placement{1029, {{{382, 10, 36, 18}, {398, 10, 36, 18}, {398, 10, 36, 18}}}},
    Placement{1027, {{{419, 7, 66, 22}, {435, 7, 66, 22}, {435, 7, 66, 22}}}},
    Placement{1033, {{{491, 10, 36, 18}, {515, 10, 36, 18}, {515, 10, 36, 18}}}},
    Placement{1030, {{{528, 7, 66, 22}, {552, 7, 66, 22}, {552, 7, 66, 22}}}},
    Placement{1034, {{{621, 10, 68, 18}, {653, 10, 68, 18}, {653, 10, 68, 18}}}},
    Placement{1035, {{{682, 10, 36, 18}, {722, 10, 36, 18}, {722, 10, 36, 18}}}},
    Placement{1031, {{{719, 7, 66, 22}, {759, 7, 66, 22}, {759, 7, 66, 22}}}},
    Placement{1036, {{{796, 10, 36, 18}, {844, 10, 36, 18}, {844, 10, 36, 18}}}},
    Placement{1032, {{{833, 7, 66, 22}, {881, 7, 66, 22}, {881, 7, 66, 22}}}},
    Placement{1055, {{{0, 40, 180, 40}, {0, 40, 240, 40}, {0, 40, 320, 40}}}},
    Placement{1002, {{{0, 90, 180, 40}, {0, 90, 240, 40}, {0, 90, 320, 40}}}},
    Placement{1019, {{{0, 140, 180, 40}, {0, 140, 240, 40}, {0, 140, 155, 40}}}},
    Placement{1038, {{{0, 190, 180, 30}, {0, 190, 240, 30}, {165, 140, 155, 40}}}},
    // The SNIRF export stands under the dataset list, left-aligned with it.
    Placement{1056, {{{190, 196, 210, 26}, {250, 196, 240, 26}, {330, 196, 240, 26}}}},
    Placement{1003, {{{190, 40, 558, 126}, {250, 40, 558, 126}, {330, 40, 558, 126}}}},
    Placement{1007, {{{190, 172, 162, 18}, {250, 172, 162, 18}, {330, 172, 162, 18}}}},
    Placement{1008, {{{370, 172, 54, 18}, {430, 172, 54, 18}, {510, 172, 54, 18}}}},
    Placement{1011, {{{442, 172, 36, 18}, {502, 172, 36, 18}, {582, 172, 36, 18}}}},
    Placement{1009, {{{496, 172, 54, 18}, {556, 172, 54, 18}, {636, 172, 54, 18}}}},
    Placement{1012, {{{568, 172, 36, 18}, {628, 172, 36, 18}, {708, 172, 36, 18}}}},
    Placement{1010, {{{622, 172, 54, 18}, {682, 172, 54, 18}, {762, 172, 54, 18}}}},
    Placement{1013, {{{694, 172, 36, 18}, {754, 172, 36, 18}, {834, 172, 36, 18}}}},
    Placement{1020, {{{758, 40, 162, 30}, {818, 40, 180, 30}, {908, 40, 180, 30}}}},
    Placement{1016, {{{758, 86, 72, 18}, {818, 86, 72, 18}, {908, 86, 72, 18}}}},
    Placement{1015, {{{834, 82, 90, 18}, {908, 82, 90, 18}, {998, 82, 90, 18}}}},
    Placement{1017, {{{758, 118, 72, 18}, {818, 118, 72, 18}, {908, 118, 72, 18}}}},
    Placement{1018, {{{834, 114, 90, 18}, {908, 114, 90, 18}, {998, 114, 90, 18}}}},
    Placement{1021, {{{758, 146, 108, 18}, {818, 146, 108, 18}, {908, 146, 144, 18}}}},
    Placement{1037, {{{758, 176, 108, 18}, {818, 176, 108, 18}, {908, 176, 144, 18}}}},
};

}  // namespace

WidthClass WidthClassOf(int32_t screenWidth) {
  // The tests run upwards, so each needs only its upper limit: 1023 stops here, 1024 and 1151 at
  // the next test, and 1152 passes both. Zero or a negative width counts as narrow.
  if (screenWidth < 1024) return WidthClass::Narrow;
  if (screenWidth < 1152) return WidthClass::Middle;
  return WidthClass::Wide;
}

// The middle and wide results equal the lower limits in WidthClassOf and have to change with them.
// The narrow class has no lower limit, so its 960 can exceed the screen's width; the body is then
// wider than the screen and has to be scrolled.
int32_t MinimumBodyWidth(WidthClass widthClass) {
  switch (widthClass) {
    case WidthClass::Narrow:
      return 960;
    case WidthClass::Middle:
      return 1024;
    case WidthClass::Wide:
      return 1152;
  }
  // Reached only by a value that is none of the enumerators; it keeps the function from ending
  // without a result.
  return 960;
}

// The span refers to the constant table itself, so it stays valid for the whole run and callers
// may keep it.
std::span<const ControlSpec> MainWindowControls() {
  return kControls;
}

std::optional<ControlRect> ControlPlacement(int id, WidthClass widthClass) {
  for (const Placement& placement : kPlacements) {
    // The first entry with the id wins, so an id should appear once. The class is used as an index
    // without a range check and must be one of the three enumerators: 1038 with Wide takes index 2
    // and gives {165, 140, 155, 40}, beside the print button, which ends at 155.
    if (placement.id == id) return placement.rect[static_cast<size_t>(widthClass)];
  }
  return std::nullopt;
}

}  // namespace pallvane
