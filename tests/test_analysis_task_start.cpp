#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/recompute.h"
#include "analysis/task_start.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using namespace testing;

class TaskStartTest : public ::testing::Test {
 protected:
  // A: a sample every 2 s, task start at 10 s; B: every second, task start at 20 s (the latest
  // task-start index, so B fixes alignIndex at 20).
  void SetUp() override {
    AddDataset(loaded, Seconds(50, 2), 5);
    AddDataset(loaded, Seconds(60), 20);
    RecomputeAnalysis(loaded, result, 0, true, 0);
  }

  bool Change(HourMinuteSecond typed, int32_t graphWidth = 30) {
    return ChangeTaskStart(loaded, result, 0, typed, {}, graphWidth, view, prompts);
  }

  LoadedSet loaded;
  AnalysisResult result;
  ViewWindow view;
  CaptionRecordingPrompts prompts;
};

TEST_F(TaskStartTest, MovesToTheFirstSampleAtOrAfterTheTypedTime) {
  EXPECT_TRUE(Change({0, 0, 15}));
  const Recording& a = loaded.recordings[0];
  EXPECT_EQ(a.taskStartIndex, 8);  // time 16
  EXPECT_EQ(a.taskStartTime, 15);  // as typed
  EXPECT_EQ(CurrentTaskStart(a), (HourMinuteSecond{0, 0, 15}));
  EXPECT_EQ(result.resultLength, 62);  // recomputed in full
  EXPECT_EQ(result.selectedTime[20], 16);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(Change({0, 0, 75}));  // unnormalised seconds still count
  EXPECT_EQ(a.taskStartIndex, 38);
  EXPECT_EQ(CurrentTaskStart(a), (HourMinuteSecond{0, 1, 15}));
}

TEST_F(TaskStartTest, TimeAtOrAfterTheLastSampleIsRefused) {
  view = {30, 59};
  const std::vector<int32_t> axis = result.resultTime;
  for (const HourMinuteSecond typed :
       {HourMinuteSecond{0, 1, 38}, HourMinuteSecond{0, 2, 0}, HourMinuteSecond{2000000, 0, 0}}) {
    EXPECT_FALSE(Change(typed));
  }
  EXPECT_EQ(prompts.messages, std::vector<std::string>(3, "測定時間を越える設定は無効です。"));
  EXPECT_EQ(prompts.captions, std::vector<std::string>(3, "Pallvane"));
  EXPECT_EQ(loaded.recordings[0].taskStartIndex, 5);
  EXPECT_EQ(loaded.recordings[0].taskStartTime, 10);
  EXPECT_EQ(result.resultTime, axis);
  EXPECT_EQ(view.viewStart, 30);
  EXPECT_EQ(view.viewEnd, 59);
  EXPECT_TRUE(Change({0, 1, 37}));  // the last sample itself is still before
  EXPECT_EQ(loaded.recordings[0].taskStartIndex, 49);
}

struct KeptView {
  int32_t graphWidth;
  int32_t viewStart;
  int32_t viewEnd;
};

class TaskStartViewTest : public TaskStartTest, public ::testing::WithParamInterface<KeptView> {};

TEST_P(TaskStartViewTest, KeepsTheRelativeTimeAtTheLeftEdge) {
  view = {30, 59};
  ASSERT_EQ(result.resultTime[30], 20);
  ASSERT_TRUE(Change({0, 0, 40}, GetParam().graphWidth));
  // B is now the longest dataset; relative time 20 moved to position 40.
  ASSERT_EQ(result.resultTime[40], 20);
  EXPECT_EQ(view.viewStart, GetParam().viewStart);
  EXPECT_EQ(view.viewEnd, GetParam().viewEnd);
}

INSTANTIATE_TEST_SUITE_P(GraphWidths, TaskStartViewTest,
                         ::testing::Values(KeptView{30, 40, 50}, KeptView{40, 39, 59},
                                           KeptView{100, 0, 59}));

}  // namespace
}  // namespace pallvane
