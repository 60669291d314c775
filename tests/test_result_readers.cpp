/*
 * Feeds generated averaged and comparison files to their readers and checks the recordings, set
 * state, messages and mode hints that result. Most tests build a file's text, pass it through the
 * fixture to ReadInto and look at the shared set, prompts and combos afterwards. The first file
 * read decides the kind and derivative state that later ones are held to, so the order of reads
 * within a test matters. Estimating the interval, naming a recording and filling the set through
 * LoadAll are checked by direct calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "allocation_limit.h"
#include "import/load_command.h"
#include "import/messages.h"
#include "import/result_readers.h"
#include "test_reader_support.h"

namespace pallvane {
namespace {

using testing::RecordingPrompts;
using testing::TempDir;

// Builds an averaged file in the order the reader meets it: table header, one dataset row,
// interval, settings row, column header, samples. `intervalLine` must carry its own line end,
// since none is added here; an empty one leaves the line out and makes the reader estimate the
// interval.
std::string AveragedFile(const std::string& curveMode, const std::string& intervalLine,
                         const std::vector<std::string>& rows,
                         const std::string& header = "oxhb-35,dxhb-35,tohb-35,[mM],StO2,[%]") {
  std::string text =
      ",加算ファイル,タスク開始時間,,被験者,測定開始日時\r\n"
      "1,a.csv,00:00:05,,S,2026\r\n" +
      intervalLine + "移動平均(半値幅),なし,データ," + curveMode + "\r\n" + "START/END,時間,No," +
      header + "\r\n";
  for (const auto& row : rows) text += row + "\r\n";
  return testing::Utf8WithBom(text);
}

const std::string kInterval500 = "測定間隔,500,[ms]\r\n";

class ResultReaderTest : public ::testing::Test {
 protected:
  // Only slot 0 differs from the others: it replaces the recordings and sets the kind and
  // derivative state, while any other value appends after what is loaded. The number does not
  // choose where the recording lands.
  int ReadAveraged(const std::string& bytes, int slot = 0) {
    return testing::ReadInto(ReadAveragedResult, bytes, FileEncoding::UnicodeText, slot == 0,
                             *loaded, prompts, combos);
  }
  int ReadComparison(const std::string& bytes, int slot = 0) {
    return testing::ReadInto(ReadComparisonResult, bytes, FileEncoding::UnicodeText, slot == 0,
                             *loaded, prompts, combos);
  }
  const Recording& slot(int i) const { return loaded->recordings[static_cast<size_t>(i)]; }
  float Value(int s, Curve c, int i) const {
    return slot(s).curve[CurveIndex(c)][static_cast<size_t>(i)];
  }

  RecordingPrompts prompts;
  // The curve mode starts at 1 because the hint can only set it to 0; starting at 0 would hide
  // whether a file switched it.
  testing::ModeCombos combos{0, 1};
  std::unique_ptr<LoadedSet> loaded = std::make_unique<LoadedSet>();
};

TEST_F(ResultReaderTest, AveragedFileBecomesOneDataset) {
  ASSERT_EQ(
      ReadAveraged(AveragedFile("標準", kInterval500,
                                {",-00:00:01,1,1.00000e-002,2.00000e-002,9,,6.00000e+001,",
                                 "START,00:00:00,2,3.00000e-002,-1.00000e-002,9,,6.10000e+001,",
                                 "END,00:00:01,3,0,0,0,,0,"})),
      1);
  EXPECT_TRUE(prompts.messages.empty());
  const Recording& d = slot(0);
  EXPECT_EQ(d.sampleCount(), 3);
  EXPECT_EQ(d.intervalMs, 500);
  EXPECT_EQ(d.time[0], -1);
  EXPECT_EQ(d.taskStartIndex, 1);
  EXPECT_EQ(d.taskEndIndex, 2);
  // Exact equality holds because the expected value is a float literal too; a double 0.03 would
  // not compare equal.
  EXPECT_EQ(Value(0, Curve::OxHb35, 1), 0.03f);
  EXPECT_EQ(Value(0, Curve::ToHb35, 1), 0.03f + -0.01f);  // the sum, not the file's tohb column
  EXPECT_EQ(Value(0, Curve::StO2, 1), 61.0f);
  // The dataset row names the subject S, but an averaged recording does not take it over.
  EXPECT_EQ(d.subjectName, u"");
  EXPECT_EQ(loaded->deviceKind, DeviceKind::Brain);
  EXPECT_EQ(loaded->derivativeData, 0);
  EXPECT_EQ(combos.curveMode, 1);  // untouched by a standard file
}

// The first file makes the set a derivative one. The standard file is then refused for its kind;
// the last file has the right kind but 200 ms against the set's 500, so only the interval can
// refuse it.
TEST_F(ResultReaderTest, DerivativeFilesDoNotMixWithStandardOnes) {
  ASSERT_EQ(ReadAveraged(AveragedFile("微分", kInterval500, {",00:00:00,1,1,2,3,,4,"})), 1);
  EXPECT_EQ(loaded->derivativeData, 1);
  EXPECT_EQ(combos.curveMode, 0);
  EXPECT_EQ(ReadAveraged(AveragedFile("標準", kInterval500, {",00:00:00,1,1,2,3,,4,"}), 1), 0);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{ToUtf8(msg::kDerivativeMismatch)});
  EXPECT_EQ(ReadAveraged(AveragedFile("微分", "測定間隔,200,[ms]\r\n", {",00:00:00,1,1"}), 1), 0);
  EXPECT_EQ(prompts.messages.back(), ToUtf8(msg::kIntervalMismatch));
}

TEST_F(ResultReaderTest, FailedFirstReadDoesNotSwitchTheSetToDerivatives) {
  // Derivative data without any curve column: refused after the header was read.
  EXPECT_EQ(ReadAveraged(AveragedFile("微分", kInterval500, {",00:00:00,1,1"}, "tohb-35")), 0);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{ToUtf8(msg::kNoDeviceKind)});
  // ReadInto returns on a refusal before it touches the set, so the derivative state read from the
  // header is not carried over.
  EXPECT_FALSE(loaded->derivativeData);
  EXPECT_EQ(loaded->count(), 0);
}

TEST_F(ResultReaderTest, IntervalIsEstimatedFromTheTimeColumn) {
  std::vector<std::string> rows;
  for (int i = 0; i < 40; ++i) {
    // Two rows share each second, so 10 s is first reached at sample 20, and 10 s / 20 gives 500
    // ms.
    rows.push_back(",00:00:" + std::string(i / 2 < 10 ? "0" : "") + std::to_string(i / 2) + "," +
                   std::to_string(i + 1) + ",1,2,3,,4,");
  }
  ASSERT_EQ(ReadAveraged(AveragedFile("標準", "", rows)), 1);
  EXPECT_EQ(slot(0).intervalMs, 500);
  // An interval of 0 means that no estimate was accepted. The time used is that of the sample
  // reaching the mark, not the mark itself: in the last case 42 s / 14 samples gives 3000 ms,
  // where 40 s / 14 would give about 2857.
  struct Case {
    std::vector<int32_t> time;
    int32_t interval;
  };
  const Case cases[] = {
      {{0, 5, 10, 15}, 0},         // 10 s at sample 2: 5000 ms is beyond every limit
      {{12, 13}, 0},               // the first sample already reaches 10 s
      {{0, 1, 2}, 0},              // no sample reaches 10 s
      {{0, 4, 8, 12, 16, 20}, 0},  // 4000 ms per sample > 800, 1800, 2800, 3800, 4800, 5800
      // 3000 ms per sample passes the limits 800 to 2800 and is taken at 40 s (limit 3800).
      {{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42}, 3000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EstimateIntervalMs(c.time.data(), static_cast<int32_t>(c.time.size())), c.interval);
  }
}

// Builds a comparison file with one dataset row per recording; 0 leaves the table empty. Subject
// and date carry the recording's number, so a test can tell whose row was used. The caller's
// `header` must give each curve a block of `recordings` columns, and the rows must match it.
std::string ComparisonFile(int recordings, const std::vector<std::string>& rows,
                           const std::string& header) {
  std::string text =
      ",比較ファイル,タスク開始時間,レベル調整,oxhb,dxhb,tohb,StO2,タスク終了時間,,被験者,"
      "測定開始日時\r\n";
  for (int j = 1; j <= recordings; ++j) {
    text += std::to_string(j) + ",f" + std::to_string(j) +
            ".csv,00:00:05,,0.00000,0.00000,0.00000,0.00000,00:00:00,,Subj" + std::to_string(j) +
            ",2026/05/1" + std::to_string(j) + "\r\n";
  }
  text += "測定間隔,500,[ms]\r\n移動平均(半値幅),なし,データ,標準\r\nSTART/END,時間,No," + header +
          "\r\n";
  for (const auto& row : rows) text += row + "\r\n";
  return testing::Utf8WithBom(text);
}

TEST_F(ResultReaderTest, ComparisonRecordingsBeginAtTheirFirstValue) {
  // Blocks of three: oxhb, dxhb, tohb, [mM], StO2. Recording 2 starts one row later, recording 3
  // ends one row earlier.
  const std::string header = "oxhb,,,dxhb,,,tohb,,,[mM],StO2,,,[%],";
  const std::vector<std::string> rows = {
      ",00:00:00,1,1,,3,1,,3,9,,9,,70,,72,",
      "START,00:00:01,2,4,5,6,4,5,6,9,9,9,,71,72,73,",
      ",00:00:02,3,7,8,,7,8,,9,9,,,74,75,,",
  };
  ASSERT_EQ(ReadComparison(ComparisonFile(3, rows, header)), 3);
  EXPECT_EQ(combos.analysisMode, 1);
  // The plain oxhb and dxhb columns give Muscle, where the averaged file's -35 columns gave Brain.
  EXPECT_EQ(loaded->deviceKind, DeviceKind::Muscle);
  EXPECT_EQ(slot(0).sampleCount(), 3);
  EXPECT_EQ(slot(1).sampleCount(), 2);
  EXPECT_EQ(slot(2).sampleCount(), 2);
  EXPECT_EQ(slot(0).taskStartIndex, 1);
  EXPECT_EQ(slot(1).taskStartIndex, 0);  // shifted down by the row it begins at
  EXPECT_EQ(slot(2).taskStartIndex, 1);
  // Index 0 of recording 2 is the file's second row, where its oxhb is 5.
  EXPECT_EQ(Value(1, Curve::OxHb, 0), 5.0f);
  EXPECT_EQ(Value(1, Curve::DxHb, 1), 8.0f);
  // The total is again the sum, 8 + 8, not the 9 in the file's tohb column.
  EXPECT_EQ(Value(1, Curve::ToHb, 1), 16.0f);
  EXPECT_EQ(Value(2, Curve::StO2, 1), 73.0f);
  EXPECT_EQ(slot(1).time[0], 1);
  EXPECT_EQ(slot(2).subjectName, u"Subj3");
  EXPECT_EQ(slot(2).startDateTime, u"2026/05/13");
  EXPECT_EQ(slot(1).intervalMs, 500);
}

// One recording without values refuses the whole file, even though recording 1 has some. Both
// files here end in the same message, one for each.
TEST_F(ResultReaderTest, ComparisonRefusals) {
  const std::string header = "oxhb,,dxhb,,[mM],StO2,,[%],";
  // Recording 2 has no value at all.
  EXPECT_EQ(ReadComparison(ComparisonFile(2, {",00:00:00,1,1,,2,,,70,,"}, header)), 0);
  // No dataset row: no recording.
  EXPECT_EQ(ReadComparison(ComparisonFile(0, {",00:00:00,1,1,2,70,"}, header)), 0);
  EXPECT_EQ(prompts.messages, std::vector<std::string>(2, ToUtf8(msg::kNoSamples)));
}

// Rows that hold no value of a recording cost it no memory: 32 recordings over 20,000 rows with
// one value each take about what the time column takes, not 32 recordings of 20,000 samples.
TEST_F(ResultReaderTest, RowsWithoutValuesCostTheRecordingsNoMemory) {
  if (!testing::AllocationLimitAvailable()) GTEST_SKIP() << "no allocation count here";
  constexpr int kRecordings = 32, kRows = 20000;
  std::string header = "oxhb", values;
  for (int j = 0; j < kRecordings; ++j) values += ",1";
  header += std::string(kRecordings, ',') + "[mM]";
  // Only the first row holds values; the later ones stop after the time and the sample number.
  std::vector<std::string> rows = {",00:00:00,1" + values};
  for (int i = 2; i <= kRows; ++i) rows.push_back(",00:00:01," + std::to_string(i));
  const std::string bytes = ComparisonFile(kRecordings, rows, header);
  // Counted from here so that building the file's text is left out and only the reader's own
  // allocations are measured.
  const size_t before = testing::AllocatedBytes();
  const ReadOutcome read = ReadComparisonResult(bytes, FileEncoding::UnicodeText, {});
  const size_t allocated = testing::AllocatedBytes() - before;
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.recordings.size(), size_t{kRecordings});
  EXPECT_EQ(read.recordings.back().sampleCount(), 1);
  // The limit comes to less than 1.4 MB. A single curve stored in full would already exceed it: 32
  // recordings x 20,000 samples x 4 bytes is 2.56 MB.
  EXPECT_LT(allocated, 4 * bytes.size());
}

TEST_F(ResultReaderTest, LoadingStopsAtThirtyTwoSlots) {
  const std::string header = "oxhb,,,,,dxhb,,,,,[mM],StO2,,,,,[%],";
  const std::string row = "START,00:00:00,1,1,1,1,1,1,2,2,2,2,2,,7,7,7,7,7,";
  testing::TempDir dir;
  const std::string path = dir.Write("c.csv", ComparisonFile(5, {row}, header));
  loaded->deviceKind = DeviceKind::Muscle;
  // With 29 slots taken, only three of the file's five recordings fit. The ones already there get
  // a sample and the file's 500 ms interval, so that the file matches the set.
  loaded->recordings.resize(29);
  for (Recording& recording : loaded->recordings) {
    recording.time.assign(1, 0);
    recording.intervalMs = 500;
    recording.name.assign(1, u'x');  // not = u"x": GCC 12 warns falsely (-Wrestrict)
  }
  ModeHints hints;
  EXPECT_EQ(LoadAll(prompts, {path}, *loaded, hints), 3);
  EXPECT_TRUE(hints.selectComparison);
  EXPECT_EQ(loaded->count(), 32);
  // The name counts within the file, so the last slot holds its recording 3, while the list number
  // counts within the set.
  EXPECT_EQ((*loaded)[31].name, u"c.csv データ 3 ");
  EXPECT_EQ(ListLineOf(*loaded, 29).substr(0, 5), u"[30] ");
}

// The first line, the dataset-table header, is no dataset row and no settings row whatever it
// holds.
TEST_F(ResultReaderTest, TheFirstLineIsIgnored) {
  std::string averaged = AveragedFile("標準", kInterval500, {",00:00:00,1,1,2,3,,4,"});
  // Puts the word that marks derivative data into the first line; were that line read as settings,
  // the set would turn derivative.
  averaged.replace(averaged.find(",,被験者"), 2, ",微分,");
  ASSERT_EQ(ReadAveraged(averaged), 1);
  EXPECT_FALSE(loaded->derivativeData);
  EXPECT_EQ(combos.curveMode, 1);

  const std::string header = "oxhb,,dxhb,,[mM],StO2,,[%],";
  std::string comparison = ComparisonFile(2, {",00:00:00,1,1,2,3,4,,70,71,"}, header);
  // A leading number makes the first line look like a dataset row. Taken as one, it would shift
  // the subjects and dates checked below by one recording.
  comparison.replace(comparison.find(",比較ファイル"), 0, "7");
  loaded->recordings.clear();
  ASSERT_EQ(ReadComparison(comparison), 2);
  EXPECT_EQ(slot(0).subjectName, u"Subj1");
  EXPECT_EQ(slot(1).startDateTime, u"2026/05/12");
}

// An empty cell of an averaged file reads as text that is no number: 0, and the total is still
// the sum. Only a comparison file's empty cells are no values.
TEST_F(ResultReaderTest, EmptyCellsOfAveragedFilesReadAsZero) {
  ASSERT_EQ(ReadAveraged(AveragedFile("標準", kInterval500,
                                      {",00:00:00,1,0.5,,9,,60,", ",00:00:01,2,0.25,0.5,9,,61,"})),
            1);
  EXPECT_EQ(Value(0, Curve::DxHb35, 0), 0.0f);
  // 0.5 plus 0 for the empty dxhb cell, not the 9 of the total column; the next row gives 0.25 +
  // 0.5.
  EXPECT_EQ(Value(0, Curve::ToHb35, 0), 0.5f);
  EXPECT_EQ(Value(0, Curve::ToHb35, 1), 0.75f);
}

TEST(RecordingDisplayName, TrailingBlankBelowTenRecordings) {
  // The blank makes a one-digit number take as much room as a two-digit one.
  EXPECT_EQ(RecordingDisplayName(u"c.csv", 2, 9), u"c.csv データ 2 ");
  EXPECT_EQ(RecordingDisplayName(u"c.csv", 12, 12), u"c.csv データ 12");
}

}  // namespace
}  // namespace pallvane
