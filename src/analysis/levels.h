// The level-adjustment edits below the graph: per-dataset, per-curve offsets of the comparison
// series, typed by the user for the selected dataset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/analysis_result.h"
#include "import/recording.h"
#include "platform/prompts.h"

namespace pallvane {

// The six level edits, in the order they are read: row 1 holds the first four, row 2 (the
// superficial channel) the last two.
enum class LevelEdit : int { OxHb, DxHb, ToHb, StO2, OxHb4, DxHb4 };
inline constexpr int kLevelEditCount = 6;
inline constexpr size_t kMaxLevelTextUnits = 15;

// What the window shows of the level rows.
struct LevelEdits {
  std::array<std::u16string, kLevelEditCount> text;  // indexed by LevelEdit
  // The offsets of the dataset whose texts are shown; tells whether the user changed an edit.
  std::array<float, kCurveCount> shownLevelOffset{};
  std::u16string instrumentWord;     // static 1023
  bool stO2Shown = false;            // label 1033 and edit 1030
  bool superficialRowShown = false;  // labels 1034..1036 and edits 1031, 1032
};

enum class LevelEditOutcome { Unchanged, Changed, Stopped };

// The curve an edit is bound to for an instrument; none for the superficial row of the muscle
// instrument.
std::optional<Curve> LevelEditCurve(LevelEdit edit, DeviceKind kind);

// Fills the edits from dataset d's level texts and records its offsets as shown.
void ShowLevelTexts(const LoadedSet& loaded, int32_t d, LevelEdits& edits);

// Reads, checks and stores the edits of the selected recording. A character other than an ASCII
// digit, '+', '-' or '.' shows a message, puts the stored text back into that edit and stops
// (offsets stored before stay stored).
LevelEditOutcome ApplyLevelEdits(LoadedSet& loaded, int32_t selected, LevelEdits& edits,
                                 Prompts& prompts);

// The instrument word and which level rows are shown, from the last recompute's dataset counts.
void UpdateLevelRowVisibility(DeviceKind kind, const AnalysisResult& result, LevelEdits& edits);

}  // namespace pallvane
