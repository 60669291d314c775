// The help document: its fixed content and where each text line and picture goes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "text/translation.h"

namespace pallvane {

// The document is drawn into a canvas of this size; text past the right edge is cut off.
inline constexpr int kHelpCanvasWidth = 1280;
inline constexpr int kHelpCanvasHeight = 14000;

inline constexpr char16_t kHelpCaption[] = PALLVANE_TR("Help", "NIRS 解析プログラム　ヘルプ");
inline constexpr char16_t kHelpTitle[] = PALLVANE_TR("Help", "NIRS解析プログラム　ヘルプ");

// A picture of the document: bitmap number, resource file name (without ".png") and size.
struct HelpPicture {
  int id;
  std::string_view name;
  int width;
  int height;
};

// One block of the document. A text block is a paragraph; a picture block has an empty text.
// `gap` advances y before the block; a picture does not advance y after itself.
struct HelpBlock {
  int gap;
  int x;
  std::u16string_view text;
  int pictureId = 0;  // HelpPicture::id of a picture block, 0 for text
};

enum class HelpFont { Title, Body };

struct HelpTextLine {
  int x;
  int y;  // top of the line
  HelpFont font;
  std::u16string_view text;  // points into the static document text
};

struct HelpPicturePlacement {
  int x;
  int y;           // top-left corner
  size_t picture;  // index into HelpPictures()
};

struct HelpLayout {
  int charsPerLine = 0;
  std::vector<HelpTextLine> lines;  // the title first, then the blocks in document order
  std::vector<HelpPicturePlacement> pictures;
  int bottom = 0;  // y below the last text line
};

// The height of the canvas the document is drawn into: kHelpCanvasHeight, or in English the
// document's height at the narrowest window when that is taller.
int HelpCanvasHeight();

// The fifteen pictures, ordered by bitmap number.
std::span<const HelpPicture> HelpPictures();
// The blocks in document order.
std::span<const HelpBlock> HelpBlocks();

// Half-width characters per line for a client width: max(40, 2 x ((min(width, 1280) - 160) / 22)).
int HelpCharsPerLine(int clientWidth);
// Width of a character in half-width characters: 1 for ASCII and half-width katakana, else 2.
int HelpCharWidth(char16_t unit);
// The height the scroll range assumes for the document at a client width.
int HelpDocumentHeight(int clientWidth);
// Cuts a paragraph into lines at most `charsPerLine` half-width characters wide, regardless of
// words; a full-width character counts twice, so a line of Japanese fits the window. A line holds
// at least one character and never splits a surrogate pair.
std::vector<std::u16string_view> CutHelpLines(std::u16string_view paragraph, int charsPerLine);
// Cuts an English paragraph as CutHelpLines does, but between words where a line holds more than
// one: a line ends before the space that would overflow it, and the spaces at the cut are dropped.
std::vector<std::u16string_view> CutHelpWords(std::u16string_view paragraph, int charsPerLine);
// Positions of the title, every text line and every picture for a client width, in the current
// language.
HelpLayout LayoutHelpDocument(int clientWidth);

}  // namespace pallvane
