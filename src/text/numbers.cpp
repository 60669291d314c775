#include "text/numbers.h"

#include <charconv>
#include <limits>

namespace pallvane {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

size_t SkipBlanks(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

int32_t ParseLeadingInt(std::u16string_view text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

double ParseLeadingDouble(std::u16string_view text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Copy the longest valid prefix (without sign) as ASCII; long digit runs are kept whole so
  // that from_chars rounds correctly.
  std::string ascii;
  size_t intDigits = 0, fracDigits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++intDigits) ascii.push_back(char(text[i]));
  if (i < text.size() && text[i] == u'.') {
    size_t j = i + 1;
    std::string frac;
    for (; j < text.size() && IsDigit(text[j]); ++j, ++fracDigits) frac.push_back(char(text[j]));
    if (intDigits > 0 || fracDigits > 0) {
      ascii += '.';
      ascii += frac;
      i = j;
    }
  }
  if (intDigits == 0 && fracDigits == 0) return 0.0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent += char(text[j++]);
    size_t expDigits = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j, ++expDigits) exponent += char(text[j]);
    if (expDigits > 0) ascii += exponent;
  }
  double value = 0.0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow zero, as strtod does.
    const bool tiny = ascii.find("e-") != std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace pallvane
