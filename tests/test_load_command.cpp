#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "import/load_command.h"
#include "import/messages.h"
#include "test_support.h"

namespace pallvane {
namespace {

using testing::RecordingPrompts;
using testing::TempDir;

std::string InstrumentFile(const std::string& date, const std::string& time, int rows = 3,
                           const std::string& channel = "1", const std::string& interval = "200") {
  std::string text = "氏名,年齢,性別,ID,メモ,2026," + date + "," + time + "\n被験者\n" +
                     "a,b,c,d,e,f,g,h,i,j,k,Vq27\n" + channel + "," + interval + ",\n" +
                     "START/END,時間,No,oxhb-35[mM],dxhb-35[mM]\n";
  for (int i = 0; i < rows; ++i) {
    text += std::string(i == 1 ? "START" : "") + ",0:0:" + std::to_string(i * 2) + "," +
            std::to_string(i + 1) + ",0.1,0.2\n";
  }
  return testing::Utf8WithBom(text);
}

std::vector<std::u16string> Names(const DatasetStore& store) {
  return store.tables.displayName;
}

TEST(SortKeysFromName, ChannelYearAndFileNumber) {
  const SortKeys a = SortKeysFromName(u"ch3_2025_x.csv");
  EXPECT_EQ(a.channel, 3);
  EXPECT_EQ(a.year, 3000);  // the last "_" decides: "x.cs" is no year
  const SortKeys b = SortKeysFromName(u"ab9_x_2024.csv");
  EXPECT_EQ(b.channel, 10);
  EXPECT_EQ(b.year, 2024);
  EXPECT_EQ(SortKeysFromName(u"plain.csv").year, 0);
  EXPECT_EQ(FileNumberFromName(u"a_b_c_d_07.csv"), 7);
  EXPECT_EQ(FileNumberFromName(u"a_b_c_d_7"), 100);  // needs two characters after it
  EXPECT_EQ(FileNumberFromName(u"a_b_c.csv"), 100);
}

TEST(LoadBatch, OrdersByRecordingDateThenFileNumber) {
  TempDir dir;
  RecordingPrompts prompts;
  const std::vector<std::string> paths = {
      dir.Write("c.csv", InstrumentFile("05/14", "09:00")),
      dir.Write("a_x_y_z_02.csv", InstrumentFile("05/12", "10:30")),
      dir.Write("b_x_y_z_01.csv", InstrumentFile("05/12", "10:30")),
  };
  auto store = std::make_unique<DatasetStore>();
  ModeCombos combos;
  std::vector<int> added;
  const int count = LoadBatch(prompts, *store, combos, CollectBatch(prompts, paths),
                              [&](int slot) { added.push_back(slot); });
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Names(*store),
            (std::vector<std::u16string>{u"b_x_y_z_01.csv", u"a_x_y_z_02.csv", u"c.csv"}));
  EXPECT_EQ(added, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(store->selectedIndex, 2);
  EXPECT_EQ(store->slots[0].taskStartTime, 2);
  EXPECT_EQ(store->tables.listLines[0], u"[1]  b_x_y_z_01.csv            タスク開始時間 00:00:02");
  EXPECT_EQ(store->tables.sourcePath[2], FromUtf8(paths[0]));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(LoadBatch, OnlyTheFirstThirtyTwoSelectedFilesAreTaken) {
  TempDir dir;
  RecordingPrompts prompts;
  std::vector<std::string> paths;
  for (int i = 0; i < 34; ++i) {
    paths.push_back(
        dir.Write("f" + std::to_string(100 + i) + ".csv", InstrumentFile("05/12", "10:30")));
  }
  const auto batch = CollectBatch(prompts, paths);
  ASSERT_EQ(batch.size(), kMaxBatchFiles);
  EXPECT_EQ(batch.back().path, paths[31]);
}

TEST(LoadBatch, DuplicatesAreReportedAndSkipped) {
  TempDir dir;
  RecordingPrompts prompts;
  const std::string path = dir.Write("same.csv", InstrumentFile("05/12", "10:30"));
  auto store = std::make_unique<DatasetStore>();
  ModeCombos combos;
  LoadBatch(prompts, *store, combos, CollectBatch(prompts, {path, path}), nullptr);
  EXPECT_EQ(store->datasetCount, 1);
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"このファイルは既に読み込みました。same.csv"});
}

TEST(LoadBatch, StopsAtThirtyDatasets) {
  TempDir dir;
  RecordingPrompts prompts;
  auto store = std::make_unique<DatasetStore>();
  ModeCombos combos;
  std::vector<std::string> first;
  for (int i = 0; i < 29; ++i) {
    first.push_back(dir.Write("f" + std::to_string(i) + ".csv", InstrumentFile("05/12", "10:30")));
  }
  LoadBatch(prompts, *store, combos, CollectBatch(prompts, first), nullptr);
  ASSERT_EQ(store->datasetCount, 29);
  std::vector<std::string> more;
  for (int i = 0; i < 3; ++i) {
    more.push_back(dir.Write("g" + std::to_string(i) + ".csv", InstrumentFile("05/13", "10:30")));
  }
  LoadBatch(prompts, *store, combos, CollectBatch(prompts, more), nullptr);
  EXPECT_EQ(store->datasetCount, 30);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"加算平均できるのは３０データまでです"});
  EXPECT_EQ(store->tables.listLines[29].substr(0, 5), u"[30] ");
}

TEST(LoadBatch, UnknownAndFailingFilesLeaveTheStoreAlone) {
  TempDir dir;
  RecordingPrompts prompts;
  const std::string unknown = dir.Write("u.csv", testing::Utf8WithBom("a,b\n"));
  const std::string badInterval =
      dir.Write("bad.csv", InstrumentFile("05/12", "10:30", 3, "1", "250"));
  auto store = std::make_unique<DatasetStore>();
  ModeCombos combos;
  EXPECT_EQ(LoadBatch(prompts, *store, combos,
                      CollectBatch(prompts, {unknown, badInterval, dir.Path("gone.csv")}), nullptr),
            0);
  EXPECT_EQ(store->datasetCount, 0);
  EXPECT_TRUE(store->tables.listLines.empty());
  // The unknown file gives the ordering message and the detection message.
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{
                "読み込みできません。データフォーマットが不明です。\nファイル名 " + unknown,
                "読み込みできません。データフォーマットが不明です。",
                "測定間隔に不正な数値が入力されています。"}));
}

}  // namespace
}  // namespace pallvane
