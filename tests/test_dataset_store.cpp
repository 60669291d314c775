/*
 * Checks the stages of a reusable dataset slot: PrepareSlot clears the old marks, EnsureSlotArrays
 * sizes the arrays, and CommitSlot stores the new samples and resets the levels. The list texts
 * built from a name and a start time are checked separately.
 */
#include <gtest/gtest.h>

#include <memory>

#include "import/dataset_store.h"

namespace pallvane {
namespace {

TEST(DatasetStore, CapacityRuleForFreshAndAllocatedSlots) {
  struct Case {
    bool allocatedAt32768;
    int32_t n;
    int32_t capacity;
  };
  // Capacity goes from 32768 to 36864, a step of 4096. A fresh slot may be filled exactly, but an
  // allocated one must keep room for one more, so 32768 samples already make it grow.
  const Case cases[] = {{false, 32768, 32768}, {false, 32769, 36864}, {false, 1, 32768},
                        {true, 32768, 36864},  {true, 30000, 32768},  {true, 36863, 36864}};
  for (const auto& c : cases) {
    Dataset slot;
    if (c.allocatedAt32768) EnsureSlotArrays(slot, 100);
    EnsureSlotArrays(slot, c.n);
    EXPECT_EQ(slot.capacity, c.capacity) << c.n;
    EXPECT_TRUE(slot.allocated);
    EXPECT_EQ(slot.time.size(), static_cast<size_t>(c.capacity));
    for (const auto& series : slot.curve) EXPECT_EQ(series.size(), slot.time.size());
    for (const auto& series : slot.comparisonCurve) EXPECT_EQ(series.size(), slot.time.size());
  }
}

TEST(DatasetStore, KeptArraysKeepTheirOldContents) {
  Dataset slot;
  EnsureSlotArrays(slot, 10);
  // Element 20 lies past the 10 samples asked for but within the capacity; a second call that fits
  // must not clear it.
  slot.curve[0][20] = 5.0f;
  EnsureSlotArrays(slot, 10);
  EXPECT_EQ(slot.curve[0][20], 5.0f);
}

TEST(DatasetStore, PrepareClearsMarksAndCommitResetsLevels) {
  Dataset slot;
  slot.resetCount = 3;
  slot.taskEndIndex = 9;
  slot.numberedMarkCount[4] = 2;
  slot.curvePresent[1] = 1;
  slot.intervalMs = 500;
  PrepareSlot(slot);
  EXPECT_EQ(slot.resetCount, 0);
  EXPECT_EQ(slot.taskEndIndex, 0);
  EXPECT_EQ(slot.numberedMarkCount[4], 0);
  EXPECT_EQ(slot.curvePresent[1], 0);
  EXPECT_EQ(slot.intervalMs, 500);
  // Set after PrepareSlot, so the zero checked below is the work of CommitSlot.
  slot.levelOffset[2] = 1.5f;
  EnsureSlotArrays(slot, 2);
  std::array<std::vector<float>, kCurveCount> curves;
  for (auto& c : curves) c = {1.0f, 2.0f};
  CommitSlot(slot, 2, {7, 8}, curves, u"subject", u"start");
  EXPECT_EQ(slot.sampleCount, 2);
  EXPECT_EQ(slot.time[1], 8);
  EXPECT_EQ(slot.curve[8][1], 2.0f);
  EXPECT_EQ(slot.levelOffset[2], 0.0f);
  EXPECT_EQ(slot.levelText[2], u"0.0");
}

TEST(DatasetStore, ListTexts) {
  const std::u16string entry = EntryText(u"a.csv", 3725);
  EXPECT_EQ(entry, u"a.csv                     タスク開始時間 01:02:05");
  // A one-digit number is followed by two blanks and a two-digit one by a single blank, so the
  // entries line up.
  EXPECT_EQ(ListLine(3, entry), u"[3]  " + entry);
  EXPECT_EQ(ListLine(12, entry), u"[12] " + entry);
  const std::u16string longName(30, u'n');
  EXPECT_EQ(EntryText(longName, 0), longName + u" タスク開始時間 00:00:00");
}

}  // namespace
}  // namespace pallvane
