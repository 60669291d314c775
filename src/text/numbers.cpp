#include "text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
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

// The longest prefix of [digits[.[digits]] | .digits][(e|E)[+-]digits] of a text, read in one
// pass: where it ends, and its significant digits and power of ten as far as they fit.
struct Decimal {
  size_t end = 0;             // the first unit after it; the start when there is none
  uint64_t mantissa = 0;      // the first 19 significant digits
  int significantDigits = 0;  // all of them
  int exponent = 0;           // of the digits in `mantissa`, bounded for the fast path's test
};

class DecimalReader {
 public:
  DecimalReader(std::u16string_view text, size_t begin) : text_(text), i_(begin) {}

  Decimal Read() {
    const size_t begin = i_;
    ReadDigits(false);
    const bool intDigits = i_ > begin;
    if (At(u'.')) {
      const size_t dot = i_++;
      const size_t fractionBegin = i_;
      ReadDigits(true);
      if (!intDigits && i_ == fractionBegin) i_ = dot;  // a lone '.' is no number
    }
    if (i_ == begin) return {begin, 0, 0, 0};
    if (At(u'e') || At(u'E')) ReadExponent();
    decimal_.end = i_;
    return decimal_;
  }

 private:
  bool At(char16_t c) const { return i_ < text_.size() && text_[i_] == c; }
  bool AtDigit() const { return i_ < text_.size() && IsDigit(text_[i_]); }

  void ReadDigits(bool fraction) {
    for (; AtDigit(); ++i_) {
      const auto digit = static_cast<uint64_t>(text_[i_] - u'0');
      if (decimal_.mantissa == 0 && digit == 0) {
        if (fraction) --decimal_.exponent;
        continue;  // leading zeros are no significant digits
      }
      if (++decimal_.significantDigits <= 19) {
        decimal_.mantissa = decimal_.mantissa * 10 + digit;
        if (fraction) --decimal_.exponent;
      } else if (!fraction) {
        ++decimal_.exponent;
      }
    }
  }

  // An exponent counts only with at least one digit.
  void ReadExponent() {
    size_t j = i_ + 1;
    const bool negative = j < text_.size() && text_[j] == u'-';
    if (j < text_.size() && (text_[j] == u'+' || text_[j] == u'-')) ++j;
    const size_t digitsBegin = j;
    int power = 0;
    for (; j < text_.size() && IsDigit(text_[j]); ++j) {
      power = std::min(power * 10 + (text_[j] - u'0'), 100000);
    }
    if (j == digitsBegin) return;
    i_ = j;
    decimal_.exponent += negative ? -power : power;
  }

  std::u16string_view text_;
  size_t i_;
  Decimal decimal_;
};

// Decimals of at most 15 significant digits and a power of ten within 22 are exact doubles times
// or over an exact power of ten: one multiplication or division rounds exactly as the full
// conversion does.
std::optional<double> ExactShortDecimal(const Decimal& decimal) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (decimal.significantDigits == 0) return 0.0;
  if (decimal.significantDigits > 15 || decimal.exponent < -22 || decimal.exponent > 22) {
    return std::nullopt;
  }
  const auto value = static_cast<double>(decimal.mantissa);
  return decimal.exponent < 0 ? value / kPowers[-decimal.exponent]
                              : value * kPowers[decimal.exponent];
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

}  // namespace

double ParseLeadingDouble(std::u16string_view text) {
  size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const Decimal decimal = DecimalReader(text, i).Read();
  const size_t end = decimal.end;
  if (end == i) return 0.0;
  if (const std::optional<double> exact = ExactShortDecimal(decimal)) {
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
