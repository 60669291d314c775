/*
 * Moves level offsets between the edit texts and a recording. LevelEditCurve ties an edit to its
 * curve, ShowLevelTexts copies the stored texts out and notes the offsets behind them, and
 * ApplyLevelEdits compares what it parses with those noted offsets to find what the user changed.
 * ShowLevelTexts therefore has to run for a recording before ApplyLevelEdits does, or the
 * comparison is made against another recording's values. Nothing here rebuilds the comparison
 * series after a change.
 */
#include "analysis/levels.h"

#include <algorithm>

#include "analysis/messages.h"
#include "text/numbers.h"
#include "text/utf.h"

namespace pallvane {

namespace {

// Indexed by the value of LevelEdit, so the entries must keep the order of its enumerators.
constexpr std::array<Curve, kLevelEditCount> kBrainBinding{
    Curve::OxHb35, Curve::DxHb35, Curve::ToHb35, Curve::StO2, Curve::OxHb4, Curve::DxHb4};
constexpr std::array<Curve, 4> kMuscleBinding{Curve::OxHb, Curve::DxHb, Curve::ToHb, Curve::StO2};

constexpr std::array kAllEdits{LevelEdit::OxHb, LevelEdit::DxHb,  LevelEdit::ToHb,
                               LevelEdit::StO2, LevelEdit::OxHb4, LevelEdit::DxHb4};

bool Has(const Recording& dataset, Curve curve) {
  return dataset.curvePresent[CurveIndex(curve)] != 0;
}

bool IsFirstRowHb(LevelEdit edit) {
  return edit == LevelEdit::OxHb || edit == LevelEdit::DxHb || edit == LevelEdit::ToHb;
}

// Brain datasets without StO2 or a superficial curve show an empty edit for it.
bool ShowsText(const Recording& dataset, DeviceKind kind, LevelEdit edit, Curve curve) {
  return kind == DeviceKind::Muscle || IsFirstRowHb(edit) || Has(dataset, curve);
}

// Brain edits of curves the dataset lacks are not read; the superficial row is read as a whole.
bool IsRead(const Recording& dataset, DeviceKind kind, LevelEdit edit) {
  if (kind == DeviceKind::Muscle || IsFirstRowHb(edit)) return true;
  if (edit == LevelEdit::StO2) return Has(dataset, Curve::StO2);
  // One superficial curve is enough for both edits to be read, even though ShowsText blanks the
  // edit of the missing one.
  return Has(dataset, Curve::OxHb4) || Has(dataset, Curve::DxHb4);
}

bool IsLevelCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Stores a changed value; zero (also typed as "-0" or "0.00") is kept as +0.0 with "0.0".
void StoreLevel(Recording& dataset, Curve curve, float value, std::u16string_view typed,
                LevelEdits& edits) {
  const int k = CurveIndex(curve);
  const bool zero = value == 0.0f;
  dataset.levels.offset[k] = zero ? 0.0f : value;
  dataset.levels.text[k] =
      zero ? std::u16string(u"0.0") : std::u16string(CutUnits(typed, kMaxLevelTextUnits));
  // Noting the new offset as shown makes a second ApplyLevelEdits with the same text find nothing
  // to change.
  edits.shownLevelOffset[k] = dataset.levels.offset[k];
}

}  // namespace

std::optional<Curve> LevelEditCurve(LevelEdit edit, DeviceKind kind) {
  const auto index = static_cast<size_t>(edit);
  if (kind == DeviceKind::Brain) return kBrainBinding[index];
  // The muscle table has four entries, so OxHb4 and DxHb4 (indexes 4 and 5) fall through to no
  // curve.
  if (index < kMuscleBinding.size()) return kMuscleBinding[index];
  return std::nullopt;
}

void ShowLevelTexts(const LoadedSet& loaded, int32_t d, LevelEdits& edits) {
  if (d < 0 || d >= loaded.count()) return;
  const Recording& dataset = loaded[d];
  for (const LevelEdit edit : kAllEdits) {
    const std::optional<Curve> curve = LevelEditCurve(edit, loaded.deviceKind);
    if (!curve) continue;
    const int k = CurveIndex(*curve);
    const bool shows = ShowsText(dataset, loaded.deviceKind, edit, *curve);
    edits.text[static_cast<size_t>(edit)] = shows ? dataset.levels.text[k] : std::u16string();
    edits.shownLevelOffset[k] = dataset.levels.offset[k];
  }
}

LevelEditOutcome ApplyLevelEdits(LoadedSet& loaded, int32_t selected, LevelEdits& edits,
                                 Prompts& prompts) {
  if (selected < 0 || selected >= loaded.count()) return LevelEditOutcome::Unchanged;
  Recording& dataset = loaded[selected];
  LevelEditOutcome outcome = LevelEditOutcome::Unchanged;
  for (const LevelEdit edit : kAllEdits) {
    const std::optional<Curve> curve = LevelEditCurve(edit, loaded.deviceKind);
    if (!curve || !IsRead(dataset, loaded.deviceKind, edit)) continue;
    std::u16string& text = edits.text[static_cast<size_t>(edit)];
    // Only the characters are checked, not their order: "1-2" passes and ParseLeadingFloat decides
    // its value, while "1e3", a space or a full-width digit stops the reading.
    if (!std::all_of(text.begin(), text.end(), IsLevelCharacter)) {
      prompts.ShowMessage(Tr(msg::kLevelNotHalfWidthDigits), msg::kProgramCaption,
                          MessageButtons::Ok);
      text = dataset.levels.text[CurveIndex(*curve)];
      // Stopped takes the place of an earlier Changed: if OxHb was stored and DxHb then fails, the
      // caller gets Stopped although the recording has changed.
      return LevelEditOutcome::Stopped;
    }
    const float value = ParseLeadingFloat(text);
    // Values are compared, not texts, so "1.50" typed over a shown offset of 1.5 leaves the stored
    // text as it was.
    if (value == edits.shownLevelOffset[CurveIndex(*curve)]) continue;
    StoreLevel(dataset, *curve, value, text, edits);
    outcome = LevelEditOutcome::Changed;
  }
  return outcome;
}

// The muscle rows are fixed and do not consult result; the brain rows follow what result holds, so
// it must be recomputed before this call.
void UpdateLevelRowVisibility(DeviceKind kind, const AnalysisResult& result, LevelEdits& edits) {
  if (kind == DeviceKind::Muscle) {
    edits.instrumentWord = Tr(PALLVANE_TR("Window", "筋肉"));
    edits.stO2Shown = true;
    edits.superficialRowShown = false;
    return;
  }
  edits.instrumentWord = Tr(PALLVANE_TR("Window", "脳"));
  edits.stO2Shown = HasStO2(result);
  edits.superficialRowShown = HasSuperficial(result);
}

}  // namespace pallvane
