// The four view choices and the language kept between runs in "Setting.txt" under the per-user
// data folder, and the block statistics choices in keys after them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "analysis/analysis_choices.h"
#include "text/translation.h"

namespace pallvane {

// Combo box selections as stored: -1 is a combo box without a selection. Values are kept as
// read, without a range test; the window turns an index a combo box lacks into no selection.
struct Settings {
  int32_t movingAverageHalfWidth = 0;  // combo box 1015, 0 = "なし"
  int32_t zoomIndex = 1;               // combo box 1018, 1 = "    1倍"
  int32_t analysisMode = 0;            // combo box 1021, 0 = "加算平均"
  int32_t curveMode = 0;               // combo box 1037, 0 = "標準"
  // Written as "key=value" fields after the four above only when they differ from the defaults,
  // so that a file without them stays as it was; the four fields keep their places.
  StatisticsChoices statistics;
  // The window's language: 0 the system's, 1 Japanese, 2 English. Stored only when not 0, as a
  // fifth field before the statistics keys, so that the file of a user who never chose one stays
  // as it was.
  int32_t language = 0;

  bool operator==(const Settings&) const = default;
};

// The window's language: the one chosen in the settings, else the system's.
Language LanguageOf(const Settings& settings);

// The settings folder of this run and whether the settings were already saved in it.
struct SettingsSession {
  std::filesystem::path folder;  // empty: the folders could not be made; no reading or writing
  bool saved = false;
};

// Finds or creates base/TAVIK, base/TAVIK/Pallvane and base/TAVIK/Pallvane/Setting and returns
// the last one; a missing base folder is created first. Empty when any of them cannot be made
// (for example a file in the way) or when `base` is empty.
std::filesystem::path PrepareSettingsFolder(const std::filesystem::path& base);

// The regular file in `folder` named "setting.txt" in any letter case; "Setting.txt" itself wins
// when several match. Empty when there is none.
std::filesystem::path FindSettingsFile(const std::filesystem::path& folder);

// Applies the fields that the bytes of a settings file hold over `settings`.
void ApplySettingsBytes(std::string_view bytes, Settings& settings);

// Applies the fields stored in the settings file of `folder` over `settings`. A missing or
// unreadable file, or an empty folder path, leaves `settings` as it is; a damaged file applies
// whatever fields it yields.
void ReadSettings(const std::filesystem::path& folder, Settings& settings);

// Writes the settings file of `folder` through a temporary file that replaces the old one only
// when complete, so a failure leaves the old file as it was. Returns false on any failure.
bool WriteSettingsFile(const std::filesystem::path& folder, const Settings& settings);

// Writes the settings at most once per run: does nothing once saved or without a folder, and
// marks the session saved only when the file was written. True when this call wrote the file.
bool SaveSettings(SettingsSession& session, const Settings& settings);

// The selection a combo box of `itemCount` entries shows for a stored index: the index itself
// when the combo box has it, otherwise -1 (no selection).
int32_t ComboSelection(int32_t storedIndex, int32_t itemCount);

}  // namespace pallvane
