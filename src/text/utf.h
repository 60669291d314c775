// Conversions between UTF-8 (paths, output) and UTF-16 (text in memory).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pallvane {

// Invalid bytes become U+FFFD, one per byte.
std::u16string FromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

// Appends one code point as UTF-16.
void AppendCodePoint(std::u16string& out, char32_t cp);

// One character decoded from the start of some UTF-8 bytes.
struct Utf8Step {
  char32_t codePoint = 0;  // U+FFFD for an ill-formed sequence
  size_t length = 0;       // bytes taken: the character, or the maximal ill-formed subpart
  bool truncated = false;  // the bytes end inside a character that more bytes could complete
};

// Decodes the first character of non-empty `bytes`. An ill-formed sequence takes the longest
// start of a well-formed one that is there, at least one byte, and gives a single U+FFFD.
// Inline: the file reader calls it for every character outside ASCII.
inline Utf8Step DecodeUtf8Step(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1, false};
  // The length of the sequence and the range of its second byte, which rules out overlong forms,
  // surrogates and code points beyond U+10FFFF.
  size_t length = 0;
  char32_t cp = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {U'\uFFFD', 1, false};
  }
  for (size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {U'\uFFFD', k, true};
    const unsigned char b = p[k];
    if (b < low || b > high) return {U'\uFFFD', k, false};
    cp = (cp << 6) | (b & 0x3F);
    low = 0x80, high = 0xBF;
  }
  return {cp, length, false};
}

// The text after the last '/' or '\'.
std::u16string FileNamePart(std::u16string_view path);

// Cuts a text to at most `limit` UTF-16 units without splitting a surrogate pair.
std::u16string_view CutUnits(std::u16string_view text, size_t limit);

// Replaces the first "%s" of a message template.
std::u16string FormatS(std::u16string_view templ, std::u16string_view value);

}  // namespace pallvane
