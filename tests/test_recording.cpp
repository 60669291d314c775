/*
 * Checks the texts of the recording list, where a line joins the recording's number, its padded
 * name and its task start time, read from the set as it stands.
 */
#include <gtest/gtest.h>

#include <memory>

#include "import/recording.h"

namespace pallvane {
namespace {

TEST(LoadedSet, ListLinesComeFromTheRecordings) {
  LoadedSet loaded;
  loaded.recordings.resize(2);
  loaded[0].name = u"a.csv";
  loaded[0].taskStartTime = 5;
  loaded[1].name = u"b.csv";
  loaded[1].taskStartTime = 3725;
  EXPECT_EQ(ListLineOf(loaded, 1), u"[2]  b.csv                     タスク開始時間 01:02:05");
  // Erasing a.csv moves b.csv to index 0, so its number falls from [2] to [1].
  loaded.recordings.erase(loaded.recordings.begin());
  EXPECT_EQ(ListLineOf(loaded, 0), u"[1]  b.csv                     タスク開始時間 01:02:05");
  EXPECT_EQ(LevelAdjustment{}.text[8], u"0.0");
}

TEST(LoadedSet, ListTexts) {
  const std::u16string entry = EntryText(u"a.csv", 3725);
  EXPECT_EQ(entry, u"a.csv                     タスク開始時間 01:02:05");
  EXPECT_EQ(ListLine(3, entry), u"[3]  " + entry);
  EXPECT_EQ(ListLine(12, entry), u"[12] " + entry);
  // A name wider than the padding is kept whole, with one blank after it.
  const std::u16string longName(30, u'n');
  EXPECT_EQ(EntryText(longName, 0), longName + u" タスク開始時間 00:00:00");
}

}  // namespace
}  // namespace pallvane
