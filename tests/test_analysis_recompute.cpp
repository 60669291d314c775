/*
 * Checks the whole recompute: recordings are aligned at their task starts, averaged position by
 * position, smoothed, and the selected one is laid out on the same axis. The latest task start
 * becomes alignIndex, and each recording is shifted by alignIndex minus its own start. A full
 * recompute renews the mean; a partial one keeps mean and alignment and renews what depends on the
 * selection. The last tests hold the two shortcuts, appending and changing the selection, against
 * a full recompute of the same set, and use the build stamps of the summaries to tell kept series
 * from rebuilt ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "analysis/analysis_result.h"
#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using namespace testing;

// Turns a part of an integer series into plain ints, so that one expected type serves the counts
// and the times. The end is exclusive and not checked; the tests often ask for one position past
// resultLength, which exists because the capacity is larger, to see that it stayed 0.
template <typename T>
std::vector<int> Ints(const std::vector<T>& series, int32_t begin, int32_t end) {
  return {series.begin() + begin, series.begin() + end};
}

// Gives each test an empty set and an empty result, so capacity, alignment and kept values start
// from nothing unless the test itself runs several recomputes.
class RecomputeTest : public ::testing::Test {
 protected:
  // A: task start 2, values 1..5; B: task start 0, values 10, 20.
  void LoadWorkedExample() {
    // B is shifted by 2 and covers positions 2 and 3 only. The means there are (3 + 10) / 2 = 6.5
    // and (4 + 20) / 2 = 12; elsewhere A stands alone.
    Recording& a = AddDataset(loaded, Seconds(5), 2);
    SetCurve(a, Curve::OxHb35, {1, 2, 3, 4, 5});
    Recording& b = AddDataset(loaded, Seconds(2), 0);
    SetCurve(b, Curve::OxHb35, {10, 20});
  }

  LoadedSet loaded;
  AnalysisResult result;
};

TEST_F(RecomputeTest, WorkedExampleAlignsAndAverages) {
  LoadWorkedExample();
  RecomputeAnalysis(loaded, result, 1, true, 0);
  EXPECT_EQ(result.alignIndex, 2);
  EXPECT_EQ(result.resultLength, 5);
  EXPECT_EQ(Ints(result.coverCount, 0, 6), (std::vector<int>{1, 1, 2, 2, 1, 0}));
  EXPECT_EQ(Slice(result.smoothMean[kOxHb35], 0, 6), (std::vector<float>{1, 2, 6.5f, 12, 5, 0}));
  // The times count from the task start, so position alignIndex is 0 and the positions before it
  // are negative.
  EXPECT_EQ(Ints(result.resultTime, 0, 5), (std::vector<int>{-2, -1, 0, 1, 2}));
  // The selection (B) sits at its aligned positions only.
  EXPECT_EQ(Ints(result.selectedTime, 0, 6), (std::vector<int>{-1, -1, 0, 1, -1, -1}));
  EXPECT_EQ(Slice(result.selectedSmooth[kOxHb35], 0, 5), (std::vector<float>{0, 0, 10, 20, 0}));
  // One past the selection's last aligned position: shift 2 plus 2 samples.
  EXPECT_EQ(result.selectedEnd, 4);
  EXPECT_EQ(result.curveDatasetCount[kOxHb35], 2);
  EXPECT_EQ(result.curveDatasetCount[kOxHb4], 0);
  // The unsmoothed means are only working space during a recompute and are zero again afterwards,
  // over the whole capacity. Whoever needs them must call ComputeMeanCurves first.
  for (const auto& scratch : result.meanCurve) {
    EXPECT_EQ(std::count(scratch.begin(), scratch.end(), 0.0f), result.resultCapacity);
  }
}

TEST_F(RecomputeTest, MeanIsSmoothedOverTheAlignedRange) {
  LoadWorkedExample();
  RecomputeAnalysis(loaded, result, 0, true, 1);
  // The mean is smoothed after averaging, with windows cut at the ends of the aligned range. The
  // last position is (12 + 5) / 2 = 8.5; had the zero behind the range been taken in, it would be
  // 17 / 3.
  EXPECT_EQ(Slice(result.smoothMean[kOxHb35], 0, 6),
            (std::vector<float>{1.5f, 9.5f / 3, 20.5f / 3, 23.5f / 3, 8.5f, 0}));
  // The unsmoothed mean, for a file written without the moving average.
  ComputeMeanCurves(loaded, result);
  EXPECT_EQ(Slice(result.meanCurve[kOxHb35], 0, 6), (std::vector<float>{1, 2, 6.5f, 12, 5, 0}));
  // Calling it after a recompute counts afresh and does not add to the counts already there.
  EXPECT_EQ(Ints(result.coverCount, 0, 6), (std::vector<int>{1, 1, 2, 2, 1, 0}));
}

TEST_F(RecomputeTest, TimeAxisFollowsLatestStartBeforeAndLongestAfter) {
  // A has the latest start and gives the times up to 0, from 10 - 13 = -3 on. B, shifted by 2,
  // reaches farthest after the start and gives the rest in its steps of 2 s, up to 18 - 2 = 16.
  Recording& a = AddDataset(loaded, {10, 11, 12, 13, 14}, 3);
  SetCurve(a, Curve::OxHb35, {1, 1, 1, 1, 1});
  Recording& b = AddDataset(loaded, Seconds(10, 2), 1);
  SetCurve(b, Curve::OxHb35, {0, 3, 5, 7, 9, 11, 13, 15, 17, 19});
  RecomputeAnalysis(loaded, result, 0, true, 0);
  EXPECT_EQ(result.alignIndex, 3);
  EXPECT_EQ(result.resultLength, 12);
  EXPECT_EQ(Ints(result.resultTime, 0, 12),
            (std::vector<int>{-3, -2, -1, 0, 2, 4, 6, 8, 10, 12, 14, 16}));
  EXPECT_EQ(Ints(result.coverCount, 0, 13),
            (std::vector<int>{1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 0}));
  // After A ends the mean is B's own values.
  EXPECT_EQ(Slice(result.smoothMean[kOxHb35], 0, 12),
            (std::vector<float>{1, 1, 0.5f, 2, 3, 7, 9, 11, 13, 15, 17, 19}));
}

// The presence flag decides, not the samples: had A's zeros counted, the first OxHb4 mean would be
// 1 instead of 2. Each superficial curve has its own counts, and one of the two is enough for
// HasSuperficial.
TEST_F(RecomputeTest, SuperficialChannelCountsOnlyDatasetsThatHaveIt) {
  Recording& a = AddDataset(loaded, Seconds(3), 0);
  SetCurve(a, Curve::OxHb35, {1, 1, 1});
  Recording& b = AddDataset(loaded, Seconds(5), 0);
  SetCurve(b, Curve::OxHb35, {3, 3, 3, 3, 3});
  SetCurve(b, Curve::OxHb4, {2, 4, 6, 8, 10});
  SetCurve(a, Curve::OxHb4, {0, 0, 0});
  a.curvePresent[kOxHb4] = 0;  // a zero-filled curve the file did not supply
  RecomputeAnalysis(loaded, result, 0, true, 0);
  EXPECT_EQ(Slice(result.smoothMean[kOxHb4], 0, 6), (std::vector<float>{2, 4, 6, 8, 10, 0}));
  EXPECT_EQ(Ints(result.coverCountOxHb4, 0, 6), (std::vector<int>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(Ints(result.coverCountDxHb4, 0, 6), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Slice(result.smoothMean[kOxHb35], 0, 5), (std::vector<float>{2, 2, 2, 3, 3}));
  EXPECT_EQ(result.curveDatasetCount[kOxHb4], 1);
  EXPECT_TRUE(HasSuperficial(result));
  EXPECT_FALSE(HasStO2(result));
}

// One rule for StO2 and what it gives for the two recordings of the test, position by position.
struct StO2Case {
  int32_t derivativeData;
  std::vector<float> mean;
  std::vector<int> count;
  std::vector<float> selected;  // dataset A, smoothed with N = 0
};

class StO2MeanTest : public RecomputeTest, public ::testing::WithParamInterface<StO2Case> {};

TEST_P(StO2MeanTest, GapsCountOnlyWithoutDerivativeData) {
  loaded.derivativeData = GetParam().derivativeData;
  Recording& a = AddDataset(loaded, Seconds(4), 0);
  SetCurve(a, Curve::StO2, {60, 0, 70, -1});
  Recording& b = AddDataset(loaded, Seconds(4), 0);
  SetCurve(b, Curve::StO2, {80, 90, 0, 0});
  RecomputeAnalysis(loaded, result, 0, true, 0);
  // At position 1 the samples are 0 and 90. Without derivative data the 0 is a gap and the mean is
  // 90 from one recording; with it, the mean is 45 from two. Where neither recording has a
  // measurement, mean and count are both 0, so only the count tells such a gap from a measured
  // zero.
  EXPECT_EQ(Slice(result.smoothMean[kStO2], 0, 4), GetParam().mean);
  EXPECT_EQ(Ints(result.coverCountStO2, 0, 4), GetParam().count);
  EXPECT_EQ(Slice(result.selectedSmooth[kStO2], 0, 4), GetParam().selected);
  EXPECT_TRUE(HasStO2(result));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StO2MeanTest,
    ::testing::Values(StO2Case{0, {70, 90, 70, 0}, {2, 1, 1, 0}, {60, 0, 70, 0}},
                      StO2Case{1, {70, 45, 35, -0.5f}, {2, 2, 2, 2}, {60, 0, 70, -1}}));

// B's own indices are moved by alignIndex minus its task start, 4 - 1 = 3, so its task end 5 is
// found at 8. The samples and marks in the recording itself keep their own indices.
TEST_F(RecomputeTest, SelectedMarksAreShiftedToAlignedPositions) {
  Recording& a = AddDataset(loaded, Seconds(10), 4);
  Recording& b = AddDataset(loaded, Seconds(10), 1);
  b.taskEndIndex = 5;
  b.resetCount = 2;
  b.resetIndex[0] = 2;
  b.resetIndex[1] = 6;
  b.numberedMarkCount[2] = 2;
  b.numberedMarkIndex[2][0] = 1;
  b.numberedMarkIndex[2][1] = 4;
  RecomputeAnalysis(loaded, result, 1, true, 0);
  EXPECT_EQ(result.selectedTaskEndPos, 8);
  EXPECT_EQ(result.selectedResetPos[0], 5);
  EXPECT_EQ(result.selectedResetPos[1], 9);
  EXPECT_EQ(result.selectedMarkPos[2][0], 4);
  EXPECT_EQ(result.selectedMarkPos[2][1], 7);
  // Selecting another recording must also clear what the former selection left: the 8 of B's task
  // end goes back to 0, the value for none.
  RecomputeAnalysis(loaded, result, 0, false, 0);
  EXPECT_EQ(result.selectedTaskEndPos, 0);  // A has no task end
  EXPECT_EQ(a.resetCount, 0);
}

TEST_F(RecomputeTest, SeriesGrowInStepsAndNeverShrink) {
  Recording& a = AddDataset(loaded, Seconds(100), 10);
  RecomputeAnalysis(loaded, result, 0, true, 0);
  EXPECT_EQ(result.resultCapacity, 1024);
  AddDataset(loaded, Seconds(32000), 30000);
  AddDataset(loaded, Seconds(32000), 0);
  // 60 steps of 1024 give 61440, too few for 62000, so it takes 61.
  EXPECT_EQ(TargetResultCapacity(loaded), 62464);  // next multiple of 1024 above 62000
  RecomputeAnalysis(loaded, result, 0, true, 0);
  EXPECT_GE(result.resultCapacity, 62464);
  const int32_t grown = result.resultCapacity;
  EXPECT_EQ(result.resultLength, 62000);
  EXPECT_EQ(result.smoothMean[kOxHb35].size(), static_cast<size_t>(grown));
  loaded.recordings.resize(1);  // the two long ones removed
  RecomputeAnalysis(loaded, result, 0, true, 0);
  // Only resultLength falls back, to 100. The size of a series therefore says nothing about how
  // much of it is valid; readers must go by resultLength.
  EXPECT_EQ(result.resultCapacity, grown);
  EXPECT_EQ(result.resultLength, 100);
  EXPECT_EQ(a.sampleCount(), 100);
}

TEST_F(RecomputeTest, PartialKeepsMeanAndAlignmentAndRebuildsTheRest) {
  LoadWorkedExample();
  RecomputeAnalysis(loaded, result, 0, true, 1);
  const auto mean = result.smoothMean;
  // Changes only a full recompute would take up.
  loaded.recordings[0].curve[kOxHb35][0] = 100;
  loaded.recordings[1].levels.offset[kOxHb35] = 0.5f;
  // The half-width is 0 here but was 1 in the full recompute. The mean keeps its old smoothing and
  // does not see the sample 100, while the comparison series take up the sample, the offset and
  // the new half-width. A change that has to reach the mean needs a full recompute.
  RecomputeAnalysis(loaded, result, 1, false, 0);
  EXPECT_EQ(result.smoothMean, mean);
  EXPECT_EQ(result.alignIndex, 2);
  EXPECT_EQ(Ints(result.selectedTime, 0, 5), (std::vector<int>{-1, -1, 0, 1, -1}));
  EXPECT_EQ(Slice(result.comparison[0][kOxHb35], 0, 2), (std::vector<float>{100, 2}));
  EXPECT_EQ(Slice(result.comparison[1][kOxHb35], 2, 4), (std::vector<float>{10.5f, 20.5f}));
  EXPECT_EQ(Ints(result.resultTime, 0, 5), (std::vector<int>{-2, -1, 0, 1, 2}));
}

TEST_F(RecomputeTest, PartialThatTheLastAlignmentCannotHoldRunsInFull) {
  LoadWorkedExample();
  // A partial request has no alignment to build on here, so it must do the work of a full one.
  RecomputeAnalysis(loaded, result, 0, false, 0);  // no full recompute yet
  EXPECT_EQ(result.alignIndex, 2);
  EXPECT_EQ(Slice(result.smoothMean[kOxHb35], 0, 5), (std::vector<float>{1, 2, 6.5f, 12, 5}));
  // With a start of 4 the last alignIndex of 2 would give A a negative shift. The recompute must
  // align anew: B moves to positions 4 and 5, and the two overlap at 4 only.
  loaded.recordings[0].taskStartIndex = 4;  // beyond the last alignment
  RecomputeAnalysis(loaded, result, 0, false, 0);
  EXPECT_EQ(result.alignIndex, 4);
  EXPECT_EQ(Ints(result.coverCount, 0, 6), (std::vector<int>{1, 1, 1, 1, 2, 1}));
}

// The selection must be an index below the number of recordings. With 0 in an empty set, or 2 in a
// set of two, the call returns without allocating the series.
TEST_F(RecomputeTest, NothingHappensWithoutADatasetToSelect) {
  RecomputeAnalysis(loaded, result, 0, true, 0);
  EXPECT_EQ(result.resultCapacity, 0);
  LoadWorkedExample();
  RecomputeAnalysis(loaded, result, 2, true, 0);
  EXPECT_EQ(result.resultCapacity, 0);
}

}  // namespace
}  // namespace pallvane

namespace pallvane {
namespace {

using namespace testing;

// The build stamps of every recording's comparison summaries.
std::vector<uint64_t> ComparisonBuilds(const AnalysisResult& result) {
  // The stamps are listed recording by recording and, within one, curve by curve. Appending
  // recordings thus leaves the earlier places as they are, and the place divided by the number of
  // curves gives the recording.
  std::vector<uint64_t> builds;
  for (const CurveSummaries& summaries : result.comparisonSummary) {
    for (const Curve curve : InstrumentCurves(DeviceKind::Brain)) {
      builds.push_back(summaries[CurveIndex(curve)].build);
    }
  }
  return builds;
}

// Recordings appended one or several at a time, with task starts that move the alignment up or
// keep it, overlapping lengths, the superficial curves on some, StO2 with gaps: each recompute
// after an append gives, bit for bit, what a full recompute of the same set gives. In comparison
// mode the earlier recordings keep their series and summaries (their build stamps) where the
// alignment stayed, and all are built again where it moved.
TEST(RecomputeAfterAppend, EqualsAFullRecomputeToTheBit) {
  // The seed is fixed so that a failing round can be repeated. The draws must yield rounds that
  // keep the alignment as well as rounds that move it, which the counters confirm at the end.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-0.1f, 0.1f);
  for (const AnalysisMode mode : {AnalysisMode::Mean, AnalysisMode::Comparison}) {
    const AnalysisChoices choices =
        ChoicesFromCombos(3, mode == AnalysisMode::Comparison ? 1 : 0, 0);
    LoadedSet loaded;
    AnalysisResult appended;
    // Index of the first recording that the appended result has not taken in yet.
    int32_t firstNew = 0;
    int keptRounds = 0, movedRounds = 0;
    for (int round = 0; round < 12; ++round) {
      const int batch = round % 3 == 2 ? 2 : 1;  // a comparison file adds several at once
      for (int b = 0; b < batch; ++b) {
        const auto n = static_cast<int32_t>(200 + random() % 3000);
        Recording& r = AddDataset(loaded, Seconds(n), static_cast<int32_t>(random() % 400));
        for (const Curve curve : {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35, Curve::StO2}) {
          std::vector<float> values(static_cast<size_t>(n));
          for (float& v : values)
            v = curve == Curve::StO2 ? 60 + 100 * value(random) : value(random);
          SetCurve(r, curve, values);
        }
        if (round % 2 == 0)
          SetCurve(r, Curve::OxHb4, std::vector<float>(static_cast<size_t>(n), 0.5f));
      }
      const int32_t selected = loaded.count() - 1;
      // Stamps and alignment are noted before the append, since the call overwrites them in place.
      const std::vector<uint64_t> builds = ComparisonBuilds(appended);
      const int32_t alignIndex = appended.alignIndex;
      RecomputeAfterAppend(loaded, appended, selected, firstNew, choices);
      const std::vector<uint64_t> rebuilt = ComparisonBuilds(appended);
      if (mode == AnalysisMode::Comparison && firstNew > 0) {
        const bool kept = appended.alignIndex == alignIndex;
        (kept ? keptRounds : movedRounds) += 1;
        // The places below builds.size() belong to earlier recordings: their stamps stay exactly
        // when the alignment stayed. The later places are new and must carry higher stamps than
        // all earlier ones.
        for (size_t k = 0; k < rebuilt.size(); ++k) {
          if (k < builds.size()) {
            EXPECT_EQ(rebuilt[k] == builds[k], kept) << round << " series " << k;
          } else {
            EXPECT_GT(rebuilt[k], *std::max_element(builds.begin(), builds.end())) << round;
          }
        }
      }
      // A new result in each round, so that nothing kept from earlier rounds can hide a
      // difference. Whole series are compared, including their sizes and what lies past
      // resultLength.
      AnalysisResult full;
      RecomputeAnalysis(loaded, full, selected, true, choices);
      ASSERT_EQ(appended.alignIndex, full.alignIndex) << round;
      ASSERT_EQ(appended.resultLength, full.resultLength) << round;
      EXPECT_EQ(appended.smoothMean, full.smoothMean) << round;
      EXPECT_EQ(appended.coverCount, full.coverCount) << round;
      EXPECT_EQ(appended.coverCountOxHb4, full.coverCountOxHb4) << round;
      EXPECT_EQ(appended.coverCountStO2, full.coverCountStO2) << round;
      EXPECT_EQ(appended.resultTime, full.resultTime) << round;
      EXPECT_EQ(appended.selectedSmooth, full.selectedSmooth) << round;
      EXPECT_EQ(appended.comparison, full.comparison) << round;
      EXPECT_TRUE(appended.meanSummary == full.meanSummary) << round;
      EXPECT_TRUE(appended.comparisonSummary == full.comparisonSummary) << round;
      EXPECT_TRUE(appended.selectedSummary == full.selectedSummary) << round;
      // What the export divides again from the counts must be the same, too.
      ComputeMeanCurves(loaded, appended);
      ComputeMeanCurves(loaded, full);
      EXPECT_EQ(appended.meanCurve, full.meanCurve) << round;
      // Moves on only after the comparisons, so the next round appends to the result of this one.
      firstNew = loaded.count();
      // A full recompute in between (a task start moved, say) drops the kept sums.
      if (round == 6) RecomputeAnalysis(loaded, appended, selected, true, choices);
    }
    if (mode == AnalysisMode::Comparison) {
      EXPECT_GT(keptRounds, 0);
      EXPECT_GT(movedRounds, 0);
    }
  }
}

// A change of the selection in comparison mode: every recording keeps its comparison series and
// summaries (their build stamps) unless what they were built from changed, here a level offset,
// and each recompute gives, bit for bit, what a full recompute with that selection gives.
TEST(RecomputeAfterSelection, KeepsTheComparisonSeriesOfUnchangedRecordings) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-0.1f, 0.1f);
  LoadedSet loaded;
  for (int d = 0; d < 5; ++d) {
    const auto n = static_cast<int32_t>(300 + random() % 2000);
    Recording& r = AddDataset(loaded, Seconds(n), static_cast<int32_t>(random() % 200));
    for (const Curve curve : {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35}) {
      std::vector<float> values(static_cast<size_t>(n));
      for (float& v : values) v = value(random);
      SetCurve(r, curve, values);
    }
  }
  const AnalysisChoices choices = ChoicesFromCombos(2, 1, 0);
  AnalysisResult partial;
  RecomputeAnalysis(loaded, partial, 0, true, choices);
  // Each recording contributes this many stamps, which turns a place k in the list into its
  // recording, k / perRecording.
  const size_t perRecording = InstrumentCurves(DeviceKind::Brain).size();
  for (int32_t selected = 1; selected < loaded.count(); ++selected) {
    // Recording 2 gets a new offset when 3 is selected; -1 matches no recording. The offset stays
    // for the next round, where it is no longer a change and the series must be kept.
    const int32_t levelled = selected == 3 ? 2 : -1;
    if (levelled >= 0) loaded.recordings[2].levels.offset[kOxHb35] = 0.25f;
    const std::vector<uint64_t> builds = ComparisonBuilds(partial);
    RecomputeAnalysis(loaded, partial, selected, false, choices);
    const std::vector<uint64_t> rebuilt = ComparisonBuilds(partial);
    ASSERT_EQ(rebuilt.size(), builds.size());
    for (size_t k = 0; k < rebuilt.size(); ++k) {
      const bool changed = static_cast<int32_t>(k / perRecording) == levelled;
      // An offset on OxHb35 alone renews the stamps of all curves of that recording, and of no
      // other recording.
      EXPECT_EQ(rebuilt[k] != builds[k], changed) << selected << " series " << k;
    }
    AnalysisResult full;
    RecomputeAnalysis(loaded, full, selected, true, choices);
    EXPECT_EQ(partial.comparison, full.comparison) << selected;
    EXPECT_TRUE(partial.comparisonSummary == full.comparisonSummary) << selected;
    EXPECT_EQ(partial.selectedSmooth, full.selectedSmooth) << selected;
    EXPECT_EQ(partial.selectedTime, full.selectedTime) << selected;
  }
}

}  // namespace
}  // namespace pallvane
