/*
 * Sizes the sample arrays of a recording slot, fills the slot from a reader's working buffers and
 * builds the texts of its list entry. The arrays must be ensured before a commit, which copies
 * samples without growing anything. Each sizing path ends in one helper that sets the arrays, the
 * capacity and the allocated flag together, so the three stay in step.
 */
#include "import/dataset_store.h"

#include <algorithm>
#include <cstdio>

namespace pallvane {

namespace {

constexpr int32_t kCapacityStep = 4096;

// The result is above n even at an exact multiple: 4095 gives 4096, but 4096 gives 8192.
int32_t RoundedNeed(int32_t n) {
  return (n / kCapacityStep + 1) * kCapacityStep;
}

}  // namespace

void PrepareSlot(Dataset& slot) {
  slot.resetCount = 0;
  slot.resetIndex.fill(0);
  slot.numberedMarkCount.fill(0);
  for (auto& list : slot.numberedMarkIndex) list.fill(0);
  slot.curvePresent.fill(0);
  slot.taskStartIndex = 0;
  slot.taskEndIndex = 0;
  slot.taskEndTime = 0;
}

namespace {

// Sizes all 19 arrays: zero-filled anew, or keeping their contents.
void SizeSlotArrays(Dataset& slot, int32_t capacity, bool keep) {
  const auto size = static_cast<size_t>(capacity);
  const auto apply = [&](auto& series, auto zero) {
    if (keep) {
      series.resize(size, zero);
    } else {
      series.assign(size, zero);
    }
  };
  apply(slot.time, 0);
  for (auto& series : slot.curve) apply(series, 0.0f);
  for (auto& series : slot.comparisonCurve) apply(series, 0.0f);
  slot.capacity = capacity;
  slot.allocated = true;
}

}  // namespace

void ReallocateSlotArrays(Dataset& slot, int32_t capacity) {
  SizeSlotArrays(slot, capacity, false);
}

void GrowSlotArrays(Dataset& slot, int32_t need) {
  if (slot.allocated && slot.capacity >= need) return;
  // An unallocated slot may already state enough capacity; that figure is then used unrounded.
  SizeSlotArrays(slot, slot.capacity >= need ? slot.capacity : RoundedNeed(need), true);
}

void EnsureSlotArrays(Dataset& slot, int32_t n) {
  if (!slot.allocated) {
    if (slot.capacity < n) slot.capacity = RoundedNeed(n);
    ReallocateSlotArrays(slot, slot.capacity);
    return;
  }
  // Once allocated, a slot is held to the rounded need: 32768 samples move a capacity of 32768 up
  // to 36864, and the old contents are zeroed.
  const int32_t need = RoundedNeed(n);
  if (slot.capacity < need) ReallocateSlotArrays(slot, need);
}

void ResetLevels(Dataset& slot) {
  slot.levelOffset.fill(0.0f);
  for (auto& text : slot.levelText) text = u"0.0";
}

void CommitSlot(Dataset& slot, int32_t n, const std::vector<int32_t>& time,
                const std::array<std::vector<float>, kCurveCount>& curves,
                const std::u16string& subjectName, const std::u16string& startDateTime,
                int32_t from) {
  // Each source needs from + n elements. Slot elements past n keep earlier values, so sampleCount
  // marks where the valid ones end.
  std::copy_n(time.begin() + from, n, slot.time.begin());
  for (int k = 0; k < kCurveCount; ++k) {
    std::copy_n(curves[k].begin() + from, n, slot.curve[k].begin());
  }
  slot.sampleCount = n;
  slot.subjectName = subjectName;
  slot.startDateTime = startDateTime;
  ResetLevels(slot);
}

std::u16string PaddedDisplayName(const std::u16string& displayName) {
  std::u16string padded = displayName;
  // Longer names are not cut.
  if (padded.size() < 25) padded.append(25 - padded.size(), u' ');
  return padded;
}

std::u16string EntryText(const std::u16string& displayName, int32_t taskStartTime) {
  // 3725 seconds give 1 h, 2 min and 5 s, written " 01:02:05"; hours do not wrap at 24.
  const int32_t h = taskStartTime / 3600;
  const int32_t m = (taskStartTime - 3600 * h) / 60;
  const int32_t s = taskStartTime - 3600 * h - 60 * m;
  char clock[48];
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", h, m, s);
  std::u16string text = PaddedDisplayName(displayName) + u" タスク開始時間";
  for (const char* c = clock; *c; ++c) text.push_back(static_cast<char16_t>(*c));
  return text;
}

std::u16string ListLine(int number, const std::u16string& entryText) {
  // The second space after one digit keeps entries 1 to 99 aligned.
  const std::string prefix = "[" + std::to_string(number) + (number < 10 ? "]  " : "] ");
  return std::u16string(prefix.begin(), prefix.end()) + entryText;
}

}  // namespace pallvane
