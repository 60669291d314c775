// The controls of the main window and where they stand below the graph area in each width class.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pallvane {

enum class WidthClass { Narrow, Middle, Wide };

// Narrow below 1024, middle 1024 .. 1151, wide from 1152 (of the clamped screen width).
WidthClass WidthClassOf(int32_t screenWidth);

// The least width of the window's body in a width class: that of the smallest screen of the
// class, for which its controls and the graphs' header are laid out.
int32_t MinimumBodyWidth(WidthClass widthClass);

enum class ControlKind {
  CommandButton,  // 1055, 1002, 1019, 1038: the title font in the middle and wide classes
  Button,
  List,
  Combo,
  Label,
  Edit,
  DigitEdit,  // task-start edits: digits only
};

// The level edits by control id, in the order of LevelEdit.
inline constexpr std::array<int, 6> kLevelEditControlId{1025, 1026, 1027, 1030, 1031, 1032};

struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::u16string_view text;  // Japanese: shown through Tr()
};

// Every shown control below the graph area, in creation (and tab) order.
std::span<const ControlSpec> MainWindowControls();

// x from the graph's left edge, y from the graph's bottom edge.
struct ControlRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ControlRect&, const ControlRect&) = default;
};

// Where control `id` stands in the width class; nothing for an id the layout does not place.
std::optional<ControlRect> ControlPlacement(int id, WidthClass widthClass);

}  // namespace pallvane
