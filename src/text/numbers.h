// Numbers typed by users and read from files: the leading-number rule.
#pragma once

#include <cstdint>
#include <string_view>

namespace pallvane {

// The C atoi rule: leading blanks, an optional sign, ASCII digits; no digits gives 0.
// Values beyond the int32 range saturate.
int32_t ParseLeadingInt(std::u16string_view text);

// The longest prefix of C's decimal syntax
// [blanks][+-](digits[.[digits]] | .digits)[(e|E)[+-]digits], converted to double;
// no prefix gives 0. No inf, nan or hex forms.
double ParseLeadingDouble(std::u16string_view text);

// The same, rounded once to float.
inline float ParseLeadingFloat(std::u16string_view text) {
  return static_cast<float>(ParseLeadingDouble(text));
}

// Index of the first non-blank unit (C isspace: space, \t \n \v \f \r).
size_t SkipBlanks(std::u16string_view text);

}  // namespace pallvane
