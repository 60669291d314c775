// The block statistics in the exports: the options line of the result file, the statistics file
// beside it, and the batch tool's options.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/recompute.h"
#include "app/handlers.h"
#include "app/window_state.h"
#include "import/load_command.h"
#include "make_fixture/fixture_writer.h"
#include "output/csv_export.h"
#include "output/snirf_export.h"
#include "output/stats_export.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::SetCurve;

class SaveAsPrompts : public testing::RecordingPrompts {
 public:
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    return chosen;
  }
  std::string chosen;
};

AnalysisChoices Choices(int mode, SpreadBand band) {
  AnalysisChoices choices = ChoicesFromCombos(0, mode, 0);
  choices.statistics.band = band;
  return choices;
}

// Two muscle recordings: A (3 samples) starts its task at sample 1, B (2 samples) at 0 and ends
// it at sample 1; A's StO2 has no measurement at sample 1.
class StatisticsExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loaded.deviceKind = DeviceKind::Muscle;
    Recording& a = Add(u"a.csv", {0, 1, 2}, 1);
    SetCurve(a, Curve::OxHb, {1, 2, 3});
    SetCurve(a, Curve::DxHb, {0.5f, 0.5f, 0.5f});
    SetCurve(a, Curve::ToHb, {1.5f, 2.5f, 3.5f});
    SetCurve(a, Curve::StO2, {60, -1, 70});
    Recording& b = Add(u"b.csv", {5, 6}, 0);
    SetCurve(b, Curve::OxHb, {4, 6});
    SetCurve(b, Curve::DxHb, {1, 1});
    SetCurve(b, Curve::ToHb, {5, 7});
    SetCurve(b, Curve::StO2, {80, 90});
    b.taskEndIndex = 1;
    b.taskEndTime = 6;
  }

  Recording& Add(const std::u16string& name, std::vector<int32_t> time, int32_t start) {
    Recording& recording = AddDataset(loaded, std::move(time), start);
    recording.name = name;
    recording.intervalMs = 1000;
    return recording;
  }

  std::string Export(const AnalysisChoices& choices, const std::string& path) {
    RecomputeAnalysis(loaded, result, 0, true, choices);
    SaveAsPrompts prompts;
    prompts.chosen = path;
    const std::string written = ExportCsv(prompts, loaded, result, choices);
    messages = prompts.messages;
    return written;
  }

  LoadedSet loaded;
  AnalysisResult result;
  std::vector<std::string> messages;
};

TEST_F(StatisticsExportTest, OptionsOffWriteTheFileByteForByteAsWithoutThem) {
  for (int mode = 0; mode < 2; ++mode) {
    RecomputeAnalysis(loaded, result, 0, true, ChoicesFromCombos(0, mode, 0));
    ComputeMeanCurves(loaded, result);
    const std::string plain = FormatResultCsv(loaded, result, ChoicesFromCombos(0, mode, 0));
    // Values edited in the dialog but not switched on change nothing either.
    AnalysisChoices off = ChoicesFromCombos(0, mode, 0);
    off.statistics.baseline.fromSeconds = -3.0;
    off.statistics.bandPass.order = 5;
    RecomputeAnalysis(loaded, result, 0, true, off);
    ComputeMeanCurves(loaded, result);
    EXPECT_EQ(FormatResultCsv(loaded, result, off), plain) << mode;
  }
}

TEST_F(StatisticsExportTest, StatisticsFileHoldsCountMeanSdAndSePerPosition) {
  testing::TempDir dir;
  ASSERT_EQ(Export(Choices(0, SpreadBand::StandardDeviation), dir.Path("out.csv")),
            dir.Path("out.csv"));
  EXPECT_TRUE(messages.empty());
  const std::string options = "解析オプション,バンド:SD,ベースライン:なし,バンドパス:なし";
  EXPECT_NE(testing::ReadWholeFile(dir.Path("out.csv")).find("\r\n" + options + "\r\nSTART/END,"),
            std::string::npos);
  EXPECT_EQ(
      testing::ReadWholeFile(dir.Path("out_stats.csv")),
      testing::Utf8CsvLines(
          {options,
           "START/END,時間,No,oxhb 件数,oxhb 平均,oxhb SD,oxhb SE,dxhb 件数,dxhb 平均,dxhb SD,"
           "dxhb SE,tohb 件数,tohb 平均,tohb SD,tohb SE,StO2 件数,StO2 平均,StO2 SD,StO2 SE",
           ",00:00:00,1,1,1.00000e+000,,,1,5.00000e-001,,,1,1.50000e+000,,,1,6.00000e+001,,",
           "START,00:00:01,2,2,3.00000e+000,1.41421e+000,1.00000e+000,2,7.50000e-001,"
           "3.53553e-001,2.50000e-001,2,3.75000e+000,1.76777e+000,1.25000e+000,1,8.00000e+001,,",
           "END,00:00:02,3,2,4.50000e+000,2.12132e+000,1.50000e+000,2,7.50000e-001,"
           "3.53553e-001,2.50000e-001,2,5.25000e+000,2.47487e+000,1.75000e+000,2,8.00000e+001,"
           "1.41421e+001,1.00000e+001"}));
}

TEST_F(StatisticsExportTest, AnExistingStatisticsFileStopsTheExportBeforeAnythingIsWritten) {
  testing::TempDir dir;
  const std::string taken = dir.Write("out_stats.csv", "keep");
  EXPECT_EQ(Export(Choices(0, SpreadBand::StandardError), dir.Path("out.csv")), "");
  EXPECT_EQ(messages,
            std::vector<std::string>{taken + " は存在します。ファイル名を変更して下さい。"});
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.csv")));
  EXPECT_EQ(testing::ReadWholeFile(taken), "keep");
}

TEST(StatsPathFor, BesideTheResultFile) {
  const std::pair<const char*, const char*> cases[] = {{"/d/out.csv", "/d/out_stats.csv"},
                                                       {"/d/OUT.CSV", "/d/OUT_stats.CSV"},
                                                       {"/d/a.csv.bak", "/d/a.csv.bak_stats.csv"}};
  for (const auto& [csv, stats] : cases) EXPECT_EQ(StatsPathFor(csv), stats);
}

// The options line sits between the settings rows and the column header, where the readers skip
// it: a file with it reads back as the same file without it.
TEST_F(StatisticsExportTest, ResultFilesWithTheOptionsLineReadBackAsWithout) {
  testing::TempDir dir;
  for (int mode = 0; mode < 2; ++mode) {
    const std::string with = dir.Path("with" + std::to_string(mode) + ".csv");
    const std::string without = dir.Path("without" + std::to_string(mode) + ".csv");
    ASSERT_EQ(Export(Choices(mode, SpreadBand::StandardDeviation), with), with);
    ASSERT_EQ(Export(Choices(mode, SpreadBand::None), without), without);
    std::vector<LoadedSet> sets(2);
    for (int i = 0; i < 2; ++i) {
      testing::RecordingPrompts prompts;
      ModeHints hints;
      ASSERT_EQ(LoadAll(prompts, {i == 0 ? with : without}, sets[i], hints), mode == 0 ? 1 : 2);
      EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
    }
    ASSERT_EQ(sets[0].count(), sets[1].count());
    for (int32_t d = 0; d < sets[0].count(); ++d) {
      EXPECT_EQ(sets[0][d].time, sets[1][d].time);
      EXPECT_EQ(sets[0][d].curve, sets[1][d].curve);
      EXPECT_EQ(sets[0][d].curvePresent, sets[1][d].curvePresent);
      EXPECT_EQ(sets[0][d].taskStartIndex, sets[1][d].taskStartIndex);
    }
  }
}

TEST_F(StatisticsExportTest, OptionsLineNamesEveryOptionInEffect) {
  AnalysisChoices choices = Choices(0, SpreadBand::StandardError);
  choices.statistics.baseline = {true, -5, 0.5};
  choices.statistics.bandPass = {true, 0.01, 0.25, 3};
  std::string line;
  AppendStatisticsOptionsLine(line, choices.statistics);
  EXPECT_EQ(line,
            "解析オプション,バンド:SE,ベースライン:-5～0.5 s,バンドパス:0.01～0.25 Hz 次数 3 "
            "移動平均の前\r\n");
}

// StO2 corrected with the other curves: a corrected value of 0 is a value, and where the
// recording had no measurement the result file has an empty field and the SNIRF file NaN.
TEST_F(StatisticsExportTest, CorrectedStO2WritesNothingWhereItHasNoMeasurement) {
  AnalysisChoices choices = Choices(1, SpreadBand::None);
  choices.statistics.baseline = {true, -1.0, 1.0, true};
  // A's StO2 60, -1, 70 less 60 (its measured value in the window); B's 80, 90 less 80.
  testing::TempDir dir;
  ASSERT_EQ(Export(choices, dir.Path("out.csv")), dir.Path("out.csv"));
  EXPECT_TRUE(messages.empty());
  const LoadedSet& input = AnalysisInput(loaded, result.prepared);
  const auto stO2 = [&](int32_t d, int32_t k) {
    return ExportedComparisonValue(input, result, choices, d, Curve::StO2, k);
  };
  EXPECT_EQ(stO2(0, 0), 0.0f);
  EXPECT_EQ(stO2(0, 1), std::nullopt);
  EXPECT_EQ(stO2(0, 2), 10.0f);
  EXPECT_EQ(stO2(1, 2), 10.0f);
  const std::string file = testing::ReadWholeFile(dir.Path("out.csv"));
  EXPECT_NE(
      file.find(
          "\r\n解析オプション,バンド:なし,ベースライン:-1～1 s StO2 を含む,バンドパス:なし\r\n"),
      std::string::npos);
  // At the task start A's StO2 field is empty, B's corrected 0 is written.
  EXPECT_NE(file.find("\r\nSTART,00:00:01,2,5.00000e-001,0.00000e+000,0.00000e+000,0.00000e+000,"
                      "5.00000e-001,0.00000e+000,,,0.00000e+000,\r\n"),
            std::string::npos)
      << file;
  testing::RecordingPrompts prompts;  // and the file reads back
  LoadedSet readBack;
  ModeHints hints;
  EXPECT_EQ(LoadAll(prompts, {dir.Path("out.csv")}, readBack, hints), 2);
  EXPECT_TRUE(prompts.messages.empty());
  for (const int32_t halfWidth : {0, 1}) {
    SCOPED_TRACE(halfWidth);
    choices.halfWidth = halfWidth;
    RecomputeAnalysis(loaded, result, 0, true, choices);
    const std::vector<SnirfSeries> series = BuildSnirfSeries(input, result, choices);
    ASSERT_EQ(series.size(), 2u);
    const std::vector<double>& values = series[0].channels.back().values;
    ASSERT_EQ(series[0].channels.back().curve, Curve::StO2);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_EQ(values[2], 10.0);
  }
  // The mean covers every position with a measurement: B's at position 1.
  choices = Choices(0, SpreadBand::None);
  choices.statistics.baseline = {true, -1.0, 1.0, true};
  RecomputeAnalysis(loaded, result, 0, true, choices);
  ComputeMeanCurves(input, result);
  for (const auto& [k, mean] : {std::pair{0, 0.0f}, {1, 0.0f}, {2, 10.0f}}) {
    EXPECT_EQ(ExportedMeanValue(input, result, choices, Curve::StO2, k), mean) << k;
  }
}

// The window's handler: the choices reach the analysis, and what was left as it was is told once,
// again only when it changes.
TEST(StatisticsHandler, OptionsRecomputeRedrawAndTellWhatWasLeftOnce) {
  auto model = std::make_unique<MainModel>();
  InitMainModel(*model, 1280, 1000);
  testing::RecordingPrompts prompts;
  std::vector<int32_t> redraws;
  WindowContext context{*model, prompts, [&redraws](int32_t index) { redraws.push_back(index); }};
  for (const auto& [name, start] : {std::pair{u"early", 3}, std::pair{u"late", 30}}) {
    Recording& r = AddDataset(model->loaded, testing::Seconds(60), start);
    r.name = name;
    r.intervalMs = 1000;
    SetCurve(r, Curve::OxHb35, std::vector<float>(60, 1.0f));
  }
  model->window.listSelection = 1;
  StatisticsChoices choices;
  choices.baseline.on = true;
  OnStatisticsChanged(context, choices);
  EXPECT_EQ(redraws, std::vector<int32_t>{1});
  EXPECT_EQ(CurrentChoices(model->window).statistics, choices);
  const std::string skipped =
      "ベースライン区間のデータが不足しているため、次のデータは補正していません。\nearly";
  EXPECT_EQ(prompts.messages, std::vector<std::string>{skipped});
  // The late recording was corrected to 0, the early one kept its level: their mean is 0.5.
  EXPECT_FLOAT_EQ(model->result.smoothMean[CurveIndex(Curve::OxHb35)][40], 0.5f);
  choices.band = SpreadBand::StandardError;
  OnStatisticsChanged(context, choices);
  EXPECT_EQ(prompts.messages.size(), 1u);  // the same note is not told again
  OnStatisticsChanged(context, {});
  OnStatisticsChanged(context, choices);
  EXPECT_EQ(prompts.messages.size(), 2u);  // after the options were off, it is news again
}

class StatisticsBatchTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::FixtureOptions options;
    options.rows = 30;
    options.intervalMs = 1000;
    options.marks = {{4, "START"}};
    ASSERT_TRUE(fixture::WriteFixture(dir.Path("a.csv"), options));
    options.startMonthDay = "05/13";
    options.seed = 2;
    options.marks = {{2, "START"}};
    ASSERT_TRUE(fixture::WriteFixture(dir.Path("b.csv"), options));
  }

  testing::CommandRun Run(const std::string& options, const std::string& out) {
    return testing::RunCommand(std::string(PALLVANE_EXPORT_BIN) + " export " + options + " -o " +
                               dir.Path(out) + " " + dir.Path("a.csv") + " " + dir.Path("b.csv") +
                               " 2>&1");
  }

  testing::TempDir dir;
};

TEST_F(StatisticsBatchTool, WritesTheStatisticsFileAndTellsWhatItLeftAsItWas) {
  const auto run = Run("--band sd --baseline -3:0 --bandpass 0.01:0.2:2", "out.csv");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  const std::string options =
      "解析オプション,バンド:SD,ベースライン:-3～0 s,バンドパス:0.01～0.2 Hz 次数 2 移動平均の前";
  EXPECT_NE(testing::ReadWholeFile(dir.Path("out.csv")).find("\r\n" + options + "\r\n"),
            std::string::npos);
  EXPECT_EQ(
      testing::ReadWholeFile(dir.Path("out_stats.csv")).find("\xEF\xBB\xBF" + options + "\r\n"),
      0u);
  // At 1 s a second the upper edge must lie below 0.5 Hz: both recordings stay unfiltered.
  const auto high = Run("--bandpass 0.01:0.6", "high.csv");
  EXPECT_EQ(high.status, 0);
  EXPECT_EQ(high.out,
            "MSG: バンドパスフィルタの上限周波数はサンプリング周波数の半分(0.5 Hz)より小さくして"
            "下さい。\\n次のデータにはバンドパスフィルタをかけていません。\\na.csv\\nb.csv\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("high_stats.csv")));
}

// The result file and its statistics file are both written or neither: where the statistics file
// cannot be made (a folder holds its name), the export fails and names it, and the result file is
// taken back.
TEST_F(StatisticsBatchTool, NoResultFileWithoutItsStatisticsFile) {
  std::filesystem::create_directory(dir.Path("out_stats.csv"));
  const auto run = Run("--band sd", "out.csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "MSG: ファイルの書き込みに失敗しました。" + dir.Path("out_stats.csv") + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.csv")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out_stats.csv")));
}

// --baseline-sto2 corrects StO2 with the other curves (the fixtures' StO2 lies at 55..75 %).
TEST_F(StatisticsBatchTool, BaselineStO2CorrectsStO2Too) {
  const auto largestStO2 = [this](const std::string& out) {
    testing::RecordingPrompts prompts;
    LoadedSet set;
    ModeHints hints;
    EXPECT_EQ(LoadAll(prompts, {dir.Path(out)}, set, hints), 1);
    float largest = 0.0f;
    for (const float v : set[0].curve[CurveIndex(Curve::StO2)]) largest = std::max(largest, v);
    return largest;
  };
  const auto plain = Run("--baseline -3:0", "plain.csv");
  const auto with = Run("--baseline -3:0 --baseline-sto2", "sto2.csv");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.out, "");
  EXPECT_GT(largestStO2("plain.csv"), 50.0f);
  EXPECT_LT(largestStO2("sto2.csv"), 25.0f);
  EXPECT_NE(testing::ReadWholeFile(dir.Path("sto2.csv"))
                .find("\r\n解析オプション,バンド:なし,ベースライン:-3～0 s StO2 "
                      "を含む,バンドパス:なし\r\n"),
            std::string::npos);
  const auto alone = Run("--baseline-sto2", "alone.csv");  // corrects nothing without a window
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.out.find("--baseline-sto2 needs --baseline"), std::string::npos) << alone.out;
}

TEST_F(StatisticsBatchTool, MalformedOptionsAreUsageErrors) {
  for (const char* bad :
       {"--band sv", "--baseline 0:-1", "--baseline 5", "--baseline a:1", "--bandpass 0.5:0.1",
        "--bandpass 0:0.1", "--bandpass 0.1:0.5:9", "--bandpass 0.1:0.5:3:1"}) {
    const auto run = Run(bad, "x.csv");
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.out.find(std::string("bad option ") + bad), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace pallvane
