// Splits decoded text into fields at commas and line feeds.
#pragma once

#include <cstdint>
#include <string_view>

#include "import/text_source.h"
#include "text/utf.h"

namespace pallvane {

inline constexpr size_t kMaxFieldUnits = 31;

struct Field {
  std::u16string_view text;  // cut to kMaxFieldUnits units
  int64_t line = 0;          // 0-based
  int64_t index = 0;         // 0-based position in the line
  bool endsLine = false;     // ended by a line feed (or by the end of the file)
  bool endsText = false;     // the line was ended by the end of the file, not by a line feed
};

// Calls onField(const Field&) for each field until it returns false or the text ends. A line
// still open at the end of the file is ended as if a line feed followed, so a last value
// without a line break is not lost.
template <class OnField>
void ScanFields(TextReader& reader, OnField&& onField) {
  char16_t buffer[kMaxFieldUnits + 1];  // one unit more shows whether the cut splits a pair
  size_t length = 0;
  bool lineOpen = false;
  Field field;
  auto emit = [&](bool endsLine) {
    field.text = CutUnits(std::u16string_view(buffer, length), kMaxFieldUnits);
    field.endsLine = endsLine;
    const bool goOn = onField(static_cast<const Field&>(field));
    length = 0;
    if (endsLine) {
      ++field.line;
      field.index = 0;
      lineOpen = false;
    } else {
      ++field.index;
    }
    return goOn;
  };
  for (auto block = reader.NextBlock(); !block.empty(); block = reader.NextBlock()) {
    for (const char16_t c : block) {
      if (c == u',' || c == u'\n') {
        if (!emit(c == u'\n')) return;
      } else {
        lineOpen = true;
        if (length <= kMaxFieldUnits) buffer[length++] = c;
      }
      if (c == u',') lineOpen = true;
    }
  }
  if (lineOpen) {
    field.endsText = true;
    emit(true);
  }
}

}  // namespace pallvane
