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
Utf8Step DecodeUtf8Step(std::string_view bytes);

// The text after the last '/' or '\'.
std::u16string FileNamePart(std::u16string_view path);

// Cuts a text to at most `limit` UTF-16 units without splitting a surrogate pair.
std::u16string_view CutUnits(std::u16string_view text, size_t limit);

// Replaces the first "%s" of a message template.
std::u16string FormatS(std::u16string_view templ, std::u16string_view value);

}  // namespace pallvane
