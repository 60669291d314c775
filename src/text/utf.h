// Conversions between UTF-8 (paths, output) and UTF-16 (text in memory).
#pragma once

#include <string>
#include <string_view>

namespace pallvane {

// Invalid bytes become U+FFFD, one per byte.
std::u16string FromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

// Appends one code point as UTF-16.
void AppendCodePoint(std::u16string& out, char32_t cp);

// The text after the last '/' or '\'.
std::u16string FileNamePart(std::u16string_view path);

// Cuts a text to at most `limit` UTF-16 units without splitting a surrogate pair.
std::u16string_view CutUnits(std::u16string_view text, size_t limit);

// Replaces the first "%s" of a message template.
std::u16string FormatS(std::u16string_view templ, std::u16string_view value);

}  // namespace pallvane
