#include "text/numbers.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>

namespace pallvane {

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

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

namespace {

size_t SkipDigits(std::u16string_view text, size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// End of the longest prefix of [digits[.[digits]] | .digits][(e|E)[+-]digits] from `begin`;
// `begin` when there is none.
size_t DecimalEnd(std::u16string_view text, size_t begin) {
  size_t i = SkipDigits(text, begin);
  const bool intDigits = i > begin;
  if (i < text.size() && text[i] == u'.') {
    const size_t fracEnd = SkipDigits(text, i + 1);
    if (intDigits || fracEnd > i + 1) i = fracEnd;
  }
  if (i == begin) return begin;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    const size_t expEnd = SkipDigits(text, j);
    if (expEnd > j) i = expEnd;
  }
  return i;
}

double ConvertAscii(const char* first, const char* last) {
  double value = 0.0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range) {
    // As strtod: overflow gives infinity, underflow zero.
    const std::string_view digits(first, static_cast<size_t>(last - first));
    const size_t e = digits.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return value;
}

// The value of the decimal text[begin, end) when it has at most 15 significant digits and a
// power of ten within 22: both are exact doubles, so one multiplication or division rounds
// exactly as the full conversion does. Nothing for other decimals.
std::optional<double> ExactShortDecimal(std::u16string_view text, size_t begin, size_t end) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t mantissa = 0;
  int digits = 0;
  int exponent = 0;
  bool fraction = false;
  size_t i = begin;
  for (; i < end && text[i] != u'e' && text[i] != u'E'; ++i) {
    if (text[i] == u'.') {
      fraction = true;
      continue;
    }
    if (fraction) --exponent;
    if (mantissa == 0 && text[i] == u'0') continue;  // leading zeros are no significant digits
    if (++digits > 15) return std::nullopt;
    mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - u'0');
  }
  if (i < end) {
    const bool negative = text[++i] == u'-';
    if (text[i] == u'+' || text[i] == u'-') ++i;
    int power = 0;
    for (; i < end; ++i) {
      power = power * 10 + (text[i] - u'0');
      if (power > 400) return std::nullopt;
    }
    exponent += negative ? -power : power;
  }
  if (mantissa == 0) return 0.0;
  if (exponent < -22 || exponent > 22) return std::nullopt;
  const auto value = static_cast<double>(mantissa);
  return exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
}

}  // namespace

double ParseLeadingDouble(std::u16string_view text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const size_t end = DecimalEnd(text, i);
  if (end == i) return 0.0;
  if (const std::optional<double> exact = ExactShortDecimal(text, i, end)) {
    return negative ? -*exact : *exact;
  }
  const size_t length = end - i;
  char small[64];
  std::string large;
  char* ascii = small;
  if (length > sizeof small) {
    large.resize(length);
    ascii = large.data();
  }
  for (size_t k = 0; k < length; ++k) ascii[k] = static_cast<char>(text[i + k]);
  const double value = ConvertAscii(ascii, ascii + length);
  return negative ? -value : value;
}

}  // namespace pallvane
