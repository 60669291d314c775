/*
 * Exercises loading of measurement files from selection to stored recordings: ordering a batch,
 * the limits on files and datasets, refusals with their messages, and the report of what was
 * loaded. The tests write small files into a temporary folder and pass the paths either to LoadAll
 * through Load or to a LoadCommand stepped until Next returns Finished. Accepted recordings end up
 * in a LoadedSet, while RecordingPrompts collects the messages, so a test compares both with exact
 * expected lists. The order of those lists matters, because files are judged in sorted order and
 * not in the order they were selected.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "import/load_command.h"
#include "import/messages.h"
#include "test_support.h"

namespace pallvane {
namespace {

using testing::RecordingPrompts;
using testing::TempDir;

// Builds a complete brain-type file whose date and time fields decide its place in a batch. Row i
// has sample number i + 1 and the time 2i seconds, and the row with i = 1 carries the START mark,
// so with two or more rows the task start falls at 2 seconds. With rows = 0 only the header lines
// remain, which gives a file without samples.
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

// Keeps the order of the set, so comparing the result checks which files were loaded and also
// where they were placed.
std::vector<std::u16string> Names(const LoadedSet& loaded) {
  std::vector<std::u16string> names;
  for (const Recording& recording : loaded.recordings) names.push_back(recording.name);
  return names;
}

// Uses fresh ModeHints for each call and returns the result of LoadAll, which the tests expect to
// be the number of files loaded. Pass added to collect the index handed to the callback; with null
// the callback does nothing.
int Load(RecordingPrompts& prompts, LoadedSet& loaded, const std::vector<std::string>& paths,
         std::vector<int32_t>* added = nullptr) {
  ModeHints hints;
  return LoadAll(prompts, paths, loaded, hints, [&](int32_t firstNew) {
    if (added) added->push_back(firstNew);
  });
}

TEST(SortKeysFromName, ChannelYearAndFileNumber) {
  const SortKeys a = SortKeysFromName(u"ch3_2025_x.csv");
  EXPECT_EQ(a.channel, 3);
  EXPECT_EQ(a.year, 3000);  // the last "_" decides: "x.cs" is no year
  const SortKeys b = SortKeysFromName(u"ab9_x_2024.csv");
  // The digit after "ab" is not taken as a channel: the name gives 10, whereas "ch3" gives 3.
  EXPECT_EQ(b.channel, 10);
  EXPECT_EQ(b.year, 2024);
  // A name without any "_" gives year 0, which differs from the 3000 given when there is a "_" but
  // no year follows the last one.
  EXPECT_EQ(SortKeysFromName(u"plain.csv").year, 0);
  // The number is the two characters after the fourth "_", here "07". Names without such a number
  // get 100, which is above any two-digit number.
  EXPECT_EQ(FileNumberFromName(u"a_b_c_d_07.csv"), 7);
  EXPECT_EQ(FileNumberFromName(u"a_b_c_d_7"), 100);  // needs two characters after it
  EXPECT_EQ(FileNumberFromName(u"a_b_c.csv"), 100);
}

TEST(LoadCommand, OrdersByRecordingDateThenFileNumber) {
  TempDir dir;
  RecordingPrompts prompts;
  // The selection is deliberately out of order. The two files of 05/12 share date and time, so
  // only their numbers 01 and 02 can separate them, and c.csv comes last because of its later date
  // although it was selected first.
  const std::vector<std::string> paths = {
      dir.Write("c.csv", InstrumentFile("05/14", "09:00")),
      dir.Write("a_x_y_z_02.csv", InstrumentFile("05/12", "10:30")),
      dir.Write("b_x_y_z_01.csv", InstrumentFile("05/12", "10:30")),
  };
  auto loaded = std::make_unique<LoadedSet>();
  std::vector<int32_t> added;
  EXPECT_EQ(Load(prompts, *loaded, paths, &added), 3);
  EXPECT_EQ(Names(*loaded),
            (std::vector<std::u16string>{u"b_x_y_z_01.csv", u"a_x_y_z_02.csv", u"c.csv"}));
  // The callback runs once per loaded file with the index that file received, so three files give
  // 0, 1 and 2 rather than a single call for the batch.
  EXPECT_EQ(added, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ((*loaded)[0].taskStartTime, 2);
  // List numbers start at 1 while the index passed in starts at 0. The time is the 2 seconds of
  // the START row.
  EXPECT_EQ(ListLineOf(*loaded, 0), u"[1]  b_x_y_z_01.csv            タスク開始時間 00:00:02");
  // The set is sorted but each recording keeps the path it came from: the last one belongs to the
  // first selected path.
  EXPECT_EQ((*loaded)[2].sourcePath, paths[0]);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(LoadCommand, OnlyTheFirstThirtyTwoSelectedFilesAreTaken) {
  TempDir dir;
  RecordingPrompts prompts;
  std::vector<std::string> paths;
  // Counting from 100 gives all names the same length, so they sort alike as text and as numbers.
  // The dates are equal too, which makes paths[31] the last one taken.
  for (int i = 0; i < 34; ++i) {
    paths.push_back(
        dir.Write("f" + std::to_string(100 + i) + ".csv", InstrumentFile("05/12", "10:30")));
  }
  LoadReport report;
  const auto batch = CollectBatch(prompts, paths, &report);
  ASSERT_EQ(batch.size(), kMaxBatchFiles);
  EXPECT_EQ(batch.back().path, paths[31]);
  // The others are not loaded, without a message.
  EXPECT_EQ(report.notLoaded, (std::vector<std::string>{paths[32], paths[33]}));
  EXPECT_TRUE(report.refused.empty());
}

TEST(LoadCommand, DuplicatesAreReportedAndSkipped) {
  TempDir dir;
  RecordingPrompts prompts;
  const std::string path = dir.Write("same.csv", InstrumentFile("05/12", "10:30"));
  auto loaded = std::make_unique<LoadedSet>();
  // The same path is given twice within one batch, so the second entry has to be compared with a
  // recording that the first one has only just added.
  Load(prompts, *loaded, {path, path});
  EXPECT_EQ(loaded->count(), 1);
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"このファイルは既に読み込みました。same.csv"});
}

TEST(LoadCommand, StopsAtThirtyDatasets) {
  TempDir dir;
  RecordingPrompts prompts;
  auto loaded = std::make_unique<LoadedSet>();
  std::vector<std::string> first;
  // 29 files stay below the batch limit of 32, so a single call loads them all and leaves room for
  // exactly one more dataset.
  for (int i = 0; i < 29; ++i) {
    first.push_back(dir.Write("f" + std::to_string(i) + ".csv", InstrumentFile("05/12", "10:30")));
  }
  Load(prompts, *loaded, first);
  ASSERT_EQ(loaded->count(), 29);
  std::vector<std::string> more;
  for (int i = 0; i < 3; ++i) {
    more.push_back(dir.Write("g" + std::to_string(i) + ".csv", InstrumentFile("05/13", "10:30")));
  }
  // The first of the three files becomes dataset 30. The other two share one message, since
  // loading ends at the limit instead of refusing each remaining file.
  Load(prompts, *loaded, more);
  EXPECT_EQ(loaded->count(), 30);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"加算平均できるのは３０データまでです"});
  EXPECT_EQ(ListLineOf(*loaded, 29).substr(0, 5), u"[30] ");
}

TEST(LoadCommand, UnknownAndFailingFilesLeaveTheStoreAlone) {
  TempDir dir;
  RecordingPrompts prompts;
  const std::string unknown = dir.Write("u.csv", testing::Utf8WithBom("a,b\n"));
  const std::string badInterval =
      dir.Write("bad.csv", InstrumentFile("05/12", "10:30", 3, "1", "250"));
  auto loaded = std::make_unique<LoadedSet>();
  // The missing file is dropped without a message, so three bad paths give only the messages of
  // the other two.
  EXPECT_EQ(Load(prompts, *loaded, {unknown, badInterval, dir.Path("gone.csv")}), 0);
  EXPECT_EQ(loaded->count(), 0);
  // The unknown file gives the ordering message and the detection message.
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{
                "読み込みできません。データフォーマットが不明です。\nファイル名 " + unknown,
                "読み込みできません。データフォーマットが不明です。",
                "測定間隔に不正な数値が入力されています。"}));
}

TEST(LoadCommand, EveryRefusalNamesItsFileAndTheReportSaysWhatLoaded) {
  TempDir dir;
  RecordingPrompts prompts;
  const std::string good = dir.Write("a.csv", InstrumentFile("05/12", "10:30"));
  const std::string unknown = dir.Write("u.csv", testing::Utf8WithBom("a,b\n"));
  const std::string badInterval =
      dir.Write("bad.csv", InstrumentFile("05/13", "10:30", 3, "1", "250"));
  auto loaded = std::make_unique<LoadedSet>();
  // Steps the command directly because its report is needed afterwards. The path of a.csv appears
  // twice, so it is loaded once and refused once.
  LoadCommand command(prompts, {good, unknown, badInterval, good, dir.Path("gone.csv")}, *loaded);
  ModeHints hints;
  while (command.Next(*loaded, hints, true) != LoadCommand::Step::Finished) {
  }
  EXPECT_EQ(loaded->count(), 1);
  // The texts stay as they were; each message says which file it concerns.
  EXPECT_EQ(
      prompts.messages,
      (std::vector<std::string>{
          "読み込みできません。データフォーマットが不明です。\nファイル名 " + unknown,
          "読み込みできません。データフォーマットが不明です。",
          "このファイルは既に読み込みました。a.csv", "測定間隔に不正な数値が入力されています。"}));
  // One entry per message, in the same order, holding the file name without its folder. u.csv
  // stands twice because it causes two messages.
  EXPECT_EQ(prompts.files, (std::vector<std::string>{"u.csv", "u.csv", "a.csv", "bad.csv"}));
  const LoadReport& report = command.report();
  EXPECT_EQ(report.loaded, std::vector<std::string>{good});
  // gone.csv comes first because it drops out before the sorted files are judged. It is absent
  // from refused, which holds the files that had a message, while a.csv is in both loaded and
  // notLoaded.
  EXPECT_EQ(report.notLoaded,
            (std::vector<std::string>{dir.Path("gone.csv"), unknown, good, badInterval}));
  EXPECT_EQ(report.refused, (std::set<std::string>{unknown, badInterval, good}));
  EXPECT_EQ(LoadSummary(report),
            u"読み込んだファイル（1）\n  a.csv\n"
            u"読み込めなかったファイル（4）\n  gone.csv\n  u.csv\n  a.csv\n  bad.csv");
  const testing::ScopedLanguage english(Language::English);
  // The report holds paths and no finished text, so the same report can be put into words again
  // after the language has changed.
  EXPECT_EQ(LoadSummary(report),
            u"Files loaded (1)\n  a.csv\nFiles not loaded (4)\n  gone.csv\n  u.csv\n  a.csv\n"
            u"  bad.csv");
}

TEST(LoadCommand, OneRefusalNeedsNoSummaryAndTheLimitLeavesTheRestUnloaded) {
  TempDir dir;
  LoadReport report;
  report.loaded = {"a.csv"};
  report.notLoaded = {"b.csv"};
  report.refused = {"b.csv"};
  // With one file left out, and that file already refused with a message of its own, the summary
  // is empty.
  EXPECT_EQ(LoadSummary(report), u"");

  RecordingPrompts prompts;
  auto loaded = std::make_unique<LoadedSet>();
  std::vector<std::string> first;
  for (int i = 0; i < 30; ++i) {
    first.push_back(dir.Write("f" + std::to_string(i) + ".csv", InstrumentFile("05/12", "10:30")));
  }
  Load(prompts, *loaded, first);
  const std::vector<std::string> more = {dir.Write("g0.csv", InstrumentFile("05/13", "10:30")),
                                         dir.Write("g1.csv", InstrumentFile("05/14", "10:30"))};
  LoadCommand command(prompts, more, *loaded);
  ModeHints hints;
  // The set is already full, so the very first step finishes. Both files are listed as not loaded,
  // but neither counts as refused because nothing was wrong with them.
  EXPECT_EQ(command.Next(*loaded, hints, true), LoadCommand::Step::Finished);
  EXPECT_EQ(command.report().notLoaded, more);
  EXPECT_TRUE(command.report().refused.empty());
  EXPECT_EQ(prompts.files, std::vector<std::string>{""});  // the limit is about no one file
}

// Files read on workers before the first file of the batch was committed are read for an empty
// set; those that do not fit the set the first file makes are judged again, with the messages a
// reading one file after the other gives.
TEST(LoadCommand, FilesReadAheadAreJudgedAgainstTheSetTheyJoin) {
  TempDir dir;
  std::string muscle = InstrumentFile("05/14", "10:30");
  // Both the model and the column headers have to change to make a muscle file. The count 23 in
  // the next replacement is the length of the two brain headers with their comma.
  muscle.replace(muscle.find("Vq27"), 4, "Vq28");
  muscle.replace(muscle.find("oxhb-35[mM],dxhb-35[mM]"), 23, "oxhb[mM],dxhb[mM]");
  const std::vector<std::string> paths = {
      dir.Write("a.csv", InstrumentFile("05/12", "10:30")),
      dir.Write("b.csv", InstrumentFile("05/13", "10:30", 3, "1", "300")),
      dir.Write("c.csv", muscle),
      dir.Write("d.csv", InstrumentFile("05/15", "10:30")),
      dir.Write("e.csv", InstrumentFile("05/16", "10:30", 0)),
  };
  // With no threads the caller reads each file as it takes it, so it never waits for one.
  for (const int threads : {0, 1, 2, 4}) {
    RecordingPrompts prompts;
    LoadedSet loaded;
    ModeHints hints;
    LoadCommand command(prompts, paths, loaded, nullptr, threads);
    const bool wait = threads > 0;
    // Five files need at most five steps and one more to finish. The bound makes a command that
    // never finishes fail the checks below instead of looping forever.
    for (size_t step = 0; step <= paths.size(); ++step) {
      if (command.Next(loaded, hints, wait) == LoadCommand::Step::Finished) break;
    }
    EXPECT_EQ(Names(loaded), (std::vector<std::u16string>{u"a.csv", u"d.csv"})) << threads;
    EXPECT_EQ(prompts.messages,
              (std::vector<std::string>{"測定間隔が異なるデータの読み込みはできません。",
                                        "脳NIRS Vq27と筋肉NIRS Vq28 のデータを合わせて加算平均する"
                                        "ことはできません",
                                        "データ数が不明です。"}))
        << threads;
  }
}

TEST(LoadCommand, FilesThatCannotBeReadAreNamed) {
  TempDir dir;
  RecordingPrompts prompts;
  LoadedSet loaded;
  const std::string folder = dir.Path("folder.csv");
  std::filesystem::create_directory(folder);
  // The folder is refused with the access message, and the file after it is still loaded, so the
  // result is 1.
  EXPECT_EQ(Load(prompts, loaded, {folder, dir.Write("a.csv", InstrumentFile("05/12", "10:30"))}),
            1);
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"ファイルにアクセスできません。\n別のアプリケーションで開い"
                                     "ている、もしくはファイルが壊れている可能性があります。\n"
                                     "ファイル名 " +
                                     folder});
}

// Only regular files are read. A FIFO without a writer blocked the open and /dev/zero was read
// forever; each now gets the access message at once, like a folder.
TEST(LoadCommand, FilesThatAreNotRegularGetTheAccessMessage) {
  TempDir dir;
  const std::string fifo = dir.Path("pipe.csv");
  // Mode 0600 lets the owner read and write, so missing permission is not what causes the refusal.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    const auto load = [&path] {
      RecordingPrompts prompts;
      auto loaded = std::make_unique<LoadedSet>();
      Load(prompts, *loaded, {path});
      return prompts.messages;
    };
    // The load runs in a child process first, so an open or read that never returns cannot hang
    // the test program. The assertion ends the test before the same load is repeated here.
    ASSERT_EQ(testing::ExitStatusInChild(10, [&] { return load().size() == 1 ? 0 : 1; }), 0)
        << path;
    EXPECT_EQ(load(),
              std::vector<std::string>{
                  "ファイルにアクセスできません。\n別のアプリケーションで開いている、もし"
                  "くはファイルが壊れている可能性があります。\nファイル名 " +
                  path})
        << path;
  }
}

// Paths are compared byte by byte: names that decode alike are still different files.
TEST(LoadCommand, UndecodableNamesAreDistinctFiles) {
  TempDir dir;
  RecordingPrompts prompts;
  LoadedSet loaded;
  // Byte 0x88 cannot begin a character in UTF-8, so neither name decodes. The "_" also ends the
  // hex escape, which would otherwise take in any hex digits that follow.
  const std::string a = dir.Write("\x88\x9f_1.csv", InstrumentFile("05/12", "10:30"));
  const std::string b = dir.Write("\x88\xa0_1.csv", InstrumentFile("05/13", "10:30"));
  EXPECT_EQ(Load(prompts, loaded, {a, b}), 2);
  EXPECT_TRUE(prompts.messages.empty());
  // The shown names are equal, so a name cannot identify a file; only sourcePath keeps the
  // original bytes apart.
  EXPECT_EQ(loaded[0].name, loaded[1].name);
  EXPECT_EQ(loaded[0].sourcePath, a);
}

TEST(LoadCommand, UnknownFirstLinesGiveTheirMessages) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;
  };
  const std::string unknown = "読み込みできません。データフォーマットが不明です。";
  // An empty file is passed over in silence, while a file with even one byte gets the format
  // message. The NUL is built with a count because a plain literal would end at it and give an
  // empty string. "a,b" without a line end gets one message here, whereas the same text with a
  // line feed gets a second one naming the file.
  const Case cases[] = {
      {"empty file", "", {}},
      {"byte-order mark only", "\xEF\xBB\xBF", {unknown}},
      {"single NUL", std::string(1, '\0'), {unknown}},
      {"first line never ends", testing::Utf8WithBom("a,b"), {unknown}},
      // Past the part read for the sort keys the reader judges it, with the same message.
      {"first line of megabytes", std::string(3 << 20, 'a') + "\r\n", {unknown}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RecordingPrompts prompts;
    LoadedSet loaded;
    EXPECT_EQ(Load(prompts, loaded, {dir.Write("x.csv", c.bytes)}), 0) << c.name;
    EXPECT_EQ(prompts.messages, c.messages) << c.name;
  }
}

// A task start far beyond the samples kept (a START at a high sample number, then a lower one)
// lies outside the recording: it has no time, and nothing reads past the samples.
TEST(LoadCommand, TaskStartBeyondTheSamplesLoadsWithoutATime) {
  TempDir dir;
  RecordingPrompts prompts;
  LoadedSet loaded;
  // The START row has sample number 40000, hence index 39999, and the next row goes back to number
  // 1.
  const std::string text =
      "氏名,s,年齢,30,測定日時,2023,05/12,10:30:15,性別,M\r\ns\r\n,,,,,,,,,,,Vq27\r\n1,200,ms\r\n"
      "START/END,時間,No,oxhb-35\r\nSTART,0:00:08,40000,0.1\r\n,0:00:09,1,0.1\r\n";
  EXPECT_EQ(Load(prompts, loaded, {dir.Write("s.csv", testing::Utf8WithBom(text))}), 1);
  ASSERT_EQ(loaded.count(), 1);
  // The count follows the last row read and not the highest number seen, so one sample remains.
  // The mark keeps its index, and its time stays 0 instead of the 8 seconds in its row. Code that
  // uses taskStartIndex therefore has to compare it with sampleCount first.
  EXPECT_EQ(loaded[0].sampleCount(), 1);
  EXPECT_EQ(loaded[0].taskStartIndex, 39999);
  EXPECT_EQ(loaded[0].taskStartTime, 0);
}

}  // namespace
}  // namespace pallvane
