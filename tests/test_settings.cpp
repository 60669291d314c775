#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "test_support.h"

namespace pallvane {

// Found by the test framework's printer through the type's namespace.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
  return os << "{" << s.movingAverageHalfWidth << ", " << s.zoomIndex << ", " << s.analysisMode
            << ", " << s.curveMode << ", " << s.language << "}";
}

namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::Utf16LeWithBom;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Settings ReadFrom(const fs::path& folder) {
  Settings settings;
  ReadSettings(folder, settings);
  return settings;
}

// A base folder with the settings folder prepared under it.
class SettingsFolder : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path base = dir.Path("data");
  fs::path folder = PrepareSettingsFolder(base);
  fs::path file = folder / "Setting.txt";
};

TEST_F(SettingsFolder, FirstRunCreatesTheThreeFoldersAndKeepsTheDefaults) {
  EXPECT_EQ(folder, base / "TAVIK" / "Pallvane" / "Setting");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(FileNames(folder).empty());
  EXPECT_EQ(ReadFrom(folder), Settings{});

  // A second start finds the folders and keeps what is in them.
  WriteBytes(file, Utf16LeWithBom("5\x03"));
  EXPECT_EQ(PrepareSettingsFolder(base), folder);
  EXPECT_EQ(ReadFrom(folder).movingAverageHalfWidth, 5);
}

TEST(SettingsFolderBlocked, AFileInTheWayDisablesReadingAndWriting) {
  for (const char* blocked : {"TAVIK", "TAVIK/Pallvane", "TAVIK/Pallvane/Setting"}) {
    TempDir dir;
    const fs::path base = dir.Path("");
    fs::create_directories((base / blocked).parent_path());
    WriteBytes(base / blocked, "not a folder");

    SettingsSession session{PrepareSettingsFolder(base)};
    EXPECT_TRUE(session.folder.empty()) << blocked;
    Settings settings{3, 4, 1, 1, {}};
    ReadSettings(session.folder, settings);
    EXPECT_EQ(settings, (Settings{3, 4, 1, 1, {}}));
    EXPECT_FALSE(SaveSettings(session, settings));
    EXPECT_FALSE(session.saved);
    EXPECT_EQ(ReadBytes(base / blocked), "not a folder");
  }
}

TEST(SettingsFolderBlocked, AnEmptyBaseIsNotTheWorkingFolder) {
  EXPECT_TRUE(PrepareSettingsFolder({}).empty());
}

TEST_F(SettingsFolder, WritesTheExactBytes) {
  struct Case {
    Settings settings;
    std::string bytes;
  };
  const Case cases[] = {
      {{},
       std::string("\xFF\xFE"
                   "0\0\x03\0"
                   "1\0\x03\0"
                   "0\0\x03\0"
                   "0\0\x03\0",
                   18)},
      {{12, 12, 1, 1, {}},
       Utf16LeWithBom("12\x03"
                      "12\x03"
                      "1\x03"
                      "1\x03")},
      {{-1, -1, 0, -1, {}},
       Utf16LeWithBom("-1\x03-1\x03"
                      "0\x03-1\x03")},
      // A chosen language is the fifth field; the system's language writes none.
      {{12, 12, 1, 1, {}, 2},
       Utf16LeWithBom("12\x03"
                      "12\x03"
                      "1\x03"
                      "1\x03"
                      "2\x03")},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteSettingsFile(folder, c.settings));
    EXPECT_EQ(ReadBytes(file), c.bytes) << c.settings;
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{"Setting.txt"});
  }
}

// The block statistics keys follow the four fields only when they differ from the defaults, and
// a reader of the four fields alone (the first 16 characters) still finds them in place.
TEST_F(SettingsFolder, StatisticsKeysFollowTheFourFields) {
  Settings settings{30, 12, 1, 1, {}};
  settings.statistics.band = SpreadBand::StandardError;
  settings.statistics.baseline = {true, -7.5, 0.0};
  settings.statistics.bandPass = {false, 0.02, 0.25, 4};
  ASSERT_TRUE(WriteSettingsFile(folder, settings));
  EXPECT_EQ(ReadBytes(file), Utf16LeWithBom("30\x03"
                                            "12\x03"
                                            "1\x03"
                                            "1\x03"
                                            "band=2\x03"
                                            "baseline=1\x03"
                                            "baselineFrom=-7.5\x03"
                                            "baselineTo=0\x03"
                                            "bandPass=0\x03"
                                            "bandPassLow=0.02\x03"
                                            "bandPassHigh=0.25\x03"
                                            "bandPassOrder=4\x03"));
  EXPECT_EQ(ReadFrom(folder), settings);
  // Unknown keys, unreadable values and a band out of range change nothing.
  WriteBytes(file, Utf16LeWithBom("1\x03"
                                  "1\x03"
                                  "0\x03"
                                  "0\x03"
                                  "band=7\x03"
                                  "colour=1\x03"
                                  "bandPassLow=x\x03"
                                  "bandPass=1\x03"
                                  "bandPassOrder=2.5\x03"));
  Settings expected{1, 1, 0, 0, {}};
  expected.statistics.bandPass.on = true;
  EXPECT_EQ(ReadFrom(folder), expected);
}

// The choice to correct StO2 too is a key of its own after the others, written only when chosen,
// so a file without it stays as it was (the test above).
TEST_F(SettingsFolder, TheStO2CorrectionKeyFollowsTheOthersOnlyWhenChosen) {
  Settings settings{30, 12, 1, 1, {}};
  settings.statistics.baseline = {true, -10.0, 0.0, true};
  ASSERT_TRUE(WriteSettingsFile(folder, settings));
  const std::string bytes = ReadBytes(file);
  const std::string tail = Utf16LeWithBom(
                               "bandPassOrder=3\x03"
                               "baselineStO2=1\x03")
                               .substr(2);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  EXPECT_EQ(ReadFrom(folder), settings);
  // Read anywhere among the keys; 0 leaves it off.
  WriteBytes(file, Utf16LeWithBom("1\x03"
                                  "1\x03"
                                  "0\x03"
                                  "0\x03"
                                  "baselineStO2=1\x03"
                                  "baseline=1\x03"));
  Settings expected{1, 1, 0, 0, {}};
  expected.statistics.baseline.on = true;
  expected.statistics.baseline.stO2 = true;
  EXPECT_EQ(ReadFrom(folder), expected);
  WriteBytes(file, Utf16LeWithBom("1\x03"
                                  "1\x03"
                                  "0\x03"
                                  "0\x03"
                                  "baselineStO2=0\x03"));
  EXPECT_EQ(ReadFrom(folder), (Settings{1, 1, 0, 0, {}}));
}

TEST_F(SettingsFolder, RoundTrip) {
  // Every selection a combo box can have, -1 to 30, fits the 16 characters that are read.
  const Settings cases[] = {{},
                            {12, 12, 1, 1, {}},
                            {30, 0, 1, 0, {}},
                            {-1, -1, -1, -1, {}},
                            {30, 12, -1, 1, {}},
                            {30, 12, -1, -1, {}, 2},
                            {0, 1, 0, 0, {}, 1}};
  for (const auto& settings : cases) {
    ASSERT_TRUE(WriteSettingsFile(folder, settings));
    EXPECT_EQ(ReadFrom(folder), settings);
  }
}

TEST_F(SettingsFolder, DamagedFilesApplyWhatTheyYield) {
  struct Case {
    const char* what;
    std::string bytes;
    Settings expected;
  };
  const Case cases[] = {
      {"only the first field", Utf16LeWithBom("5\x03"), {5, 1, 0, 0, {}}},
      {"an empty field keeps its value",
       Utf16LeWithBom("3\x03\x03"
                      "1\x03"),
       {3, 1, 1, 0, {}}},
      {"an index beyond the items is kept", Utf16LeWithBom("99\x03"), {99, 1, 0, 0, {}}},
      {"text without a number reads 0", Utf16LeWithBom("\x03x\x03"), {0, 0, 0, 0, {}}},
      {"leading-number rule",
       Utf16LeWithBom(" -2\x03+4abc\x03"
                      "1.9\x03"),
       {-2, 4, 1, 0, {}}},
      {"no separator changes nothing", Utf16LeWithBom("7"), {}},
      {"text after the last separator",
       Utf16LeWithBom("4\x03"
                      "5\x03"
                      "1"),
       {4, 5, 0, 0, {}}},
      {"a fifth field is the language, a sixth is ignored",
       Utf16LeWithBom("1\x03"
                      "2\x03"
                      "1\x03"
                      "1\x03"
                      "2\x03"
                      "7\x03"),
       {1, 2, 1, 1, {}, 2}},
      {"a separator as 16th character counts",
       Utf16LeWithBom("1\x03"
                      "2\x03"
                      "1\x03"
                      "000000001\x03"),
       {1, 2, 1, 1, {}}},
      {"a separator as 17th character is lost",
       Utf16LeWithBom("1\x03"
                      "2\x03"
                      "1\x03"
                      "0000000001\x03"),
       {1, 2, 1, 0, {}}},
      {"without a byte order mark", std::string("6\0\x03\0", 4), {6, 1, 0, 0, {}}},
      {"an odd last byte is dropped", Utf16LeWithBom("6\x03") + "\x03", {6, 1, 0, 0, {}}},
      {"UTF-8 text has no separator",
       "\xEF\xBB\xBF"
       "6\x03",
       {}},
      {"empty file", "", {}},
      {"only the byte order mark", "\xFF\xFE", {}},
  };
  for (const auto& c : cases) {
    WriteBytes(file, c.bytes);
    EXPECT_EQ(ReadFrom(folder), c.expected) << c.what;
  }
}

TEST_F(SettingsFolder, FileNameMatchesInAnyCase) {
  WriteBytes(folder / "SETTING.TXT", Utf16LeWithBom("8\x03"));
  WriteBytes(folder / "setting.txt.bak", Utf16LeWithBom("9\x03"));
  EXPECT_EQ(FindSettingsFile(folder), folder / "SETTING.TXT");
  EXPECT_EQ(ReadFrom(folder).movingAverageHalfWidth, 8);

  // Saving replaces the file found, so the folder never holds two settings files.
  ASSERT_TRUE(WriteSettingsFile(folder, Settings{2, 3, 1, 0, {}}));
  EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"SETTING.TXT", "setting.txt.bak"}));
  EXPECT_EQ(ReadFrom(folder), (Settings{2, 3, 1, 0, {}}));

  // With two matches the name the program writes wins.
  WriteBytes(file, Utf16LeWithBom("4\x03"));
  EXPECT_EQ(ReadFrom(folder).movingAverageHalfWidth, 4);
}

TEST_F(SettingsFolder, AFolderNamedLikeTheFileIsNotRead) {
  fs::create_directory(folder / "setting.txt");
  EXPECT_TRUE(FindSettingsFile(folder).empty());
  EXPECT_EQ(ReadFrom(folder), Settings{});
}

// A write that fails part-way keeps the old file and leaves no temporary file. A file-size limit
// stands in for a full disk; unlike folder permissions it binds root too.
TEST_F(SettingsFolder, AFailedWriteKeepsTheOldFile) {
  const std::string old = Utf16LeWithBom(
      "5\x03"
      "2\x03"
      "1\x03"
      "1\x03");
  WriteBytes(file, old);

  SettingsSession session{folder};
  EXPECT_FALSE(testing::UnderFileSizeLimit(4, [&] { return SaveSettings(session, Settings{}); }));
  EXPECT_FALSE(session.saved);
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{"Setting.txt"});

  // Nothing was marked, so a later quit tries again.
  EXPECT_TRUE(SaveSettings(session, Settings{}));
  EXPECT_TRUE(session.saved);
  EXPECT_EQ(ReadFrom(folder), Settings{});
  EXPECT_EQ(FileNames(folder), std::vector<std::string>{"Setting.txt"});
}

// The temporary file is never opened through a name planted in the folder: a symlink at the
// temporary name the writer once used made it overwrite the symlink's target.
TEST_F(SettingsFolder, ASymlinkAtATemporaryNameIsNotFollowed) {
  const fs::path victim = dir.Path("victim.txt");
  WriteBytes(victim, "keep");
  fs::create_symlink(victim, folder / "Setting.txt.tmp");
  EXPECT_TRUE(WriteSettingsFile(folder, Settings{7, 1, 0, 0, {}}));
  EXPECT_EQ(ReadBytes(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(ReadFrom(folder), (Settings{7, 1, 0, 0, {}}));
}

TEST_F(SettingsFolder, AFolderRemovedDuringTheRunIsNotRecreated) {
  fs::remove_all(base);
  EXPECT_FALSE(WriteSettingsFile(folder, Settings{}));
  EXPECT_FALSE(fs::exists(base));
}

TEST_F(SettingsFolder, SavedAtMostOncePerRun) {
  SettingsSession session{folder};
  EXPECT_TRUE(SaveSettings(session, Settings{12, 12, 1, 1, {}}));
  EXPECT_TRUE(session.saved);
  // Closing, cancelling the question and quitting later keeps the first save.
  EXPECT_FALSE(SaveSettings(session, Settings{3, 1, 0, 0, {}}));
  EXPECT_EQ(ReadFrom(folder), (Settings{12, 12, 1, 1, {}}));

  // The next run starts with the saved selections.
  EXPECT_EQ(ReadFrom(PrepareSettingsFolder(base)), (Settings{12, 12, 1, 1, {}}));
}

TEST(SettingsLanguage, AChosenLanguageOverridesTheSystems) {
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(LanguageOf(Settings{}), Language::English);
  EXPECT_EQ(LanguageOf(Settings{0, 1, 0, 0, {}, 1}), Language::Japanese);
  EXPECT_EQ(LanguageOf(Settings{0, 1, 0, 0, {}, 7}), Language::English);  // unknown: the system's
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LanguageOf(Settings{}), Language::Japanese);
  EXPECT_EQ(LanguageOf(Settings{0, 1, 0, 0, {}, 2}), Language::English);
  ::unsetenv("LC_ALL");
}

TEST(ComboSelection, AnIndexTheComboBoxLacksMeansNoSelection) {
  EXPECT_EQ(ComboSelection(99, 31), -1);
  EXPECT_EQ(ComboSelection(30, 31), 30);
  EXPECT_EQ(ComboSelection(0, 31), 0);
  EXPECT_EQ(ComboSelection(13, 13), -1);
  EXPECT_EQ(ComboSelection(12, 13), 12);
  EXPECT_EQ(ComboSelection(-1, 2), -1);
  EXPECT_EQ(ComboSelection(-5, 2), -1);
}

}  // namespace
}  // namespace pallvane
