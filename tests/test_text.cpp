/*
 * Checks the parsers that read a number from the start of a UTF-16 text, and the helpers that
 * convert, cut, split and fill in such text. Tables of fixed cases settle what happens with
 * blanks, signs, trailing characters and values out of range. A long run of random decimals then
 * compares the double parser with std::from_chars. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "text/numbers.h"
#include "text/utf.h"

namespace pallvane {
namespace {

TEST(LeadingNumber, WholeNumbersFollowAtoi) {
  // Parsing stops at the first character that does not fit, and text without a number gives 0.
  // Values beyond 32 bits stop at the nearest limit instead of wrapping round.
  const std::pair<std::u16string, int32_t> cases[] = {{u"42", 42},
                                                      {u"  -17abc", -17},
                                                      {u"+8", 8},
                                                      {u"abc", 0},
                                                      {u"", 0},
                                                      {u"\t\r\n 5", 5},
                                                      {u"- 5", 0},
                                                      {u"12.9", 12},
                                                      {u"99999999999", INT32_MAX},
                                                      {u"-99999999999", INT32_MIN},
                                                      {u"０", 0}};
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseLeadingInt(text), expected) << ToUtf8(text);
  }
}

TEST(LeadingNumber, DecimalsTakeTheLongestValidPrefix) {
  // An exponent without digits is left out, so "1e+" is 1, and "0x10" ends at the x. Words such as
  // "inf" are no numbers here, while "1e400" overflows to infinity.
  const std::pair<std::u16string, double> cases[] = {
      {u".5", 0.5},     {u"5.e3", 5000.0},    {u"-0.25x", -0.25}, {u"1e", 1.0},
      {u"1e+", 1.0},    {u"2E-2", 0.02},      {u"  +3.5", 3.5},   {u".", 0.0},
      {u"-.e1", 0.0},   {u"inf", 0.0},        {u"nan", 0.0},      {u"0x10", 0.0},
      {u"12abc", 12.0}, {u"1e400", HUGE_VAL}, {u"1e-400", 0.0}};
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseLeadingDouble(text), expected) << ToUtf8(text);
  }
}

TEST(LeadingNumber, FloatIsRoundedOnceFromTheDecimal) {
  // 0.1 rounded once to float, not through an intermediate.
  EXPECT_EQ(ParseLeadingFloat(u"0.1"), 0.1f);
  EXPECT_EQ(ParseLeadingFloat(u"-0.0123456789"), static_cast<float>(-0.0123456789));
}

// Short decimals take a quicker exact path; every decimal must still give the double the full
// conversion gives, bit for bit, across the edges of that path (15 and 16 digits, powers of ten
// 22 and 23, leading zeros, exponents, more than 19 significant digits on either side of the
// point).
TEST(LeadingNumber, EveryDecimalGivesTheFullConversionsDouble) {
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 random(2026);
  const auto digits = [&](int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int round = 0; round < 200000; ++round) {
    std::string text = (random() % 4 == 0 ? "-" : "") + digits(static_cast<int>(random() % 25));
    if (random() % 3 != 0) text += "." + digits(static_cast<int>(random() % 19));
    if (random() % 4 == 0) {
      text += (random() % 2 ? "e-" : "e+") + std::to_string(random() % 30);
    }
    double expected = 0.0;
    // The sign is set aside and put back on the expected value below. The text may be empty;
    // text[0] is then the terminating null.
    const char* begin = text.data() + (text[0] == '-' ? 1 : 0);
    const auto parsed = std::from_chars(begin, text.data() + text.size(), expected);
    // Skips texts that are not wholly a number, such as "", "-", "." or "e+5".
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) continue;
    if (text[0] == '-') expected = -expected;
    const double value = ParseLeadingDouble(std::u16string(text.begin(), text.end()));
    // Comparing bytes also tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
  }
}

TEST(Utf, CutNeverSplitsASurrogatePair) {
  // The pair fills units 30 and 31, so a cut at 31 would keep only its first half; the whole pair
  // is dropped and 30 units remain.
  std::u16string text(30, u'a');
  text += u"\U0001F600";  // units 30 and 31
  EXPECT_EQ(CutUnits(text, 31).size(), 30u);
  EXPECT_EQ(CutUnits(text, 32).size(), 32u);
  EXPECT_EQ(CutUnits(u"abc", 31), u"abc");
}

TEST(Utf, RoundTripAndInvalidBytes) {
  const std::string text = "氏名 \U0001F600 abc";
  EXPECT_EQ(ToUtf8(FromUtf8(text)), text);
  // The literal is split because "\xFFb" would take the b as another hex digit. The invalid byte
  // becomes one replacement character and the text after it survives.
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(FileNamePart(u"C:\\data\\x.csv"), u"x.csv");
  EXPECT_EQ(FileNamePart(u"/home/u/y.csv"), u"y.csv");
  EXPECT_EQ(FormatS(u"file %s here", u"x"), u"file x here");
}

}  // namespace
}  // namespace pallvane
