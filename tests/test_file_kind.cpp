#include <gtest/gtest.h>

#include "import/field_scanner.h"
#include "import/file_kind.h"
#include "import/messages.h"
#include "import/text_source.h"
#include "test_support.h"

namespace pallvane {
namespace {

std::u16string ReadAll(const std::string& bytes, FileEncoding encoding) {
  TextReader reader(bytes, encoding);
  std::u16string text;
  for (auto block = reader.NextBlock(); !block.empty(); block = reader.NextBlock()) text += block;
  return text;
}

using testing::ToCp932;

TEST(SniffEncoding, FirstThreeBytesPickTheDecoder) {
  const std::pair<std::string, FileEncoding> cases[] = {
      {"\xEF\xBB\xBFx", FileEncoding::UnicodeText},
      {"氏名", FileEncoding::UnicodeText},
      {"\xFF\xFE\x0F\x6C", FileEncoding::UnicodeText},
      {"\x0F\x6C\x0D\x54", FileEncoding::UnicodeText},
      {"\xFE\xFF\x6C", FileEncoding::UnicodeText},
      {"\x6C\x0F\x54", FileEncoding::UnicodeText},
      {"\xFF\xFE\x41", FileEncoding::CodePageText},
      {"ab", FileEncoding::CodePageText},
      {"", FileEncoding::CodePageText},
      {"abc", FileEncoding::CodePageText}};
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(SniffEncoding(bytes), expected) << bytes;
  }
}

// The fields of a text joined again: each followed by ',' or, at a line end, '\n'.
std::u16string FieldsText(const std::string& bytes, FileEncoding encoding) {
  TextReader reader(bytes, encoding);
  std::u16string text;
  ScanFields(reader, [&](const Field& field) {
    text += field.text;
    text += field.endsLine ? u'\n' : u',';
    return true;
  });
  return text;
}

TEST(FieldScanner, UnicodeTextDropsCrOnlyBeforeLf) {
  const std::string text = "氏名,a\r\nb\rc\r\n\U0001F600\r";
  EXPECT_EQ(FieldsText(testing::Utf8WithBom(text), FileEncoding::UnicodeText),
            u"氏名,a\nb\rc\n\U0001F600\r\n");
  EXPECT_EQ(FieldsText(testing::Utf16LeWithBom(text), FileEncoding::UnicodeText),
            u"氏名,a\nb\rc\n\U0001F600\r\n");
  // The code page decoder keeps it: "a\r" is the field.
  EXPECT_EQ(FieldsText("x,a\r\ny", FileEncoding::CodePageText), u"x,a\r\ny\n");
}

TEST(FieldScanner, CrLfAcrossABlockBoundaryIsOneLineEnd) {
  std::string text;
  while (text.size() < 64 * 1024 - 6) text += "abcd,";
  text.resize(64 * 1024 - 1, 'x');  // the CR is the last byte of the first 64 KiB block
  text += "\r\nyz";
  const std::u16string fields = FieldsText(testing::Utf8WithBom(text), FileEncoding::UnicodeText);
  EXPECT_EQ(fields.find(u'\r'), std::u16string::npos);
  EXPECT_EQ(fields.substr(fields.size() - 4), u"\nyz\n");
}

TEST(TextReader, CodePageKeepsCrAndDecodesJapanese) {
  const std::string text = "氏名,テスト\r\n" + std::string(200, 'a') + "漢字\r\n";
  EXPECT_EQ(ReadAll(ToCp932(text), FileEncoding::CodePageText), FromUtf8(text));
}

TEST(TextReader, CodePageChunkTakesTheTrailByteOfALeadByteAtItsEnd) {
  // 127 ASCII bytes, then "あ" (82 A0): the lead byte 0x82 ends the first 128-byte chunk.
  const std::string text = std::string(127, 'a') + "あ" + "b";
  const std::string bytes = ToCp932(text);
  ASSERT_EQ(static_cast<unsigned char>(bytes[127]), 0x82);
  EXPECT_EQ(ReadAll(bytes, FileEncoding::CodePageText), FromUtf8(text));
}

TEST(TextReader, CodePageReadersOfOneThreadTakingBlocksInTurnReadAsAlone) {
  // Several 64 KiB blocks each; the first text's chunks end in invalid and cut sequences.
  std::string broken;
  while (broken.size() < 150'000) broken += std::string(126, 'a') + "\x81\xFD" + "\x82";
  const std::string japanese = ToCp932(std::string(30'000, 'b') + "漢字テスト\r\n");
  std::string japaneseLong;
  while (japaneseLong.size() < 200'000) japaneseLong += japanese;
  TextReader first(broken, FileEncoding::CodePageText);
  TextReader second(japaneseLong, FileEncoding::CodePageText);
  std::u16string firstText, secondText;
  for (bool more = true; more;) {
    const std::u16string_view a = first.NextBlock();
    firstText += a;
    const std::u16string_view b = second.NextBlock();
    secondText += b;
    more = !a.empty() || !b.empty();
  }
  EXPECT_EQ(firstText, ReadAll(broken, FileEncoding::CodePageText));
  EXPECT_EQ(secondText, ReadAll(japaneseLong, FileEncoding::CodePageText));
  EXPECT_NE(secondText.find(u"漢字テスト"), std::u16string::npos);
}

TEST(TextReader, InvalidUtf8GivesOneReplacementPerMaximalSubpart) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"lone continuation bytes", "w\x80\xBFz", u"w\uFFFD\uFFFDz"},
      {"three-byte start cut short", "\xE3\x81z", u"\uFFFDz"},
      {"four-byte start cut short", "\xF0\x9F\x98z", u"\uFFFDz"},
      {"cut short before a valid character", "\xE3\x81\xE3\x81\x82", u"\uFFFDあ"},
      {"overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"never a start byte", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"mixed, as in the Unicode Standard's example", "w\xF1\x80\x80\xE1\x80\xC2x\x80y\x80\xBFz",
       u"w\uFFFD\uFFFD\uFFFDx\uFFFDy\uFFFD\uFFFDz"},
      {"cut short by the end of the file", "w\xF0\x9F\x98", u"w\uFFFD"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(testing::Utf8WithBom(c.bytes), FileEncoding::UnicodeText), c.text) << c.name;
  }
}

TEST(TextReader, Utf8SequenceCutByTheBlockEndIsFinishedWithTheNextBlock) {
  // The first 64 KiB block after the mark ends after the first two bytes of "あ" (E3 81 82).
  const std::string head(64 * 1024 - 2, 'x');
  const auto tail = [&](const std::string& path) {
    return ReadAll(path, FileEncoding::UnicodeText).substr(head.size());
  };
  EXPECT_EQ(tail(testing::Utf8WithBom(head + "あb")), u"あb");
  // Cut short: the two bytes of both blocks give a single replacement.
  EXPECT_EQ(tail(testing::Utf8WithBom(head + "\xE3\x81z")), u"\uFFFDz");
}

TEST(DecodeCodePageChunk, SingleBytesMissingFromIconvFollowTheCodePageTable) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"\x80", u"\u0080"},
      {"x\xA0y", u"x\uF8F0y"},
      {"\xFD\xFE\xFF", u"\uF8F1\uF8F2\uF8F3"},
      {"\xFD\x82\xA0", u"\uF8F1あ"},   // no lead byte: the pair after it stays whole
      {"\x81\xFD", u"\uFFFD\uF8F1"}};  // nor is 0xFD a trail byte
  for (const auto& [bytes, text] : cases) {
    std::u16string out;
    EXPECT_EQ(DecodeCodePageChunk(bytes, out), text.size());
    EXPECT_EQ(out, text) << ::testing::PrintToString(bytes);
  }
}

TEST(TextReader, CodePageSingleByteAtAChunkEndKeepsTheByteTakenAlong) {
  // 0xFD ends the first 128-byte chunk and takes 'z' along, which is decoded on its own.
  const std::string bytes = std::string(127, 'a') + "\xFDz\x82\xA0";
  EXPECT_EQ(ReadAll(bytes, FileEncoding::CodePageText), std::u16string(127, u'a') + u"\uF8F1zあ");
}

TEST(DecodeCodePageChunk, StopsAtNulAndReplacesInvalidBytes) {
  std::u16string out;
  EXPECT_EQ(DecodeCodePageChunk(std::string_view("ab\0cd", 5), out), 2u);
  EXPECT_EQ(out, u"ab");
  // 0x82 followed by 'z' is no valid pair.
  EXPECT_EQ(DecodeCodePageChunk("\x82z", out), 2u);
  EXPECT_EQ(out, u"\uFFFDz");
  EXPECT_EQ(DecodeCodePageChunk("\x82\xA0", out), 1u);
  EXPECT_EQ(out, u"あ");
  EXPECT_EQ(DecodeCodePageChunk(std::string(300, 'a'), out), 0u);  // beyond 255 units
  EXPECT_TRUE(out.empty());
}

struct KindCase {
  std::string firstLines;
  FileKind kind;
  bool formatMessage;
};

TEST(DetectFileKind, DecidesOnCommaEndedFieldsOfTheFirstLine) {
  const KindCase cases[] = {
      {"氏名,x\n", FileKind::Measurement, false},
      {"x,年齢,\n", FileKind::Measurement, false},
      {"何か,加算ファイル,\n", FileKind::AveragedResult, false},
      {"1,比較ファイル,x\n", FileKind::ComparisonResult, false},
      {"氏名\n", FileKind::Unknown, true},            // not comma-ended
      {"氏名 ,x,\n", FileKind::Unknown, true},        // trailing blank; field 1 decides
      {"x,加算ファイル\n", FileKind::Unknown, true},  // field 1 ended by the line feed
      {"a,b,c", FileKind::Unknown, true},             // first line never ends
      {"", FileKind::Unknown, true},                  // a byte-order mark but no character
  };
  for (const auto& c : cases) {
    const KindResult r =
        DetectFileKind(testing::Utf8WithBom(c.firstLines), FileEncoding::UnicodeText);
    EXPECT_EQ(r.kind, c.kind) << c.firstLines;
    EXPECT_EQ(r.failure, c.formatMessage ? msg::kUnknownFormat : nullptr) << c.firstLines;
  }
  // Only a file of no bytes at all is empty, and stays silent.
  EXPECT_EQ(DetectFileKind("", FileEncoding::CodePageText).failure, nullptr);
}

TEST(ReadSortKeys, ReadsDateTimeAndChannel) {
  const std::string bytes = testing::Utf8WithBom("氏名,,,,,2026,05/12,10:30\nx\ny\n3,200,\n");
  const SortKeysResult r = ReadSortKeys(bytes, FileEncoding::UnicodeText, true);
  EXPECT_EQ(r.found, 4);
  EXPECT_EQ(r.keys.year, 2026);
  EXPECT_EQ(r.keys.monthDay, 512);
  EXPECT_EQ(r.keys.hourMinute, 1030);
  EXPECT_EQ(r.keys.channel, 3);
  EXPECT_FALSE(r.refused);
  EXPECT_TRUE(r.complete);
  // The beginning of a file up to the end of line 3 suffices; one cut earlier asks for more.
  EXPECT_TRUE(ReadSortKeys(bytes, FileEncoding::UnicodeText, false).complete);
  EXPECT_FALSE(
      ReadSortKeys(bytes.substr(0, bytes.size() - 1), FileEncoding::UnicodeText, false).complete);
  EXPECT_FALSE(ReadSortKeys(bytes.substr(0, 20), FileEncoding::UnicodeText, false).complete);
}

TEST(ReadSortKeys, ShortFieldsAndUnknownFiles) {
  // A result file: fields 5..7 do not fit, line 3 field 0 has two characters.
  const std::string result = testing::Utf8WithBom("x,加算ファイル,,,,26,5/1,\n\n\n12,\n");
  const SortKeysResult r = ReadSortKeys(result, FileEncoding::UnicodeText, true);
  EXPECT_EQ(r.found, 0);
  EXPECT_FALSE(r.refused);
  EXPECT_TRUE(
      ReadSortKeys(testing::Utf8WithBom("a,b,c\n"), FileEncoding::UnicodeText, true).refused);
  // The end of the file does not end the first line for the ordering.
  EXPECT_FALSE(
      ReadSortKeys(testing::Utf8WithBom("a,b,c"), FileEncoding::UnicodeText, true).refused);
}

}  // namespace
}  // namespace pallvane
