/*
 * Builds the texts of the recording list, from the padded name and the task start clock up to the
 * numbered line.
 */
#include "import/recording.h"

#include <cstdio>

#include "text/translation.h"

namespace pallvane {

std::u16string PaddedDisplayName(const std::u16string& displayName) {
  std::u16string padded = displayName;
  if (padded.size() < 25) padded.append(25 - padded.size(), u' ');
  return padded;
}

std::u16string EntryText(const std::u16string& displayName, int32_t taskStartTime) {
  const int32_t h = taskStartTime / 3600;
  const int32_t m = (taskStartTime - 3600 * h) / 60;
  const int32_t s = taskStartTime - 3600 * h - 60 * m;
  char clock[48];
  // 3725 seconds split into 1, 2 and 5 and print as " 01:02:05".
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", h, m, s);
  std::u16string text = PaddedDisplayName(displayName) + u" ";
  text += Tr(PALLVANE_TR("Window", "タスク開始時間"));
  for (const char* c = clock; *c; ++c) text.push_back(static_cast<char16_t>(*c));
  return text;
}

std::u16string ListLine(int number, const std::u16string& entryText) {
  // The second space after a one-digit number makes "[9]  " and "[10] " both five units wide, so
  // the entries line up.
  const std::string prefix = "[" + std::to_string(number) + (number < 10 ? "]  " : "] ");
  return std::u16string(prefix.begin(), prefix.end()) + entryText;
}

std::u16string ListLineOf(const LoadedSet& loaded, int32_t d) {
  // d counts from 0, the shown number from 1.
  const Recording& recording = loaded[d];
  return ListLine(d + 1, EntryText(recording.name, recording.taskStartTime));
}

}  // namespace pallvane
