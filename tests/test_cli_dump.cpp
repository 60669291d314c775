/*
 * Runs the export program as a child process and checks what its caller sees: the text on both
 * output streams and the exit status. Brain builds a small CSV, the temporary folder holds it, and
 * RunExport passes its path on the command line. One test pins the whole JSON text, the other the
 * messages and the nonzero status values.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "test_support.h"

namespace pallvane {
namespace {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// popen captures standard output alone, so the shell sends standard error to a file in dir. The
// pipe is drained first, then pclose waits for the child; only after that is the error file sure
// to be complete.
RunResult RunExport(const testing::TempDir& dir, const std::string& args) {
  const std::string errPath = dir.Path("stderr.txt");
  const std::string command = std::string(PALLVANE_EXPORT_BIN) + " " + args + " 2>" + errPath;
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.out.append(buffer, got);
  result.status = WEXITSTATUS(pclose(pipe));
  std::stringstream err;
  err << std::ifstream(errPath).rdbuf();
  result.err = err.str();
  return result;
}

// Holds three samples, at 0, 1 and 1 seconds. START2 on the second yields both taskStartIndex 1
// and an entry in numberedMarkIndex; RESET on the third yields resetIndex 2.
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
  // The "\\n" of the first message is printed as a backslash and an n, so each message fills one
  // line.
  EXPECT_EQ(r.err, "MSG: 読み込みできません。データフォーマットが不明です。\\nファイル名 " +
                       unknown + "\nMSG: 読み込みできません。データフォーマットが不明です。\n");
  // Wrong usage (no file, unknown option, unknown command) gives 2, distinct from the 1 of an
  // unreadable file.
  EXPECT_EQ(RunExport(dir, "dump").status, 2);
  EXPECT_EQ(RunExport(dir, "dump --bogus " + unknown).status, 2);
  EXPECT_EQ(RunExport(dir, "frobnicate").status, 2);
}

}  // namespace
}  // namespace pallvane
