/*
 * Checks the CSV export from the text of single numbers up to saved files. The fixture fills a set
 * of two recordings and runs RecomputeAnalysis, then ComputeMeanCurves; tests hand the set and the
 * result to FormatResultCsv or ExportCsv. A test that changes the set must recompute before
 * formatting, since the result was derived from the earlier data. ExportCsv adds the dialogs and
 * the file handling around the formatting. The last tests load result files through LoadAll and
 * export them again.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/recompute.h"
#include "import/load_command.h"
#include "output/csv_export.h"
#include "output/number_format.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

TEST(NumberFormat, ScientificFixedAndClock) {
  // The exponent has a sign and three digits, where printf usually gives two. 9.999995e10 rounds
  // up to ten at five decimals, so the carry raises the exponent to 011. Infinities and NaN are
  // plain words without an exponent.
  const std::pair<double, std::string> scientific[] = {
      {0.0123456, "1.23456e-002"},   {-35.0, "-3.50000e+001"},
      {0.0, "0.00000e+000"},         {1e-300, "1.00000e-300"},
      {9.999995e10, "1.00000e+011"}, {INFINITY, "inf"},
      {-INFINITY, "-inf"},           {NAN, "nan"}};
  for (const auto& [value, text] : scientific) {
    std::string out;
    AppendScientific(out, value);
    EXPECT_EQ(out, text);
  }
  std::string fixed;
  AppendFixed5(fixed, -0.25);
  AppendFixed5(fixed, 0.0);
  EXPECT_EQ(fixed, "-0.250000.00000");
  std::string clock;
  AppendClock(clock, 9 * 3600 + 5 * 60 + 30);
  EXPECT_EQ(clock, "09:05:30");
}

TEST(CsvPathFor, OnlyCsvOrUpperCsvAfterTheFirstCharacterIsKept) {
  // A match inside the file name is enough and need not be at its end, so a.csv.bak stays. Neither
  // the folder part nor a match at the name's first character counts: /x.csv/name and /d/.csv both
  // get the extension. Mixed case such as .Csv does not count either.
  const std::pair<std::string, std::string> cases[] = {
      {"/d/result", "/d/result.csv"},
      {"/d/result.CSV", "/d/result.CSV"},
      {"/d/a.csv.bak", "/d/a.csv.bak"},
      {"/d/a.Csv", "/d/a.Csv.csv"},
      {"/d/.csv", "/d/.csv.csv"},
      {"/x.csv/name", "/x.csv/name.csv"},
      // The file name also starts after a backslash.
      {"sub\\.csv", "sub\\.csv.csv"},
      {"a.csv\\name", "a.csv\\name.csv"},
      {"d/sub\\x.csv", "d/sub\\x.csv"}};
  for (const auto& [chosen, expected] : cases) EXPECT_EQ(CsvPathFor(chosen), expected);
}

// Two muscle datasets: A starts its task at sample 1, B at 0 and ends it at sample 1.
class CsvExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded.deviceKind = DeviceKind::Muscle;
    Recording& a = Add(u"a.csv", {0, 1, 2}, 1);
    a.intervalMs = 1000;
    SetCurve(a, Curve::OxHb, {1, 2, 3});
    SetCurve(a, Curve::DxHb, {0.5f, 0.5f, 0.5f});
    SetCurve(a, Curve::ToHb, {1.5f, 2.5f, 3.5f});
    SetCurve(a, Curve::StO2, {60, -1, 70});
    a.subjectName = u"S1";
    // The trailing CR must not reach the output; the expected rows hold the date without it.
    a.startDateTime = u"2026/05/12 10:30\r";
    Recording& b = Add(u"b.csv", {5, 6}, 0);
    SetCurve(b, Curve::OxHb, {4, 6});
    SetCurve(b, Curve::DxHb, {1, 1});
    SetCurve(b, Curve::ToHb, {5, 7});
    SetCurve(b, Curve::StO2, {80, 90});
    b.taskEndIndex = 1;
    b.taskEndTime = 6;
    // The offset shifts the comparison output, where b's 4 becomes 4.25, but not the mean, which
    // at START is still (2 + 4) / 2 = 3.
    b.levels.offset[CurveIndex(Curve::OxHb)] = 0.25f;
    // Index 1 is the last recording, and the final 0 is the half-width, so nothing is smoothed.
    RecomputeAnalysis(loaded, result, 1, true, 0);
    ComputeMeanCurves(loaded, result);
  }

  Recording& Add(const std::u16string& name, std::vector<int32_t> time, int32_t start) {
    Recording& recording = AddDataset(loaded, std::move(time), start);
    recording.name = name;
    return recording;
  }

  LoadedSet loaded;
  AnalysisResult result;
};

// Rows are aligned at the task starts: b's first sample falls on a's second, so row 1 holds a
// alone and row 3 averages 3 and 6 to 4.5. At START, a's StO2 of -1 is left out, leaving b's 80.
// END comes from b, whose end index 1 lands on row 3.
TEST_F(CsvExportTest, MeanStandardWithoutSmoothing) {
  EXPECT_EQ(
      FormatResultCsv(loaded, result, testing::ExportAs(0, 0, 0)),
      testing::Utf8CsvLines(
          {",加算ファイル,タスク開始時間,,被験者,測定開始日時",
           "1,a.csv,00:00:01,,S1,2026/05/12 10:30", "2,b.csv,00:00:05,,,", "測定間隔,1000,[ms]",
           "移動平均(半値幅),なし,データ,標準", "START/END,時間,No,oxhb,dxhb,tohb,[mM],StO2,[%]",
           ",00:00:00,1,1.00000e+000,5.00000e-001,1.50000e+000,,6.00000e+001",
           "START,00:00:01,2,3.00000e+000,7.50000e-001,3.75000e+000,,8.00000e+001",
           "END,00:00:02,3,4.50000e+000,7.50000e-001,5.25000e+000,,8.00000e+001"}));
}

// Each curve takes one column per recording, and b's cells in row 1 stay empty because b begins
// one row later. The offset of 0.25 moves oxhb only: b's tohb stays 5, not 5.25.
TEST_F(CsvExportTest, ComparisonCellsAreEmptyOutsideEachDataset) {
  const std::string text = FormatResultCsv(loaded, result, testing::ExportAs(1, 0, 0));
  EXPECT_EQ(
      text,
      testing::Utf8CsvLines(
          {",比較ファイル,タスク開始時間,レベル調整,oxhb,dxhb,tohb,StO2,タスク終了時間,,被験者,"
           "測定開始日時",
           "1,a.csv,00:00:01,,0.00000,0.00000,0.00000,0.00000,00:00:00,,S1,2026/05/12 10:30",
           "2,b.csv,00:00:05,,0.25000,0.00000,0.00000,0.00000,00:00:06,,,", "測定間隔,1000,[ms]",
           "移動平均(半値幅),なし,データ,標準",
           "START/END,時間,No,oxhb,,dxhb,,tohb,,[mM],StO2,,[%],",
           // The muscle StO2 sample -1 is written as it is.
           ",00:00:00,1,1.00000e+000,,5.00000e-001,,1.50000e+000,,,6.00000e+001,,",
           "START,00:00:01,2,2.00000e+000,4.25000e+000,5.00000e-001,1.00000e+000,"
           "2.50000e+000,5.00000e+000,,-1.00000e+000,8.00000e+001,",
           ",00:00:02,3,3.00000e+000,6.25000e+000,5.00000e-001,1.00000e+000,"
           "3.50000e+000,7.00000e+000,,7.00000e+001,9.00000e+001,"}));
}

// The mean oxhb values 1, 3 and 4.5 give the differences 2 and 1.5, each on the row of the earlier
// sample. The last sample has no successor, so no row numbered 3 may appear.
TEST_F(CsvExportTest, DerivativeWritesOneRowFewer) {
  const std::string text = FormatResultCsv(loaded, result, testing::ExportAs(0, 1, 0));
  EXPECT_NE(text.find("移動平均(半値幅),なし,データ,微分\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n,00:00:00,1,2.00000e+000,"), std::string::npos);
  EXPECT_NE(text.find("\r\nSTART,00:00:01,2,1.50000e+000,"), std::string::npos);
  EXPECT_EQ(text.find(",3,"), std::string::npos);
}

TEST_F(CsvExportTest, BrainStO2BelowZeroIsNoMeasurement) {
  loaded.deviceKind = DeviceKind::Brain;
  for (int d = 0; d < 2; ++d) {
    Recording& ds = loaded.recordings[static_cast<size_t>(d)];
    // The brain layout writes the -35 columns, so the values are copied to that slot. Only flags 0
    // and 8 are set below, yet the header still names dxhb-35 and tohb-35.
    ds.curve[CurveIndex(Curve::OxHb35)] = ds.curve[CurveIndex(Curve::OxHb)];
    ds.curvePresent = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  }
  RecomputeAnalysis(loaded, result, 1, true, 0);
  const std::string text = FormatResultCsv(loaded, result, testing::ExportAs(1, 0, 0));
  EXPECT_NE(text.find("レベル調整,oxhb-35,dxhb-35,tohb-35,StO2,タスク終了時間"), std::string::npos);
  EXPECT_NE(text.find("START/END,時間,No,oxhb-35,,dxhb-35,,tohb-35,,[mM],StO2,,[%],\r\n"),
            std::string::npos);
  // A's sample -1 at position 1 is written as 0 under the brain rule.
  EXPECT_NE(text.find(",,0.00000e+000,8.00000e+001,,\r\n"), std::string::npos);
  loaded.recordings[0].curvePresent[CurveIndex(Curve::StO2)] = 0;
  loaded.recordings[1].curvePresent[CurveIndex(Curve::StO2)] = 0;
  RecomputeAnalysis(loaded, result, 1, true, 0);
  EXPECT_EQ(FormatResultCsv(loaded, result, testing::ExportAs(1, 0, 0)).find("StO2"),
            std::string::npos);
}

// Replaces the save dialog: it returns chosen whatever the arguments, and an empty optional acts
// as a cancelled dialog. The message list and the yes/no answer come from the base class.
class RecordingSavePrompts : public testing::RecordingPrompts {
 public:
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    return chosen;
  }
  std::optional<std::string> chosen;
};

TEST_F(CsvExportTest, ExportCommandWritesANewFileOnly) {
  testing::TempDir dir;
  RecordingSavePrompts prompts;
  prompts.chosen = dir.Path("out");
  // ChoicesFromCombos takes the half-width first, while ExportAs takes it last. A width of 3
  // brings up the smoothing question, and the default answer lets the 3 into the file.
  EXPECT_EQ(ExportCsv(prompts, loaded, result, ChoicesFromCombos(3, 0, 0)), dir.Path("out.csv"));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"移動平均を出力データに反映しますか？"});
  EXPECT_NE(testing::ReadWholeFile(dir.Path("out.csv")).find("移動平均(半値幅),3,データ,標準"),
            std::string::npos);
  // The same name again: refused after the question, the file left as it was.
  const std::string before = testing::ReadWholeFile(dir.Path("out.csv"));
  prompts.answerYesNo = MessageResult::No;
  EXPECT_EQ(ExportCsv(prompts, loaded, result, ChoicesFromCombos(3, 0, 0)), "");
  EXPECT_EQ(prompts.messages.back(),
            dir.Path("out.csv") + " は存在します。ファイル名を変更して下さい。");
  EXPECT_EQ(testing::ReadWholeFile(dir.Path("out.csv")), before);
  // Cancelled dialog: nothing at all.
  prompts.chosen.reset();
  prompts.messages.clear();
  EXPECT_EQ(ExportCsv(prompts, loaded, result, ChoicesFromCombos(0, 0, 0)), "");
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CsvExportTest, FailedWriteLeavesNoFileAndSaysSo) {
  testing::TempDir dir;
  RecordingSavePrompts prompts;
  prompts.chosen = dir.Path("full.csv");
  // The export is longer than 100 bytes, so the write fails part way. The empty folder afterwards
  // shows that no truncated file stays behind, and the empty return value says that nothing was
  // saved.
  const std::string written = testing::UnderFileSizeLimit(
      100, [&] { return ExportCsv(prompts, loaded, result, ChoicesFromCombos(0, 0, 0)); });
  EXPECT_EQ(written, "");
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"ファイルの書き込みに失敗しました。" + dir.Path("full.csv")});
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
  // A folder that does not exist cannot take the file either.
  prompts.chosen = dir.Path("missing/x.csv");
  EXPECT_EQ(ExportCsv(prompts, loaded, result, ChoicesFromCombos(0, 0, 0)), "");
  EXPECT_EQ(prompts.messages.back(),
            "ファイルの書き込みに失敗しました。" + dir.Path("missing/x.csv"));
}

// Result-file times far out of range are bounded when read: the time column counts from the
// first row without overflowing (it once read "--596523:-14:-8").
TEST(CsvExport, ExtremeTimesInAResultFile) {
  testing::TempDir dir;
  const std::string source = dir.Write(
      "extreme.csv",
      testing::Utf8CsvLines(
          {",加算ファイル,タスク開始時間,,被験者,測定開始日時", "1,a.csv,-999999:00:00,,S,2026",
           "測定間隔,500,[ms]", "移動平均(半値幅),なし,データ,標準",
           "START/END,時間,No,oxhb-35,dxhb-35,tohb-35,[mM],StO2,[%]", ",-999999:00:00,1,1,2,3,,4,",
           "START,00:00:00,2,1,2,3,,4,", "END,999999:00:00,3,1,2,3,,4,"}));
  testing::RecordingPrompts prompts;
  auto loaded = std::make_unique<LoadedSet>();
  ModeHints hints;
  ASSERT_EQ(LoadAll(prompts, {source}, *loaded, hints), 1);
  AnalysisResult result;
  RecomputeAnalysis(*loaded, result, 0, true, 0);
  ComputeMeanCurves(*loaded, result);
  const std::string text = FormatResultCsv(*loaded, result, ChoicesFromCombos(0, 0, 0));
  // Reading limits the times to 9999:59:59 on either side of zero. Counted from the first row,
  // START is then at 0 + 9999:59:59 and END at twice that, 19999:59:58.
  EXPECT_NE(text.find("\r\n,00:00:00,1,"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nSTART,9999:59:59,2,"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nEND,19999:59:58,3,"), std::string::npos) << text;
}

TEST_F(CsvExportTest, ResultFilesReadBackAndExportAlike) {
  testing::TempDir dir;
  // Write, read back, write again, read back and write once more: the last two files match.
  std::string previous;
  // Files are named by round and mode. Round 0 exports the fixture's set; rounds 1 and 2 each load
  // the file of the round before in the same mode.
  for (int round = 0; round < 3; ++round) {
    for (int mode = 0; mode < 2; ++mode) {
      const std::string path =
          dir.Path("r" + std::to_string(round) + std::to_string(mode) + ".csv");
      RecordingSavePrompts prompts;
      prompts.chosen = path;
      auto fresh = std::make_unique<LoadedSet>();
      if (round > 0) {
        ModeHints hints;
        const std::string source =
            dir.Path("r" + std::to_string(round - 1) + std::to_string(mode) + ".csv");
        LoadAll(prompts, {source}, *fresh, hints);
        ASSERT_GT(fresh->count(), 0) << source;
        AnalysisResult readBack;
        RecomputeAnalysis(*fresh, readBack, fresh->count() - 1, true, 0);
        ASSERT_EQ(ExportCsv(prompts, *fresh, readBack, ChoicesFromCombos(0, mode, 0)), path);
      } else {
        ASSERT_EQ(ExportCsv(prompts, loaded, result, ChoicesFromCombos(0, mode, 0)), path);
      }
      // With half-width 0 no question is asked, so a message here means that loading or saving
      // went wrong. The front() call runs only when the check fails, and then the list is not
      // empty.
      EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
    }
  }
  for (int mode = 0; mode < 2; ++mode) {
    const std::string second =
        testing::ReadWholeFile(dir.Path("r1" + std::to_string(mode) + ".csv"));
    const std::string third =
        testing::ReadWholeFile(dir.Path("r2" + std::to_string(mode) + ".csv"));
    // The display names carry the file name they were read from.
    const auto normalise = [](std::string text, const std::string& name) {
      for (size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, name.size(), "F");
      return text;
    };
    // Each text is normalised with the name of its own source: for mode 0, r10.csv contains
    // r00.csv, and r20.csv contains r10.csv.
    EXPECT_EQ(normalise(second, "r0" + std::to_string(mode) + ".csv"),
              normalise(third, "r1" + std::to_string(mode) + ".csv"));
  }
}

}  // namespace
}  // namespace pallvane
