#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "allocation_limit.h"
#include "app/handlers.h"
#include "make_fixture/fixture_writer.h"
#include "test_support.h"

namespace pallvane {
namespace {

using fixture::FixtureOptions;

class DialogPrompts : public testing::RecordingPrompts {
 public:
  std::vector<std::string> ChooseOpenFiles(std::u16string_view, std::u16string_view) override {
    return open;
  }
  std::optional<std::string> ChooseSaveFile(std::u16string_view, std::u16string_view) override {
    return save;
  }
  std::vector<std::string> open;
  std::optional<std::string> save;
};

class HandlersTest : public ::testing::Test {
 protected:
  void SetUp() override { InitMainModel(*model, 1280, 1000); }

  // A brain recording with its task start at row `start` (1 s per row).
  std::string Recording(const std::string& name, int rows, int start, const std::string& day) {
    FixtureOptions options;
    options.rows = rows;
    options.intervalMs = 1000;
    options.startMonthDay = day;
    options.marks = {{start, "START"}};
    const std::string path = dir.Path(name);
    EXPECT_TRUE(fixture::WriteFixture(path, options));
    return path;
  }

  void Load(const std::vector<std::string>& paths) {
    prompts.open = paths;
    LoadFiles(context, nullptr);
    ContinueLoad(context, true);
  }

  const WindowState& window() const { return model->window; }

  testing::TempDir dir;
  DialogPrompts prompts;
  std::unique_ptr<MainModel> model = std::make_unique<MainModel>();
  std::vector<int32_t> redraws;
  WindowContext context{*model, prompts, [this](int32_t index) { redraws.push_back(index); }};
};

TEST_F(HandlersTest, LoadSelectsTheLastDatasetAndResetsTheView) {
  Load({Recording("b.csv", 600, 20, "05/13"), Recording("a.csv", 500, 10, "05/12")});
  EXPECT_TRUE(prompts.messages.empty());
  ASSERT_EQ(model->loaded.count(), 2);
  EXPECT_EQ(model->loaded[0].name, u"a.csv");  // the older recording first
  EXPECT_EQ(window().listSelection, 1);
  EXPECT_EQ(window().taskStartEdits, (std::array<std::u16string, 3>{u"0", u"0", u"20"}));
  EXPECT_EQ(window().levels.text[0], u"0.0");
  EXPECT_EQ(redraws, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(model->result.alignIndex, 20);
  EXPECT_EQ(model->view.viewStart, 0);
  EXPECT_EQ(model->view.viewEnd,
            std::min(model->geometry.graphWidth - 20, model->result.resultLength - 1));
  EXPECT_TRUE(window().loadEnabled);
  EXPECT_FALSE(window().loading);
  EXPECT_TRUE(window().loadProgress.empty());
}

// Memory running out in the analysis after a file was read: the file is named and taken back,
// the recordings loaded before stay and are shown as they were, and loading goes on. The file
// lengthens the aligned series; from the moment it is read, allocations of that size fail.
TEST_F(HandlersTest, MemoryRunningOutInTheAnalysisKeepsTheLoadedRecordings) {
  if (!testing::AllocationLimitAvailable()) GTEST_SKIP() << "no allocation limit here";
  Load({Recording("a.csv", 300, 0, "05/12"), Recording("b.csv", 300, 0, "05/13"),
        Recording("c.csv", 300, 0, "05/13")});
  model->loaded.recordings.reserve(4);  // the list of recordings takes the new one in place
  const int32_t length = model->result.resultLength;
  const std::string longer = Recording("z.csv", 3000, 2999, "05/14");
  std::atomic<bool> read = false;
  StartLoad(context, {longer}, [&read] {
    testing::FailAllocationsAbove(8 * 1024);
    read = true;
  });
  for (int wait = 0; !read && wait < 10000; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ContinueLoad(context, true);
  testing::AllowAllAllocations();
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"メモリが不足しているため読み込みできません。\nファイル名 " +
                                     longer});
  EXPECT_EQ(model->loaded.count(), 3);
  EXPECT_EQ(model->result.resultLength, length);
  EXPECT_EQ(window().listSelection, 2);
  EXPECT_FALSE(window().loading);

  Load({Recording("d.csv", 300, 0, "05/15")});
  EXPECT_EQ(model->loaded.count(), 4);
}

// Memory running out in the analysis a change asks for (the comparison series, or a task start
// that lengthens the aligned series): the change is taken back, the analysis is the one shown
// before, the recordings stay, and the user is told.
class AnalysisOutOfMemoryTest : public HandlersTest {
 protected:
  void SetUp() override {
    if (!testing::AllocationLimitAvailable()) GTEST_SKIP() << "no allocation limit here";
    HandlersTest::SetUp();
  }

  void ExpectTakenBack(const std::function<void()>& change) {
    Load({Recording("a.csv", 300, 0, "05/12"), Recording("z.csv", 3000, 100, "05/13")});
    prompts.messages.clear();
    const int32_t length = model->result.resultLength;
    const float mean = model->result.smoothMean[CurveIndex(Curve::OxHb35)].at(50);
    testing::FailOneAllocationAbove(sizeof(float) * 1000);
    change();
    testing::AllowAllAllocations();
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), "メモリが不足しているため、この変更は解析できません。");
    EXPECT_EQ(window().analysisMode, 0);
    EXPECT_TRUE(model->result.comparison.empty());
    EXPECT_EQ(model->result.resultLength, length);
    EXPECT_EQ(model->result.smoothMean[CurveIndex(Curve::OxHb35)].at(50), mean);
    ASSERT_EQ(model->loaded.count(), 2);
    EXPECT_EQ(model->loaded[0].taskStartIndex, 0);
  }
};

TEST_F(AnalysisOutOfMemoryTest, ComparisonMode) {
  ExpectTakenBack([&] { OnAnalysisModeChanged(context, 1); });
}

TEST_F(AnalysisOutOfMemoryTest, TaskStartMovedLater) {
  ExpectTakenBack([&] {
    SelectDataset(context, 0);
    model->window.taskStartEdits = {u"0", u"4", u"0"};
    HandleEnter(context);
  });
  EXPECT_EQ(window().taskStartEdits, (std::array<std::u16string, 3>{u"0", u"0", u"0"}));
}

// The batch tool's recompute before an export: where memory runs out it says so and fails
// (nothing of the analysis is left to export) instead of ending the program; the recordings stay.
TEST_F(AnalysisOutOfMemoryTest, TheRecomputeBeforeABatchExportFails) {
  Load({Recording("a.csv", 300, 0, "05/12"), Recording("z.csv", 3000, 100, "05/13")});
  prompts.messages.clear();
  model->window.analysisMode = 1;
  testing::FailOneAllocationAbove(sizeof(float) * 1000);
  EXPECT_FALSE(RecomputeShownAnalysis(context));
  testing::AllowAllAllocations();
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"メモリが不足しているため、この変更は解析できません。"});
  EXPECT_EQ(model->result.resultLength, 0);
  EXPECT_EQ(model->loaded.count(), 2);
  EXPECT_TRUE(RecomputeShownAnalysis(context));
  EXPECT_EQ(model->result.comparison.size(), 2u);
}

// With the recordings band-pass filtered, removing the last one leaves nothing to export: the
// filtered copies go with the recordings they were made from.
TEST_F(HandlersTest, NothingIsExportedOnceTheLastFilteredRecordingIsRemoved) {
  StatisticsChoices filtered;
  filtered.bandPass = {true, 0.01, 0.2, 2};
  OnStatisticsChanged(context, filtered);
  Load({Recording("a.csv", 300, 10, "05/12")});
  ASSERT_EQ(model->loaded.count(), 1);
  RemoveSelectedDataset(context);
  ASSERT_EQ(model->loaded.count(), 0);
  prompts.save = dir.Path("out.csv");
  EXPECT_EQ(ExportCsvCommand(context), "");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.csv")));
}

TEST_F(HandlersTest, ABatchWithSeveralRefusalsEndsWithOneSummary) {
  const std::string good = Recording("good.csv", 20, 2, "05/12");
  const std::string bad1 = dir.Write("bad1.csv", "x,y\n");
  const std::string bad2 = dir.Write("bad2.csv", "x,y\n");
  Load({good, bad1});
  EXPECT_TRUE(prompts.summaries.empty());  // one refusal: its messages say enough
  Load({bad1, bad2, good});
  ASSERT_EQ(prompts.summaries.size(), 1u);
  EXPECT_EQ(prompts.summaries[0],
            "読み込んだファイル（0）\n読み込めなかったファイル（3）\n  bad1.csv\n  bad2.csv\n"
            "  good.csv");
  EXPECT_FALSE(model->load);
  // Cancelled batches end without one.
  StartLoad(context, {bad1, bad2}, nullptr);
  CancelLoad(context);
  ContinueLoad(context, true);
  EXPECT_EQ(prompts.summaries.size(), 1u);
}

TEST_F(HandlersTest, LargerBatchesShowTheirProgress) {
  std::vector<std::string> captions;
  WindowContext recorded{
      *model, prompts, [&](int32_t) { captions.push_back(ToUtf8(WindowCaption(model->window))); }};
  prompts.open = {Recording("a.csv", 20, 1, "05/12"), Recording("b.csv", 20, 1, "05/13"),
                  Recording("c.csv", 20, 1, "05/14")};
  LoadFiles(recorded, nullptr);
  EXPECT_TRUE(window().loading);
  EXPECT_FALSE(window().loadEnabled);
  EXPECT_EQ(ContinueLoad(recorded, true), LoadProgress::Finished);
  EXPECT_EQ(captions, (std::vector<std::string>{"TAVIK NIRS 解析プログラム  読み込み中 1/3",
                                                "TAVIK NIRS 解析プログラム  読み込み中 2/3",
                                                "TAVIK NIRS 解析プログラム  読み込み中 3/3"}));
  EXPECT_EQ(ToUtf8(WindowCaption(window())), "TAVIK NIRS 解析プログラム");
}

// What the window lets the user do while a batch loads must not touch the set under the load.
TEST_F(HandlersTest, HandlersThatChangeTheSetWaitWhileABatchLoads) {
  Load({Recording("a.csv", 100, 10, "05/12"), Recording("b.csv", 100, 5, "05/13")});
  prompts.open = {Recording("c.csv", 100, 7, "05/14"), Recording("d.csv", 100, 7, "05/15")};
  LoadFiles(context, nullptr);
  ASSERT_TRUE(window().loading);
  RemoveSelectedDataset(context);
  SelectDataset(context, 0);
  OnAnalysisModeChanged(context, 1);
  OnMovingAverageChanged(context, 3);
  model->window.levels.text[0] = u"2";
  HandleEnter(context);
  EXPECT_EQ(model->loaded.count(), 2);
  EXPECT_EQ(window().listSelection, 1);
  EXPECT_EQ(window().analysisMode, 0);
  EXPECT_EQ(window().movingAverage, 0);
  EXPECT_EQ(model->loaded[1].levels.offset[0], 0.0f);
  // A second batch does not start over the first.
  LoadFiles(context, nullptr);
  ContinueLoad(context, true);
  EXPECT_EQ(model->loaded.count(), 4);
  EXPECT_EQ(window().listSelection, 3);
  RemoveSelectedDataset(context);
  EXPECT_EQ(model->loaded.count(), 3);
}

TEST_F(HandlersTest, CancelKeepsWhatWasCommitted) {
  prompts.open = {Recording("a.csv", 100, 10, "05/12"), Recording("b.csv", 100, 5, "05/13"),
                  Recording("c.csv", 100, 7, "05/14")};
  LoadFiles(context, nullptr);
  // One file committed, then Cancel: the rest of the batch is dropped.
  ModeHints hints;
  ASSERT_EQ(model->load->Next(model->loaded, hints, true), LoadCommand::Step::Added);
  CancelLoad(context);
  EXPECT_FALSE(window().loading);
  EXPECT_TRUE(window().loadEnabled);
  EXPECT_EQ(ContinueLoad(context, true), LoadProgress::Finished);
  ASSERT_EQ(model->loaded.count(), 1);
  EXPECT_EQ(model->loaded[0].name, u"a.csv");
}

TEST_F(HandlersTest, EnterMovesTheTaskStartAndKeepsTheTypedTime) {
  Load({Recording("a.csv", 300, 10, "05/12")});
  model->window.taskStartEdits = {u"0", u"0", u"75"};
  HandleEnter(context);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"タスク開始時間を変更しますか？"});
  EXPECT_EQ(window().taskStartEdits, (std::array<std::u16string, 3>{u"0", u"1", u"15"}));
  EXPECT_EQ(model->loaded.recordings[0].taskStartTime, 75);
  const std::u16string line = ListLineOf(model->loaded, 0);
  EXPECT_EQ(line.substr(line.size() - 8), u"00:01:15");
  // Unchanged edits: no question again.
  HandleEnter(context);
  EXPECT_EQ(prompts.messages.size(), 1u);
  // Negative values are refused and replaced by the current task start.
  model->window.taskStartEdits = {u"-1", u"0", u"0"};
  HandleEnter(context);
  EXPECT_EQ(prompts.messages.back(), "マイナス数字は無効です。");
  EXPECT_EQ(window().taskStartEdits, (std::array<std::u16string, 3>{u"0", u"1", u"15"}));
}

TEST_F(HandlersTest, EnterAppliesLevelOffsetsWithARecompute) {
  Load({Recording("a.csv", 50, 10, "05/12"), Recording("b.csv", 50, 5, "05/13")});
  model->window.levels.text[0] = u"0.5";
  const size_t before = redraws.size();
  HandleEnter(context);
  EXPECT_EQ(model->loaded.recordings[1].levels.offset[CurveIndex(Curve::OxHb35)], 0.5f);
  EXPECT_EQ(redraws.size(), before + 1);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(HandlersTest, SelectingAnotherDatasetAsksForAnUnconfirmedTaskStart) {
  Load({Recording("a.csv", 100, 10, "05/12"), Recording("b.csv", 100, 5, "05/13")});
  model->window.taskStartEdits = {u"0", u"0", u"7"};
  SelectDataset(context, 0);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"タスク開始時間を変更しますか？"});
  EXPECT_EQ(model->loaded.recordings[1].taskStartTime, 7);  // applied to the dataset shown before
  EXPECT_EQ(window().listSelection, 0);
  EXPECT_EQ(window().taskStartEdits, (std::array<std::u16string, 3>{u"0", u"0", u"10"}));
}

TEST_F(HandlersTest, RemovingRenumbersAndFinallyEmptiesTheWindow) {
  Load({Recording("a.csv", 100, 10, "05/12"), Recording("b.csv", 100, 5, "05/13"),
        Recording("c.csv", 100, 7, "05/14")});
  SelectDataset(context, 0);
  RemoveSelectedDataset(context);
  ASSERT_EQ(model->loaded.count(), 2);
  EXPECT_EQ(model->loaded[0].name, u"b.csv");
  EXPECT_EQ(model->loaded[1].name, u"c.csv");
  EXPECT_EQ(ListLineOf(model->loaded, 0).substr(0, 10), u"[1]  b.csv");
  EXPECT_EQ(window().listSelection, 0);
  EXPECT_EQ(model->loaded.recordings[0].taskStartIndex, 5);
  EXPECT_EQ(window().taskStartEdits[2], u"5");
  SelectDataset(context, 1);
  RemoveSelectedDataset(context);  // the last one
  EXPECT_EQ(window().listSelection, 0);
  RemoveSelectedDataset(context);
  EXPECT_EQ(model->loaded.count(), 0);
  EXPECT_EQ(redraws.back(), -1);
  EXPECT_EQ(window().taskStartEdits, (std::array<std::u16string, 3>{}));
  EXPECT_EQ(model->loaded.sharedIntervalMs(), 0);
  // A muscle recording may follow now.
  FixtureOptions muscle;
  muscle.instrument = fixture::Instrument::Muscle;
  muscle.intervalMs = 500;
  ASSERT_TRUE(fixture::WriteFixture(dir.Path("m.csv"), muscle));
  Load({dir.Path("m.csv")});
  EXPECT_EQ(model->loaded.count(), 1);
  EXPECT_EQ(model->loaded.deviceKind, DeviceKind::Muscle);
}

TEST_F(HandlersTest, QuitAsksAndSavesTheSettingsOnce) {
  model->settings.folder = dir.Path("");
  prompts.answerOkCancel = MessageResult::Cancel;
  EXPECT_FALSE(ConfirmQuit(context));
  EXPECT_FALSE(model->settings.saved);
  prompts.answerOkCancel = MessageResult::Ok;
  EXPECT_TRUE(ConfirmQuit(context));
  EXPECT_TRUE(model->settings.saved);
  EXPECT_EQ(prompts.messages, std::vector<std::string>(2, "終了しますか？"));
}

TEST_F(HandlersTest, ControlsWithoutDatasetsDoNothingHarmful) {
  HandleEnter(context);
  SelectDataset(context, 0);
  RemoveSelectedDataset(context);
  OnMovingAverageChanged(context, 5);
  OnZoomChanged(context, 3);
  EXPECT_EQ(model->view.zoomFactor, 4.0f);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(model->loaded.count(), 0);
}

// The window's body grows from its starting 1280 x 1000 and shrinks back: the graphs follow, the
// header keeps its layout, and the shown window fills the wider plot.
TEST_F(HandlersTest, TheGraphAreaFollowsTheWindowsBody) {
  Load({Recording("a.csv", 3000, 20, "05/12")});
  const GraphGeometry start = model->geometry;
  EXPECT_FALSE(ResizeGraphArea(*model, 1280, 1000));  // the starting size changes nothing
  model->view.verticalOffset = -2 * start.upperHeight;

  ASSERT_TRUE(ResizeGraphArea(*model, 1920, 1140));
  const GraphGeometry& g = model->geometry;
  EXPECT_EQ(g.screenWidth, 1280);
  EXPECT_EQ(g.graphWidth, 1890);
  EXPECT_EQ(g.graphHeight, 900);
  EXPECT_EQ(g.lowerHeight, 202);
  EXPECT_EQ(g.upperHeight, 606);
  EXPECT_EQ(model->view.viewStart, 0);
  EXPECT_EQ(model->view.viewEnd, 1870);  // one position per pixel of the wider plot
  EXPECT_EQ(model->view.verticalOffset, -2 * start.upperHeight);

  ASSERT_TRUE(ResizeGraphArea(*model, 1280, 1000));
  EXPECT_EQ(model->geometry, start);
  EXPECT_EQ(model->view.viewEnd, 1870);  // compressed into the narrower plot, not cut
  // The offset stays inside the smaller graph's limits.
  ASSERT_TRUE(ResizeGraphArea(*model, 1280, 600));
  EXPECT_EQ(model->view.verticalOffset, -2 * model->geometry.upperHeight);
}

TEST_F(HandlersTest, ShowWholeResultFitsEveryPosition) {
  Load({Recording("a.csv", 3000, 20, "05/12")});
  model->view.viewStart = 500;
  model->view.viewEnd = 900;
  redraws.clear();
  ShowWholeResult(context);
  EXPECT_EQ(model->view.viewStart, 0);
  EXPECT_EQ(model->view.viewEnd, model->result.resultLength - 1);
  EXPECT_EQ(redraws, std::vector<int32_t>{0});
}

// In comparison mode the pointer on a recording's curve highlights it (one redraw), a click
// selects it in the list; off the curves nothing is highlighted.
TEST_F(HandlersTest, PointingAtAComparisonCurveHighlightsAndClickingSelectsIt) {
  Load({Recording("a.csv", 600, 20, "05/12"), Recording("b.csv", 600, 20, "05/13")});
  OnAnalysisModeChanged(context, 1);
  ASSERT_EQ(window().listSelection, 1);
  // Where recording 0's curve is drawn at x = 110.
  const GraphScene scene{model->loaded, model->result, model->view, model->geometry};
  const PointerReading probe = ReadAtPointer(scene, CurrentGraphInputs(window()), {110, 300});
  ASSERT_TRUE(probe.onData);
  const VerticalMap map =
      UpperCurveMap(probe.curves.at(0).curve, DeviceKind::Brain, false, model->geometry, 0, 1.0f);
  const int32_t y = map.Y(probe.curves.at(0).value, false);

  redraws.clear();
  EXPECT_EQ(PointAt(context, {110, y}).recording, probe.recording);
  EXPECT_EQ(window().pointedRecording, probe.recording);
  EXPECT_EQ(PointAt(context, {110, y}).recording, probe.recording);
  EXPECT_EQ(redraws.size(), 1u);  // once, when the highlight changed
  EXPECT_EQ(CurrentGraphInputs(window()).highlighted, probe.recording);
  ASSERT_TRUE(SelectPointedRecording(context));
  EXPECT_EQ(window().listSelection, probe.recording);

  PointerLeft(context);
  EXPECT_EQ(window().pointedRecording, -1);
  EXPECT_FALSE(SelectPointedRecording(context));
  EXPECT_EQ(window().listSelection, probe.recording);
}

TEST_F(HandlersTest, TheWheelScrollsAndWithCtrlZoomsAroundThePointer) {
  Load({Recording("a.csv", 6000, 20, "05/12")});
  ShowWholeResult(context);  // 5999 positions on a 1230-pixel plot
  redraws.clear();
  WheelOverGraph(context, {10 + 615, 300}, 1.0, true);  // in, around the middle
  EXPECT_EQ(model->view.viewEnd - model->view.viewStart, 4799);
  EXPECT_NEAR(model->view.viewStart + model->view.viewEnd, 5999, 2);
  const int32_t start = model->view.viewStart;
  WheelOverGraph(context, {300, 300}, -1.0, false);  // towards the user: later
  EXPECT_EQ(model->view.viewStart, start + 480);
  EXPECT_EQ(redraws.size(), 2u);
  model->drag.dragActive = 1;  // not during a drag
  WheelOverGraph(context, {300, 300}, -1.0, false);
  EXPECT_EQ(redraws.size(), 2u);
}

}  // namespace
}  // namespace pallvane
