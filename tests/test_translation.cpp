// The program's texts in English: the language of a locale, the catalogue compiled from
// translations/pallvane_en.ts, and the help document laid out in English.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "help/help_document.h"
#include "import/messages.h"
#include "test_support.h"
#include "text/translation.h"
#include "text/utf.h"
#include "view/curve_marks.h"

namespace pallvane {
namespace {

using testing::ScopedLanguage;

// Hiragana, katakana, CJK ideographs and full-width forms: what an English text must not hold.
bool HasJapanese(std::u16string_view text) {
  for (const char16_t c : text) {
    // The first range starts at 0x3000, the ideographic space, so a text that kept nothing
    // Japanese but that one wide blank is reported too.
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xFF00 && c <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

// The search resumes one unit after each hit, so overlapping hits would count: "aaa" holds "aa"
// twice. The placeholders and the line break counted below cannot overlap themselves.
size_t Count(std::u16string_view text, std::u16string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Turns the XML escapes of the translation file back into the characters Tr() is given. Each loop
// searches again from the start, and ends because every replacement is shorter than the reference
// it removes.
std::string Unescape(std::string text) {
  // lupdate writes the ideographic space as a character reference.
  for (size_t at; (at = text.find("&#x3000;")) != std::string::npos;) text.replace(at, 8, "\u3000");
  // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and undoing "&amp;" first
  // would turn it into "<".
  for (const auto& [entity, c] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}}) {
    for (size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::string(entity).size(), c);
  }
  return text;
}

// One message with its escapes undone, in UTF-16 so that it can be passed to Tr() and compared
// with the result directly.
struct Entry {
  std::u16string source;
  std::u16string translation;
  bool finished = false;
};

// Every message of the translation file, read here on its own rather than by the code under test.
std::vector<Entry> TranslationFile() {
  // A file that cannot be opened leaves the text empty and the list without entries, which is no
  // error here; a caller that loops over the entries has to check their number itself.
  std::stringstream text;
  text << std::ifstream(PALLVANE_TEST_DATA "/../../translations/pallvane_en.ts").rdbuf();
  const std::string ts = text.str();
  // "[^]*?" also crosses line breaks, which "." would not, and takes as little as possible, so a
  // source ends at its own closing tag. Group 1 is the source, group 2 the optional type attribute
  // and group 3 the translation.
  static const std::regex message(
      "<source>([^]*?)</source>[^]*?<translation( type=\"[a-z]+\")?>([^]*?)</translation>");
  std::vector<Entry> entries;
  for (auto it = std::sregex_iterator(ts.begin(), ts.end(), message); it != std::sregex_iterator();
       ++it) {
    // A type attribute on the translation marks it as not finished, so an entry counts as finished
    // only when group 2 took no part in the match.
    entries.push_back(
        {FromUtf8(Unescape((*it)[1])), FromUtf8(Unescape((*it)[3])), !(*it)[2].matched});
  }
  return entries;
}

// The part before any territory or encoding decides: "ja" and "ja_JP.UTF-8" give the same answer.
// An empty name is treated like "C" and "POSIX".
TEST(Language, JapaneseForJapaneseAndForTheCLocaleEnglishForTheRest) {
  const std::pair<const char*, Language> cases[] = {
      {"ja_JP.UTF-8", Language::Japanese}, {"ja", Language::Japanese},
      {"C", Language::Japanese},           {"C.UTF-8", Language::Japanese},
      {"POSIX", Language::Japanese},       {"", Language::Japanese},
      {"en_US.UTF-8", Language::English},  {"de_DE", Language::English},
      {"fr_FR.UTF-8", Language::English},
  };
  for (const auto& [name, language] : cases) EXPECT_EQ(LanguageOfLocale(name), language) << name;

  // Starting from Japanese makes the first parse prove that it writes its result; the second one
  // has to change it back. Upper case is refused.
  Language parsed = Language::Japanese;
  EXPECT_TRUE(ParseLanguage("en", parsed));
  EXPECT_EQ(parsed, Language::English);
  EXPECT_TRUE(ParseLanguage("ja", parsed));
  EXPECT_EQ(parsed, Language::Japanese);
  EXPECT_FALSE(ParseLanguage("EN", parsed));
}

// Changes the environment of the whole test process, and leaves LANG, LC_MESSAGES and LC_ALL unset
// at the end.
TEST(Language, TheEnvironmentsMessagesLocaleDecides) {
  ::setenv("LANG", "en_US.UTF-8", 1);
  ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  ::unsetenv("LC_ALL");
  // LANG asks for English here, so a Japanese answer shows that LC_MESSAGES goes before it.
  EXPECT_EQ(SystemLanguage(), Language::Japanese);
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(SystemLanguage(), Language::Japanese);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  // With the other two variables gone, LANG alone decides.
  EXPECT_EQ(SystemLanguage(), Language::English);
  ::unsetenv("LANG");
  EXPECT_EQ(SystemLanguage(), Language::Japanese);
}

TEST(Translation, EveryTextHasAFinishedEnglishTextWithItsPlaceholders) {
  const std::vector<Entry> entries = TranslationFile();
  // Without this check an unreadable file would give no entries, and the loop below would pass
  // without testing a single text.
  ASSERT_GT(entries.size(), 100u);
  for (const Entry& e : entries) {
    const std::string name = ToUtf8(e.source);
    EXPECT_TRUE(e.finished) << name;
    EXPECT_FALSE(e.translation.empty()) << name;
    EXPECT_FALSE(HasJapanese(e.translation)) << name;
    // Only the number of each part is compared, so a translation may put its placeholders in
    // another order, but may not drop or add one or change the number of line breaks.
    for (const std::u16string_view part : {u"%s", u"%1", u"\n"}) {
      EXPECT_EQ(Count(e.translation, part), Count(e.source, part)) << name;
    }
  }
}

TEST(Translation, TextsAreJapaneseUntilEnglishIsChosen) {
  // In Japanese the very text given comes back, so every byte stays as it was.
  EXPECT_EQ(Tr(msg::kBadInterval).data(), msg::kBadInterval);
  EXPECT_EQ(Tr(u"not in the catalogue"), u"not in the catalogue");
  const ScopedLanguage english(Language::English);
  EXPECT_EQ(Tr(msg::kBadInterval), u"The sampling interval holds an invalid number.");
  EXPECT_EQ(Tr(u"not in the catalogue"), u"not in the catalogue");
  // The core's catalogue holds what the file holds, the Qt layer's texts included.
  for (const Entry& e : TranslationFile()) EXPECT_EQ(Tr(e.source), e.translation);
}

// With width 9, "one two three four" is cut within "three", so the line goes back to the space
// after "two"; "three four" has 10 characters and is split again. Only a word longer than the
// width is cut inside.
TEST(HelpDocumentInEnglish, LinesBreakBetweenWords) {
  struct Case {
    const char* name;
    std::u16string_view paragraph;
    int width;
    std::vector<std::u16string_view> lines;
  };
  const Case cases[] = {
      {"at the last space that fits", u"one two three four", 9, {u"one two", u"three", u"four"}},
      {"a space at the cut is dropped", u"abcd efgh", 4, {u"abcd", u"efgh"}},
      {"a word longer than a line is cut", u"abcdefghij kl", 4, {u"abcd", u"efgh", u"ij", u"kl"}},
      {"a short paragraph is one line", u"short", 40, {u"short"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutHelpWords(c.paragraph, c.width), c.lines) << c.name;
}

TEST(HelpDocumentInEnglish, EveryLineIsEnglishAndTheDocumentEndsBelowIt) {
  const ScopedLanguage english(Language::English);
  for (const int width : {600, 880, 1280}) {
    const HelpLayout layout = LayoutHelpDocument(width);
    EXPECT_EQ(layout.lines.front().text, u"NIRS Analysis Help");
    for (const HelpTextLine& line : layout.lines) {
      EXPECT_FALSE(HasJapanese(line.text)) << ToUtf8(line.text);
      EXPECT_LE(static_cast<int>(line.text.size()), layout.charsPerLine) << ToUtf8(line.text);
    }
    EXPECT_EQ(layout.pictures.size(), HelpPictures().size());
    // The heights have to nest: the last line and picture fit in the document, and the document
    // fits in the one canvas height that serves all widths.
    EXPECT_GE(HelpDocumentHeight(width), layout.bottom);
    EXPECT_GE(HelpCanvasHeight(), HelpDocumentHeight(width));
  }
}

// The x of the header words: English words wider than their room end where their marks start.
TEST(HeaderWords, EnglishWordsEndWhereTheirMarksStartJapaneseOnesStayPut) {
  struct Case {
    const char* name;
    DeviceKind kind;
    int32_t screenWidth;
    std::vector<int32_t> japanese, english;  // x of the words, in order
  };
  const Case cases[] = {
      {"brain, narrow", DeviceKind::Brain, 1024, {120, 580}, {100, 580}},
      {"brain, wide", DeviceKind::Brain, 1280, {220, 760}, {200, 760}},
      {"muscle, narrow", DeviceKind::Muscle, 1024, {120}, {110}},
      {"muscle, wide", DeviceKind::Muscle, 1280, {220}, {210}},
  };
  // Marks without a curve are the plain words of the header, so filtering on that leaves their x
  // in layout order.
  const auto wordsX = [](const Case& c) {
    std::vector<int32_t> x;
    for (const CurveMark& mark : MarkLayout(c.kind, c.screenWidth, true, true)) {
      if (!mark.curve) x.push_back(mark.x);
    }
    return x;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wordsX(c), c.japanese) << c.name;
    // The scope ends with each pass of the loop, so the next case measures its Japanese words in
    // Japanese again.
    const ScopedLanguage english(Language::English);
    EXPECT_EQ(wordsX(c), c.english) << c.name;
  }
}

}  // namespace
}  // namespace pallvane
