/*
 * Appends numbers to the caller's string: the floating-point forms pass NaN and infinities to one
 * shared helper, then format finite values with the locale-independent std::to_chars.
 */
#include "output/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pallvane {

namespace {

// True means the text is already appended and the caller must stop; finite values leave `out`
// untouched.
bool AppendNonFinite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    return false;
  }
  return true;
}

}  // namespace

void AppendShortest(std::string& out, double value) {
  if (AppendNonFinite(out, value)) return;
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

void AppendScientific(std::string& out, double value) {
  if (AppendNonFinite(out, value)) return;
  char text[40];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 5);
  std::string_view written(text, static_cast<size_t>(result.ptr - text));
  const size_t e = written.find('e');
  out.append(written.substr(0, e + 2));  // mantissa, "e" and the exponent's sign
  const std::string_view digits = written.substr(e + 2);
  // to_chars gives at least two exponent digits: 0.0123456 yields "1.23456e-02", whose "02"
  // becomes "002".
  if (digits.size() < 3) out.append(3 - digits.size(), '0');
  out.append(digits);
}

void AppendFixed5(std::string& out, double value) {
  if (AppendNonFinite(out, value)) return;
  // The largest double needs 309 digits before the point, 316 characters with sign, point and
  // decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
  out.append(text, result.ptr);
}

void AppendClock(std::string& out, int32_t seconds) {
  char text[48];
  // Hours do not wrap at a day: 90000 gives 25:00:00.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  out += text;
}

}  // namespace pallvane
