// Splits decoded text into fields at commas and line feeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The first comma or line feed in [p, end), or end.
inline const char16_t* FindFieldEnd(const char16_t* p, const char16_t* end) {
#ifdef __SSE2__
  const __m128i comma = _mm_set1_epi16(u',');
  const __m128i lineFeed = _mm_set1_epi16(u'\n');
  for (; end - p >= 8; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi16(units, comma), _mm_cmpeq_epi16(units, lineFeed)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits)) / 2;
  }
#endif
  while (p < end && *p != u',' && *p != u'\n') ++p;
  return p;
}

// Calls onField(const Field&) for each field until it returns false or the text ends. A line
// still open at the end of the file is ended as if a line feed followed, so a last value
// without a line break is not lost.
template <class OnField>
void ScanFields(TextReader& reader, OnField&& onField) {
  // The beginning of a field that a block boundary cuts: one unit more than a field keeps shows
  // whether the cut splits a pair.
  char16_t carried[kMaxFieldUnits + 1];
  size_t carriedLength = 0;
  bool lineOpen = false;
  Field field;
  auto emit = [&](std::u16string_view text, bool endsLine) {
    field.text = CutUnits(text, kMaxFieldUnits);
    field.endsLine = endsLine;
    const bool goOn = onField(static_cast<const Field&>(field));
    carriedLength = 0;
    if (endsLine) {
      ++field.line;
      field.index = 0;
      lineOpen = false;
    } else {
      ++field.index;
    }
    return goOn;
  };
  const auto carry = [&](const char16_t* from, const char16_t* to) {
    const auto room = static_cast<size_t>(kMaxFieldUnits + 1) - carriedLength;
    const size_t n = std::min(static_cast<size_t>(to - from), room);
    std::copy(from, from + n, carried + carriedLength);
    carriedLength += n;
  };
  const bool dropCr = reader.dropsCrBeforeLf();
  for (auto block = reader.NextBlock(); !block.empty(); block = reader.NextBlock()) {
    const char16_t* p = block.data();
    const char16_t* const end = p + block.size();
    while (p < end) {
      const char16_t* fieldEnd = FindFieldEnd(p, end);
      if (fieldEnd > p) lineOpen = true;
      if (fieldEnd == end) {
        carry(p, end);
        break;
      }
      const bool endsLine = *fieldEnd == u'\n';
      const char16_t* textEnd = fieldEnd;
      // A CR before the LF is part of the line end; one that a block boundary cut off is the
      // last unit carried.
      if (dropCr && endsLine && textEnd > p && textEnd[-1] == u'\r') --textEnd;
      std::u16string_view text(
          p, std::min<size_t>(static_cast<size_t>(textEnd - p), kMaxFieldUnits + 1));
      if (carriedLength > 0) {
        carry(p, textEnd);
        if (dropCr && endsLine && textEnd == p && carried[carriedLength - 1] == u'\r') {
          --carriedLength;
        }
        text = std::u16string_view(carried, carriedLength);
      }
      if (!emit(text, endsLine)) return;
      if (!endsLine) lineOpen = true;
      p = fieldEnd + 1;
    }
  }
  if (lineOpen) {
    field.endsText = true;
    emit(std::u16string_view(carried, carriedLength), true);
  }
}

}  // namespace pallvane
