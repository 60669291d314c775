#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "make_fixture/fixture_writer.h"
#include "pallvane_version.h"
#include "test_support.h"

namespace pallvane {
namespace {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `command` with its standard error kept in a file of `dir`.
RunResult RunCommand(const testing::TempDir& dir, const std::string& command) {
  const std::string errPath = dir.Path("stderr.txt");
  RunResult result;
  FILE* pipe = popen((command + " 2>" + errPath).c_str(), "r");
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, got);
  result.status = WEXITSTATUS(pclose(pipe));
  std::stringstream err;
  err << std::ifstream(errPath).rdbuf();
  result.err = err.str();
  return result;
}

RunResult RunExport(const testing::TempDir& dir, const std::string& args) {
  return RunCommand(dir, std::string(PALLVANE_EXPORT_BIN) + " " + args);
}

std::string Brain(const std::string& subject) {
  return testing::Utf8WithBom("氏名,年齢,性別,ID,メモ,2026,05/12,10:30\n" + subject +
                              "\na,b,c,d,e,f,g,h,i,j,k,Vq27\n1,200,\n"
                              "START/END,時間,No,oxhb-35[mM],dxhb-35[mM]\n"
                              ",0:0:0,1,0.1,0.2\nSTART2,0:0:1,2,0.3,-0.1\nRESET,0:0:1,3,1e-3,0.5");
}

TEST(ExportDump, PrintsTheStoreAsJson) {
  testing::TempDir dir;
  const std::string path = dir.Write("one.csv", Brain("S \"q\""));
  const RunResult r = RunExport(dir, "dump --samples " + path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string expected =
      "[\n{\"listLine\":\"[1]  one.csv                   タスク開始時間 00:00:01\","
      "\"displayName\":\"one.csv\",\"sourcePath\":\"" +
      path +
      "\",\"deviceKind\":\"Brain\","
      "\"sampleCount\":3,\"intervalMs\":200,\"taskStartIndex\":1,\"taskStartTime\":1,"
      "\"taskEndIndex\":0,\"taskEndTime\":0,\"resetIndex\":[2],"
      "\"numberedMarkIndex\":[[],[1],[],[],[],[],[],[],[]],"
      "\"curvePresent\":[1,1,1,0,0,0,0,0,0],\"subjectName\":\"S \\\"q\\\"\","
      "\"startDateTime\":\"202605/1210:30\",\"time\":[0,1,1],"
      "\"curve\":[[0.100000001,0.300000012,0.00100000005],[0.200000003,-0.100000001,0.5],"
      "[0.300000012,0.200000018,0.500999987],"  // sums rounded to float
      "[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0]]}\n]\n";
  EXPECT_EQ(r.out, expected);
}

TEST(ExportDump, MessagesGoToStandardErrorAndSetTheStatus) {
  testing::TempDir dir;
  const std::string unknown = dir.Write("u.csv", "x,y\n");
  const RunResult r = RunExport(dir, "dump " + unknown);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "[\n]\n");
  EXPECT_EQ(r.err, "MSG: 読み込みできません。データフォーマットが不明です。\\nファイル名 " +
                       unknown + "\nMSG: 読み込みできません。データフォーマットが不明です。\n");
  EXPECT_EQ(RunExport(dir, "dump").status, 2);
  EXPECT_EQ(RunExport(dir, "dump --bogus " + unknown).status, 2);
  EXPECT_EQ(RunExport(dir, "frobnicate").status, 2);
}

// A dump that cannot be written whole (a full disk, a closed output, a file-size limit) fails with
// a message instead of passing for a whole one.
TEST(ExportDump, AnOutputThatCannotTakeTheDumpFails) {
  testing::TempDir dir;
  const std::string path = dir.Write("one.csv", Brain("S"));
  struct Case {
    const char* name;
    std::string prefix, redirect;
  };
  const Case cases[] = {{"full disk", "", " >/dev/full"},
                        {"closed output", "", " >&-"},
                        {"file-size limit", "prlimit --fsize=100 ", " >" + dir.Path("cut.json")}};
  // The signal is set back to its default for the program, as a shell would start it.
  const auto previous = std::signal(SIGXFSZ, SIG_DFL);
  for (const Case& c : cases) {
    const RunResult r =
        RunCommand(dir, c.prefix + PALLVANE_EXPORT_BIN + " dump --samples " + path + c.redirect);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_TRUE(r.err.starts_with("pallvane-export: writing the standard output failed: "))
        << c.name << ": " << r.err;
  }
  std::signal(SIGXFSZ, previous);
}

TEST(ExportDump, MessagesAreJapaneseUnlessEnglishIsAskedFor) {
  testing::TempDir dir;
  const std::string good = dir.Write("one.csv", Brain("S"));
  const std::string bad = dir.Write("bad.csv", "x,y\n");
  const std::string files = " " + good + " " + bad + " " + good;
  // Several refusals in one batch: one MSG line each, and no summary line.
  const std::string japanese =
      "MSG: 読み込みできません。データフォーマットが不明です。\\nファイル名 " + bad +
      "\nMSG: 読み込みできません。データフォーマットが不明です。\n"
      "MSG: このファイルは既に読み込みました。one.csv\n";
  EXPECT_EQ(RunExport(dir, "dump" + files).err, japanese);
  EXPECT_EQ(RunExport(dir, "dump --lang ja" + files).err, japanese);
  const RunResult english = RunExport(dir, "dump --lang en" + files);
  EXPECT_EQ(english.err, "MSG: Cannot load the file. The data format is unknown.\\nFile name " +
                             bad +
                             "\nMSG: Cannot load the file. The data format is unknown.\n"
                             "MSG: This file is already loaded. one.csv\n");
  EXPECT_NE(english.out.find("\"listLine\":\"[1]  one.csv                   Task start 00:00:01\""),
            std::string::npos);
  EXPECT_EQ(RunExport(dir, "dump --lang fr" + files).status, 2);
}

class ExportVerb : public ::testing::Test {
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
    files = dir.Path("a.csv") + " " + dir.Path("b.csv");
  }

  testing::TempDir dir;
  std::string files;
};

TEST_F(ExportVerb, EditsGoThroughTheWindowHandlers) {
  const RunResult r = RunExport(dir,
                                "export --mode comparison --smooth 40 --task-start 1=0:0:6 "
                                "--level 2:OxHb35=0.5 --level 2:OxHb=9 -o " +
                                    dir.Path("out") + " " + files);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "MSG: タスク開始時間を変更しますか？\n");
  const std::string text = testing::ReadWholeFile(dir.Path("out.csv"));
  EXPECT_NE(text.find("\r\n1,a.csv,00:00:06,,0.00000,"), std::string::npos);
  EXPECT_NE(text.find("\r\n2,b.csv,00:00:02,,0.50000,0.00000,"), std::string::npos);
  // --smooth outside 0..30 selects nothing: no question, no smoothing.
  EXPECT_NE(text.find("移動平均(半値幅),なし,データ,標準"), std::string::npos);
}

TEST_F(ExportVerb, ExistingFilesAreNeverOverwritten) {
  const std::string out = dir.Write("taken.csv", "keep");
  const RunResult r =
      RunExport(dir, "export --smooth 2 --export-smoothed no -o " + out + " " + files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "MSG: 移動平均を出力データに反映しますか？\nMSG: " + out +
                       " は存在します。ファイル名を変更して下さい。\n");
  EXPECT_EQ(testing::ReadWholeFile(out), "keep");
  // A symlink that points nowhere takes the name as well: the same message, nothing created.
  const std::string dangling = dir.Path("dangling.csv");
  std::filesystem::create_symlink(dir.Path("nowhere.csv"), dangling);
  const RunResult link = RunExport(dir, "export -o " + dangling + " " + files);
  EXPECT_EQ(link.status, 1);
  EXPECT_EQ(link.err, "MSG: " + dangling + " は存在します。ファイル名を変更して下さい。\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("nowhere.csv")));
}

TEST_F(ExportVerb, UsageErrors) {
  for (const std::string& args : std::vector<std::string>{
           "export " + files, "export --mode median -o x.csv " + files, "export -o",
           "dump --level 1 " + files, "dump --level 1:StO2 " + files,
           "dump --task-start 1=0:0:1:2 " + files, "dump --task-start 1=0:0 " + files}) {
    EXPECT_EQ(RunExport(dir, args).status, 2) << args;
  }
  // Curve names are spelt exactly; a misspelt one is named in the message.
  for (const char* level : {"1:sto2=1.5", "1:OxHb35 =1", "1:=1", "1:OxHb35:x=1"}) {
    const RunResult r = RunExport(
        dir, std::string("export --level '") + level + "' -o " + dir.Path("x.csv") + " " + files);
    EXPECT_EQ(r.status, 2) << level;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              std::string("pallvane-export: bad option --level ") + level);
  }
  const RunResult help = RunExport(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--task-start K=H:M:S"), std::string::npos);
}

// An edit for an entry the list does not hold stops the tool before anything is written: the
// result would pass for one with the edit.
TEST_F(ExportVerb, AnEditForAnEntryNotInTheListIsAnError) {
  struct Case {
    const char* edit;
    std::string message;
  };
  const Case cases[] = {
      {"--task-start 3=0:0:1",
       "pallvane-export: --task-start for list entry 3: the list holds 2\n"},
      {"--level 0:OxHb35=1", "pallvane-export: --level for list entry 0: the list holds 2\n"}};
  for (const Case& c : cases) {
    const RunResult r = RunExport(
        dir, std::string("export ") + c.edit + " -o " + dir.Path("out.csv") + " " + files);
    EXPECT_EQ(r.status, 1) << c.edit;
    EXPECT_EQ(r.err, c.message) << c.edit;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.csv"))) << c.edit;
  }
}

TEST_F(ExportVerb, EveryCurveNameIsAccepted) {
  std::string levels;
  for (const char* curve :
       {"OxHb35", "DxHb35", "ToHb35", "OxHb4", "DxHb4", "OxHb", "DxHb", "ToHb", "StO2"}) {
    levels += std::string(" --level 1:") + curve + "=0";
  }
  const RunResult r = RunExport(dir, "dump" + levels + " " + files);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A file the load cannot open is dropped in silence; the batch tool names it so that a typo, or a
// second value given to an option, does not pass unnoticed.
TEST_F(ExportVerb, FilesThatCannotBeOpenedAreNamed) {
  const std::string missing = dir.Path("missing.csv");
  const RunResult r = RunExport(dir, "export --task-start 1=0:0:6 2=0:0:2 -o " + dir.Path("out") +
                                         " " + missing + " " + files);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "pallvane-export: cannot open 2=0:0:2\npallvane-export: cannot open " + missing +
                       "\nMSG: タスク開始時間を変更しますか？\n");
  EXPECT_NE(testing::ReadWholeFile(dir.Path("out.csv")).find("\r\n2,b.csv,"), std::string::npos);
}

// A FIFO given as a file blocked the check that names unopenable files; it is not regular, so
// the load names it with the access message and the other files are exported.
TEST_F(ExportVerb, AFifoIsNamedAndSkipped) {
  const std::string fifo = dir.Path("pipe.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const RunResult r =
      RunCommand(dir, "timeout 20 " + std::string(PALLVANE_EXPORT_BIN) + " export -o " +
                          dir.Path("out") + " " + fifo + " " + files);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "MSG: ファイルにアクセスできません。\\n別のアプリケーションで開いている、もしくは"
            "ファイルが壊れている可能性があります。\\nファイル名 " +
                fifo + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir.Path("out.csv")));
}

// A write beyond the file-size limit raised SIGXFSZ, which killed the program mid-export and left
// its temporary file; it is an ordinary write error now, with the file-system-full message.
TEST_F(ExportVerb, AWriteBeyondTheFileSizeLimitIsAWriteError) {
  const std::string out = dir.Path("out.csv");
  // The signal is set back to its default for the program, as a shell would start it.
  const auto previous = std::signal(SIGXFSZ, SIG_DFL);
  const RunResult r = RunCommand(dir, "prlimit --fsize=1000 " + std::string(PALLVANE_EXPORT_BIN) +
                                          " export -o " + out + " " + files);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "MSG: ファイルの書き込みに失敗しました。" + out + "\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.csv", "b.csv", "stderr.txt"}));
}

// Each case is one run with --strict; `failed` is the file that does not load, if any.
TEST_F(ExportVerb, StrictStopsWhenAnyFileDoesNotLoad) {
  const std::string unknown = dir.Write("unknown.csv", "x,y\n");
  fixture::FixtureOptions slower;
  slower.rows = 30;
  slower.intervalMs = 500;
  slower.startMonthDay = "05/14";  // ordered after a.csv and b.csv, which set the interval
  ASSERT_TRUE(fixture::WriteFixture(dir.Path("slower.csv"), slower));
  std::string thirtyOne;
  for (int i = 1; i <= 31; ++i) {
    const std::string path = dir.Path("copy" + std::to_string(i) + ".csv");
    ASSERT_TRUE(std::filesystem::copy_file(dir.Path("a.csv"), path));
    thirtyOne += " " + path;
  }
  struct Case {
    std::string name, files, failed;
  };
  const Case cases[] = {
      {"every file loads", files, ""},
      {"a file named twice loaded the first time", files + " " + dir.Path("a.csv"), ""},
      {"unknown format", files + " " + unknown, unknown},
      {"missing file", dir.Path("missing.csv") + " " + files, dir.Path("missing.csv")},
      {"other interval than the files before", files + " " + dir.Path("slower.csv"),
       dir.Path("slower.csv")},
      {"beyond the 30 recordings", thirtyOne, dir.Path("copy31.csv")},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.Path("strict" + std::to_string(++run) + ".csv");
    const RunResult r = RunExport(dir, "export --strict -o " + out + " " + c.files);
    EXPECT_EQ(r.status, c.failed.empty() ? 0 : 1);
    EXPECT_EQ(std::filesystem::exists(out), c.failed.empty());
    const std::string named = "pallvane-export: not loaded: " + c.failed + "\n";
    EXPECT_EQ(r.err.find(named) != std::string::npos, !c.failed.empty()) << r.err;
  }
  // Without --strict a batch that loads in part is exported; dump --strict dumps nothing.
  EXPECT_EQ(
      RunExport(dir, "export -o " + dir.Path("part.csv") + " " + files + " " + unknown).status, 0);
  const RunResult dump = RunExport(dir, "dump --strict " + files + " " + unknown);
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(dump.out, "");
}

// --version and --help print and exit; with no display to open, pallvane would abort if it
// started its window.
TEST(ProgramInfo, VersionAndHelpPrintWithoutAWindow) {
  testing::TempDir dir;
#ifdef PALLVANE_BIN  // the sanitizer build has no window program
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
  const RunResult version = RunCommand(dir, noDisplay + PALLVANE_BIN + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pallvane " PALLVANE_VERSION "\n");
  const RunResult help = RunCommand(dir, noDisplay + PALLVANE_BIN + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: pallvane [FILE...]\n")) << help.out;
#endif
  const RunResult exportVersion = RunExport(dir, "--version");
  EXPECT_EQ(exportVersion.status, 0);
  EXPECT_EQ(exportVersion.out, "pallvane-export " PALLVANE_VERSION "\n");
}

}  // namespace
}  // namespace pallvane
