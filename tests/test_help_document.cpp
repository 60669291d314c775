/*
 * Checks how the help text is turned into positioned lines and pictures for a given window width.
 * The width sets the characters per line, CutHelpLines cuts each paragraph to that length, and
 * LayoutHelpDocument stacks the resulting lines and the pictures downward, so a narrower window
 * makes a taller document. Expected positions are fixed pixel values tied to the help text itself,
 * which means that a changed paragraph, gap or picture shifts the numbers for what follows it.
 * Lengths are counted in half-width characters, with a full-width character taking two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "help/help_document.h"
#include "help/help_view.h"
#include "text/utf.h"

namespace pallvane {
namespace {

// The result is held between 40 and 100: 1280 and 1920 both give 100, while 600, 400 and 0 all
// give 40.
TEST(HelpLineLength, FollowsTheClientWidth) {
  const std::pair<int, int> cases[] = {{1024, 78}, {1280, 100}, {1920, 100}, {1181, 92},
                                       {700, 48},  {600, 40},   {400, 40},   {0, 40}};
  for (const auto& [width, chars] : cases) {
    EXPECT_EQ(HelpCharsPerLine(width), chars) << width;
  }
}

// The height changes only through the line length, so widths with equal line lengths share a
// height: 300 and 600 both use 40 characters, 1280 and 2048 both use 100.
TEST(HelpDocumentHeight, GrowsAsTheWindowNarrows) {
  const std::pair<int, int> cases[] = {{600, 13694},  {300, 13694},  {1280, 11450},
                                       {2048, 11450}, {1024, 12294}, {700, 13364}};
  for (const auto& [width, height] : cases) {
    EXPECT_EQ(HelpDocumentHeight(width), height) << width;
  }
}

// Copies the pieces into owned strings so that a whole result can be compared with a list of
// literals.
std::vector<std::u16string> Cut(std::u16string_view text, int n) {
  std::vector<std::u16string> lines;
  for (std::u16string_view line : CutHelpLines(text, n)) lines.emplace_back(line);
  return lines;
}

// The last cases show that the rule is not about how a glyph looks: é is narrow on screen but lies
// outside ASCII and half-width katakana, so it counts two.
TEST(HelpLineCutting, FullWidthCharactersCountTwice) {
  const std::pair<char16_t, int> cases[] = {
      {u' ', 1},  {u'A', 1},  {u'~', 1}, {u'ｱ', 1}, {u'ﾟ', 1},  // ASCII, half-width katakana
      {u'あ', 2}, {u'３', 2}, {u'■', 2}, {u'→', 2}, {u'é', 2}, {u'\u3000', 2}};
  for (const auto& [c, width] : cases) {
    EXPECT_EQ(HelpCharWidth(c), width) << static_cast<int>(c);
  }
}

// Spaces and punctuation get no special treatment: a space stays at the end of its line, and a
// lone "。" may fill the last one. In the third case "OXHb" takes 4 and "の" 2, which exactly fills
// 6.
TEST(HelpLineCutting, CutsAtTheLineWidthRegardlessOfWords) {
  using Lines = std::vector<std::u16string>;
  EXPECT_EQ(Cut(u"ab cdef g", 3), (Lines{u"ab ", u"cde", u"f g"}));
  EXPECT_EQ(Cut(u"データの読み込み。", 4), (Lines{u"デー", u"タの", u"読み", u"込み", u"。"}));
  EXPECT_EQ(Cut(u"OXHbの■をクリック", 6), (Lines{u"OXHbの", u"■をク", u"リック"}));
  EXPECT_EQ(Cut(u"abcあ", 4), (Lines{u"abc", u"あ"}));  // a full-width character does not fit
  EXPECT_EQ(Cut(u"abc", 100), (Lines{u"abc"}));
  EXPECT_TRUE(Cut(u"", 40).empty());
}

// A character wider than the line is still taken, since a cut that took nothing would never
// advance. The emoji is two UTF-16 units, which must not be parted between lines.
TEST(HelpLineCutting, EveryLineHoldsAWholeCharacter) {
  using Lines = std::vector<std::u16string>;
  EXPECT_EQ(Cut(u"あい", 1), (Lines{u"あ", u"い"}));
  EXPECT_EQ(Cut(u"a\U0001F600b", 2), (Lines{u"a", u"\U0001F600", u"b"}));
}

// Measures in the same units as the line length, so the two can be compared directly.
int Width(std::u16string_view text) {
  int width = 0;
  for (char16_t c : text) width += HelpCharWidth(c);
  return width;
}

// The first text line at `x` that starts with `prefix`.
const HelpTextLine& LineAt(const HelpLayout& layout, int x, std::u16string_view prefix) {
  // The x position tells apart texts that occur twice, such as a section title in the contents at
  // 100 and the same title as a heading at 80. If several lines match, the first in document order
  // is returned. The reference points into the layout, which must outlive it.
  const auto it = std::find_if(
      layout.lines.begin(), layout.lines.end(),
      [&](const HelpTextLine& line) { return line.x == x && line.text.starts_with(prefix); });
  // A reference has to be returned, so a missing line throws, which gtest reports as a failure of
  // the running test.
  if (it == layout.lines.end()) throw std::runtime_error("no line " + ToUtf8(prefix));
  return *it;
}

// Works by address, so the line must be an element of this layout's own vector, as LineAt returns
// it, and not a copy.
size_t IndexOf(const HelpLayout& layout, const HelpTextLine& line) {
  return static_cast<size_t>(&line - layout.lines.data());
}

// Lines are 30 apart and gaps come on top of that. The contents title at 112 plus its line and a
// gap of 30 puts the first entry at 172, and the sixteenth is 15 x 30 further down, at 622.
TEST(HelpLayout, PlacesTheBlocksAtFullWidth) {
  const HelpLayout layout = LayoutHelpDocument(1280);
  ASSERT_EQ(layout.charsPerLine, 100);
  const HelpTextLine& title = layout.lines.front();
  EXPECT_EQ(ToUtf8(title.text), "NIRS解析プログラム　ヘルプ");
  EXPECT_EQ(title.font, HelpFont::Title);
  EXPECT_EQ(title.x, 80);
  EXPECT_EQ(title.y, 20);

  struct Expected {
    int x;
    std::u16string_view prefix;
    int y;
  };
  const Expected cases[] = {
      {80, u"目次", 112},
      {100, u"１．測定", 172},  // the first contents line, after a gap of 30
      {100, u"２．不要", 202},
      {100, u"１６．印刷", 622},
      {100, u"１７．SNIRF", 652},
      {80, u"本プログラム", 742},  // 126 half-width characters: two lines
      {80, u"１．測定", 832},
      {100, u"「ファイル", 892},           // 105 full-width characters: three lines
      {100, u"読み込んだ", 1522},          // 540 below picture 137 at 982
      {100, u"タスク開始時間とは", 1792},  // 240 below picture 136 at 1552
      {80, u"２．不要", 2602},             // 600 below picture 135 at 2002
      {140, u"リスト[2] の 1分18秒", 6952},
      {100, u"お使いのPC", 10882},
      {80, u"１７．SNIRF", 10972},
      {100, u"「ファイルの読み込み」では", 11242},
  };
  for (const Expected& e : cases) {
    const HelpTextLine& line = LineAt(layout, e.x, e.prefix);
    EXPECT_EQ(line.y, e.y) << ToUtf8(e.prefix);
    EXPECT_EQ(line.font, HelpFont::Body) << ToUtf8(e.prefix);
  }
  EXPECT_EQ(layout.lines.back().y, 11332);
  // One line height below the last line.
  EXPECT_EQ(layout.bottom, 11362);
}

TEST(HelpLayout, ParagraphsAreCutIntoLinesOfTheLineLength) {
  // Blocks 0 to 18 are the contents title, its 17 entries and the introduction, and 19 is the
  // first heading, so 20 is that section's first paragraph.
  const std::u16string_view paragraph = HelpBlocks()[20].text;  // 105 full-width characters
  ASSERT_TRUE(paragraph.starts_with(u"「ファイル"));
  // Each size is half the characters per line, because the text is full-width: 100 gives 50, 78
  // gives 39 and 40 gives 20. Each list adds up to 105.
  const std::pair<int, std::vector<size_t>> cases[] = {
      {1280, {50, 50, 5}}, {1024, {39, 39, 27}}, {600, {20, 20, 20, 20, 20, 5}}};
  for (const auto& [width, sizes] : cases) {
    const HelpLayout layout = LayoutHelpDocument(width);
    const HelpTextLine& first = LineAt(layout, 100, u"「ファイル");
    std::u16string joined;
    for (size_t j = 0; j < sizes.size(); ++j) {
      const HelpTextLine& line = layout.lines[IndexOf(layout, first) + j];
      EXPECT_EQ(line.y, first.y + 30 * static_cast<int>(j)) << width;
      EXPECT_EQ(line.x, 100) << width;
      EXPECT_EQ(line.text.size(), sizes[j]) << width;
      joined += line.text;
    }
    // Joining the pieces must give back the paragraph, so cutting may neither drop nor add a
    // character.
    EXPECT_EQ(joined, paragraph) << width;
  }
}

TEST(HelpLayout, PicturesKeepTheirPlaceBetweenTheTextBlocks) {
  for (const int width : {600, 700, 1024, 1280}) {
    const HelpLayout layout = LayoutHelpDocument(width);
    ASSERT_EQ(layout.pictures.size(), 15u);
    // The placement stores an index into HelpPictures(), not the picture's id.
    const HelpPicturePlacement& picture = layout.pictures.front();
    EXPECT_EQ(HelpPictures()[picture.picture].id, 137);
    EXPECT_EQ(picture.x, 100);
    // The picture sits just below the paragraph before it; the next block is its gap below.
    const HelpTextLine& after = LineAt(layout, 100, u"読み込んだ");
    EXPECT_EQ(layout.lines[IndexOf(layout, after) - 1].y + 30, picture.y) << width;
    EXPECT_EQ(after.y, picture.y + 540) << width;
  }
  EXPECT_EQ(LayoutHelpDocument(1280).pictures.front().y, 982);
  // At 40 characters the introduction takes four lines instead of two and the paragraph six
  // instead of three: 982 + 5 x 30 = 1132.
  EXPECT_EQ(LayoutHelpDocument(600).pictures.front().y, 1132);  // five more lines above it
}

// Width 0 gives the shortest lines and so the tallest document, which makes it the hardest case
// for fitting the canvas. The order is that of the text, where 144 comes before 143, and differs
// from the table's order by id.
TEST(HelpLayout, PicturesComeInDocumentOrderAndFitTheCanvas) {
  const int order[] = {137, 136, 135, 138, 139, 140, 141, 142, 144, 143, 146, 147, 148, 149, 150};
  const HelpLayout narrow = LayoutHelpDocument(0);
  ASSERT_EQ(narrow.pictures.size(), std::size(order));
  for (size_t i = 0; i < narrow.pictures.size(); ++i) {
    const HelpPicturePlacement& placement = narrow.pictures[i];
    const HelpPicture& picture = HelpPictures()[placement.picture];
    EXPECT_EQ(picture.id, order[i]);
    EXPECT_LE(placement.x + picture.width, kHelpCanvasWidth) << picture.id;
    EXPECT_LE(placement.y + picture.height, kHelpCanvasHeight) << picture.id;
  }
  EXPECT_EQ(narrow.pictures[12].x, 140);  // 148 and 150 are indented
  EXPECT_EQ(narrow.pictures[14].x, 140);
  EXPECT_LE(narrow.bottom, kHelpCanvasHeight);
}

TEST(HelpPictures, HaveTheTableSizesAndNoPicture145) {
  struct Size {
    int id;
    int width;
    int height;
  };
  const Size sizes[] = {{135, 640, 497}, {136, 575, 199}, {137, 640, 497}, {138, 400, 101},
                        {139, 640, 550}, {140, 250, 200}, {141, 250, 256}, {142, 250, 200},
                        {143, 640, 394}, {144, 250, 224}, {146, 640, 550}, {147, 640, 400},
                        {148, 800, 300}, {149, 746, 600}, {150, 495, 600}};
  // The table is sorted by id with 145 left out, so an id cannot be turned into an index by one
  // fixed subtraction: 144 is at 9 and 146 at 10.
  ASSERT_EQ(HelpPictures().size(), std::size(sizes));
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const HelpPicture& picture = HelpPictures()[i];
    EXPECT_EQ(picture.id, sizes[i].id);
    EXPECT_EQ(picture.width, sizes[i].width) << picture.id;
    EXPECT_EQ(picture.height, sizes[i].height) << picture.id;
    EXPECT_FALSE(picture.name.empty()) << picture.id;
  }
}

TEST(HelpSections, ContentsListTheSeventeenSectionsInOrder) {
  const char* const titles[] = {"１．測定データの読み込み",
                                "２．不要なデータの削除",
                                "３．表示するグラフの選択",
                                "４．移動平均",
                                "５．拡大表示",
                                "６．加算平均・比較",
                                "７．標準・微分",
                                "８．グラフの移動操作",
                                "９．グラフの表示範囲を変更する",
                                "１０．タスク開始時間の変更",
                                "１１．加算平均",
                                "１２．比較表示",
                                "１３．レベル調整",
                                "１４．標準・微分表示",
                                "１５．CSV ファイルに出力",
                                "１６．印刷",
                                "１７．SNIRF ファイルの出力と読み込み"};
  const std::span<const HelpBlock> blocks = HelpBlocks();
  ASSERT_EQ(ToUtf8(blocks[0].text), "目次");
  ASSERT_TRUE(blocks[18].text.starts_with(u"本プログラム"));  // the sentence after the contents
  std::vector<std::string> contents;
  std::vector<std::string> headings;
  for (size_t i = 1; i < blocks.size(); ++i) {
    if (i < 18) contents.push_back(ToUtf8(blocks[i].text));
    // Headings are recognised by their x of 80. The introduction at 18 has the same x, so the
    // search has to start after it.
    if (i > 18 && blocks[i].x == 80) headings.push_back(ToUtf8(blocks[i].text));
  }
  EXPECT_EQ(contents, std::vector<std::string>(std::begin(titles), std::end(titles)));
  // Every section starts with a heading equal to its contents line, in the same order.
  EXPECT_EQ(headings, contents);
}

TEST(HelpLayout, ResizingGivesTheNewLineLength) {
  HelpView view = CreateHelpView(1280, 1024);
  EXPECT_EQ(LayoutHelpDocument(view.clientWidth).charsPerLine, 100);
  ResizeHelpView(view, 700, 900);
  const HelpLayout layout = LayoutHelpDocument(view.clientWidth);
  EXPECT_EQ(layout.charsPerLine, 48);
  int widest = 0;
  for (const HelpTextLine& line : layout.lines) {
    // The title uses another font and is left out.
    if (line.font == HelpFont::Body) widest = std::max(widest, Width(line.text));
  }
  // Equality checks both sides: no body line is wider than 48, and at least one fills it
  // completely.
  EXPECT_EQ(widest, 48);
}

}  // namespace
}  // namespace pallvane
