/*
 * Turns the text of a mark column into flags and digits, then folds them row by row into the mark
 * tables of a recording. Rows must be applied in ascending order, since each mark is judged
 * against the start and end stored so far and looks back at earlier times.
 */
#include "import/marks.h"

#include <algorithm>

namespace pallvane {

namespace {

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// The first sample of the second that `index` lies in, looking back at most four samples.
int32_t FirstSampleOfSecond(int32_t index, const int32_t* time) {
  // Samples with equal times belong to one second: for times 5, 6, 6, 6 and index 3 the result is
  // 1.
  const int32_t t = time[index];
  int32_t first = index;
  for (int32_t i = std::max(index - 4, 0); i < index; ++i) {
    if (time[i] == t) return i;
  }
  return first;
}

// Marks beyond `kMaxMarks` are dropped.
void Append(int32_t value, int32_t& count, std::array<int32_t, kMaxMarks>& list) {
  if (count < kMaxMarks) list[static_cast<size_t>(count++)] = value;
}

}  // namespace

MarkField ClassifyMarkField(std::u16string_view field) {
  MarkField marks;
  marks.end = Contains(field, u"END");
  marks.reset = Contains(field, u"RESET");
  if (!Contains(field, u"START")) return marks;
  // Digits from "ERROR" on do not count, and the first character is skipped: "START13 ERROR2" sets
  // bits 1 and 3.
  const std::u16string_view tested = field.substr(0, field.find(u"ERROR"));
  bool plus = false;
  for (size_t i = 1; i < tested.size(); ++i) {
    if (tested[i] >= u'1' && tested[i] <= u'9') marks.digits |= uint16_t(1u << (tested[i] - u'0'));
    if (tested[i] == u'+') plus = true;
  }
  marks.start =
      plus ? StartMarkKind::Plus : (marks.digits ? StartMarkKind::Numbered : StartMarkKind::Plain);
  return marks;
}

void ApplyRowMarks(const MarkField& marks, int32_t index, const int32_t* time, MarkTables& tables) {
  const int32_t t = time[index];
  if (marks.start != StartMarkKind::None) {
    tables.taskStartUnmarked = false;
    const int32_t i = FirstSampleOfSecond(index, time);
    if (marks.start == StartMarkKind::Plain || marks.start == StartMarkKind::Plus) {
      tables.taskStartIndex = i;
      tables.taskStartTime = t;
      // An end at or before the new start no longer belongs to it; 0 stands for no end.
      if (tables.taskEndIndex <= i) tables.taskEndIndex = 0;
    }
    if (marks.start == StartMarkKind::Numbered || marks.start == StartMarkKind::Plus) {
      // Index 0 means no start yet, so a numbered mark does not move an existing one.
      if (tables.taskStartIndex == 0) {
        tables.taskStartIndex = i;
        tables.taskStartTime = t;
      }
      for (int d = 1; d <= kDigitCount; ++d) {
        if (marks.digits & (1u << d)) {
          Append(i, tables.numberedMarkCount[d - 1], tables.numberedMarkIndex[d - 1]);
        }
      }
    }
  }
  if (marks.end) {
    const int32_t i = FirstSampleOfSecond(index, time);
    if (i > tables.taskStartIndex) {
      tables.taskEndIndex = i;
      tables.taskEndTime = t;
    }
  }
  // A reset keeps its own row, not the first sample of its second.
  if (marks.reset) Append(index, tables.resetCount, tables.resetIndex);
}

}  // namespace pallvane
