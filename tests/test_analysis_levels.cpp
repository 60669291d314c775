/*
 * Checks how typed level texts become the level offsets of a recording and how stored levels get
 * back into the edits. ShowLevelTexts fills the edits from the selected recording and notes the
 * offsets shown; a test then types into the edits and calls ApplyLevelEdits, which stores changed
 * values or stops with a message. The edits must therefore be shown again after a test sets levels
 * by hand, or they would still hold the old texts. Which curve an edit belongs to, and whether it
 * is read, depends on the instrument and the curves present.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/levels.h"
#include "analysis/recompute.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using namespace testing;

// Returns a reference, so the tests use it both to read an edit and to type into it.
std::u16string& Edit(LevelEdits& edits, LevelEdit edit) {
  return edits.text[static_cast<size_t>(edit)];
}

// Holds the dataset, the edits and the recorded messages that ApplyLevelEdits works on, new for
// each test.
class LevelEditsTest : public ::testing::Test {
 protected:
  // A brain dataset with StO2 and the superficial OxHb4 but not DxHb4, shown in the edits.
  Recording& LoadBrainDataset() {
    Recording& a = AddDataset(loaded, Seconds(4), 0);
    a.curvePresent[kStO2] = 1;
    a.curvePresent[CurveIndex(Curve::OxHb4)] = 1;
    ShowLevelTexts(loaded, 0, edits);
    return a;
  }

  LoadedSet loaded;
  LevelEdits edits;
  CaptionRecordingPrompts prompts;
};

// The value comes from the longest leading number, so "1-2" gives 1. A text whose number is zero,
// or that has no number, is stored as "0.0".
struct TypedLevel {
  std::u16string typed;
  float value;
  std::u16string storedText;
};

class TypedLevelTest : public LevelEditsTest, public ::testing::WithParamInterface<TypedLevel> {};

TEST_P(TypedLevelTest, StoresTheLeadingNumber) {
  Recording& a = LoadBrainDataset();
  a.levels.offset[kOxHb35] = 2.0f;  // so that every typed value below is a change
  a.levels.text[kOxHb35] = u"2";
  ShowLevelTexts(loaded, 0, edits);
  Edit(edits, LevelEdit::OxHb) = GetParam().typed;
  EXPECT_EQ(ApplyLevelEdits(loaded, 0, edits, prompts), LevelEditOutcome::Changed);
  EXPECT_EQ(a.levels.offset[kOxHb35], GetParam().value);
  // Equality treats -0 and 0 as the same, so the sign is compared apart: a typed "-0" must be
  // stored as positive zero.
  EXPECT_EQ(std::signbit(a.levels.offset[kOxHb35]), std::signbit(GetParam().value));
  EXPECT_EQ(a.levels.text[kOxHb35], GetParam().storedText);
  EXPECT_EQ(edits.shownLevelOffset[kOxHb35], GetParam().value);
  EXPECT_TRUE(prompts.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedLevelTest,
    ::testing::Values(TypedLevel{u"1.5", 1.5f, u"1.5"}, TypedLevel{u"+.5", 0.5f, u"+.5"},
                      TypedLevel{u"1-2", 1.0f, u"1-2"}, TypedLevel{u"-1.25", -1.25f, u"-1.25"},
                      TypedLevel{u"0", 0.0f, u"0.0"}, TypedLevel{u"-0", 0.0f, u"0.0"},
                      TypedLevel{u"0.00", 0.0f, u"0.0"}, TypedLevel{u".", 0.0f, u"0.0"},
                      TypedLevel{u"", 0.0f, u"0.0"},
                      // The number comes from the whole text, the stored text keeps 15 units.
                      TypedLevel{u"0.0000000000000000001", 1e-19f, u"0.0000000000000"}));

// The comparison is made on the float values, not on the texts, so another spelling of the stored
// number neither replaces its text nor counts as a change. Likewise -0.0 equals the stored 0.
TEST_F(LevelEditsTest, EqualValueStoresNothingEvenWhenWrittenOtherwise) {
  Recording& a = LoadBrainDataset();
  a.levels.offset[kDxHb35] = 0.1f;
  a.levels.text[kDxHb35] = u"0.1";
  ShowLevelTexts(loaded, 0, edits);
  Edit(edits, LevelEdit::DxHb) = u"0.100000001";  // the same float
  Edit(edits, LevelEdit::ToHb) = u"-0.0";
  EXPECT_EQ(ApplyLevelEdits(loaded, 0, edits, prompts), LevelEditOutcome::Unchanged);
  EXPECT_EQ(a.levels.text[kDxHb35], u"0.1");
  EXPECT_EQ(a.levels.text[kToHb35], u"0.0");
}

TEST_F(LevelEditsTest, WrongCharacterStopsAndRestoresThatEdit) {
  Recording& a = LoadBrainDataset();
  Edit(edits, LevelEdit::OxHb) = u"2.5";
  Edit(edits, LevelEdit::DxHb) = u"１";  // full-width digit
  Edit(edits, LevelEdit::ToHb) = u"3";
  // The edits are taken in order and each is stored before the next is read. Stopped therefore
  // does not mean that nothing changed: OxHb already holds 2.5 here. Only the wrong edit gets its
  // stored text back; the later ones keep what was typed.
  EXPECT_EQ(ApplyLevelEdits(loaded, 0, edits, prompts), LevelEditOutcome::Stopped);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"入力は半角数字のみ使用して下さい"});
  EXPECT_EQ(prompts.captions, std::vector<std::string>{"Pallvane"});
  EXPECT_EQ(a.levels.offset[kOxHb35], 2.5f);  // stored before the wrong character
  EXPECT_EQ(Edit(edits, LevelEdit::DxHb), u"0.0");
  EXPECT_EQ(a.levels.offset[kToHb35], 0.0f);  // never read
  EXPECT_EQ(Edit(edits, LevelEdit::ToHb), u"3");
}

TEST_F(LevelEditsTest, BrainEditsOfMissingCurvesAreEmptyAndUnread) {
  Recording& a = AddDataset(loaded, Seconds(4), 0);  // neither StO2 nor superficial curves
  a.levels.text[kStO2] = u"7";
  a.levels.offset[kStO2] = 7.0f;
  ShowLevelTexts(loaded, 0, edits);
  EXPECT_EQ(Edit(edits, LevelEdit::OxHb), u"0.0");
  EXPECT_EQ(Edit(edits, LevelEdit::StO2), u"");
  EXPECT_EQ(Edit(edits, LevelEdit::OxHb4), u"");
  EXPECT_EQ(edits.shownLevelOffset[kStO2], 7.0f);  // recorded also for an emptied edit
  // A letter would bring up the message if these edits were read, so the empty message list proves
  // that they were skipped.
  Edit(edits, LevelEdit::StO2) = u"x";
  Edit(edits, LevelEdit::OxHb4) = u"x";
  EXPECT_EQ(ApplyLevelEdits(loaded, 0, edits, prompts), LevelEditOutcome::Unchanged);
  EXPECT_TRUE(prompts.messages.empty());
}

// One curve of the pair is enough to have both edits read: a number typed for the missing DxHb4 is
// stored as well.
TEST_F(LevelEditsTest, SuperficialRowIsReadWhenTheDatasetHasEitherCurve) {
  Recording& a = LoadBrainDataset();  // OxHb4 only: edit 1032 is empty but read
  EXPECT_EQ(Edit(edits, LevelEdit::OxHb4), u"0.0");
  EXPECT_EQ(Edit(edits, LevelEdit::DxHb4), u"");
  Edit(edits, LevelEdit::DxHb4) = u"4";
  EXPECT_EQ(ApplyLevelEdits(loaded, 0, edits, prompts), LevelEditOutcome::Changed);
  EXPECT_EQ(a.levels.offset[kDxHb4], 4.0f);
}

// The same edit leads to another curve with this instrument: OxHb sets Curve::OxHb and leaves the
// offset of OxHb35 at 0. The superficial edits have no curve at all.
TEST_F(LevelEditsTest, MuscleEditsBindToMuscleCurves) {
  loaded.deviceKind = DeviceKind::Muscle;
  Recording& a = AddDataset(loaded, Seconds(4), 0);
  a.levels.text[CurveIndex(Curve::ToHb)] = u"-3";
  a.levels.offset[CurveIndex(Curve::ToHb)] = -3.0f;
  ShowLevelTexts(loaded, 0, edits);
  EXPECT_EQ(Edit(edits, LevelEdit::ToHb), u"-3");
  EXPECT_EQ(Edit(edits, LevelEdit::StO2), u"0.0");  // shown without the curve, too
  Edit(edits, LevelEdit::OxHb) = u"1";
  Edit(edits, LevelEdit::StO2) = u"2";
  EXPECT_EQ(ApplyLevelEdits(loaded, 0, edits, prompts), LevelEditOutcome::Changed);
  EXPECT_EQ(a.levels.offset[CurveIndex(Curve::OxHb)], 1.0f);
  EXPECT_EQ(a.levels.offset[kStO2], 2.0f);
  EXPECT_EQ(a.levels.offset[kOxHb35], 0.0f);
  EXPECT_FALSE(LevelEditCurve(LevelEdit::OxHb4, DeviceKind::Muscle).has_value());
}

TEST_F(LevelEditsTest, RowVisibilityFollowsInstrumentAndDatasetCounts) {
  AnalysisResult result;
  Recording& a = AddDataset(loaded, Seconds(4), 0);
  RecomputeAnalysis(loaded, result, 0, true, 0);
  UpdateLevelRowVisibility(loaded.deviceKind, result, edits);
  EXPECT_EQ(edits.instrumentWord, u"脳");
  EXPECT_FALSE(edits.stO2Shown);
  EXPECT_FALSE(edits.superficialRowShown);
  a.curvePresent[kDxHb4] = 1;
  a.curvePresent[kStO2] = 1;
  // The rows are decided from the dataset counts in the result, so the new presence flags show
  // only after a recompute; asking for a partial one is enough.
  RecomputeAnalysis(loaded, result, 0, false, 0);
  UpdateLevelRowVisibility(loaded.deviceKind, result, edits);
  EXPECT_TRUE(edits.stO2Shown);
  EXPECT_TRUE(edits.superficialRowShown);
  UpdateLevelRowVisibility(DeviceKind::Muscle, result, edits);
  EXPECT_EQ(edits.instrumentWord, u"筋肉");
  EXPECT_TRUE(edits.stO2Shown);
  EXPECT_FALSE(edits.superficialRowShown);
}

}  // namespace
}  // namespace pallvane
