#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "output/safe_file.h"
#include "test_support.h"

namespace pallvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path(""))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t TempFileCount(const TempDir& dir) {
  const auto names = Names(dir);
  return static_cast<size_t>(std::count_if(names.begin(), names.end(), [](const std::string& n) {
    return n.rfind(".pallvane-", 0) == 0;
  }));
}

// A writer killed mid-write (kill -9) leaves its temporary file: the next write into that folder
// removes it, while the temporary file of a writer still at work stays.
TEST(SafeFile, AKilledWritersTemporaryFileIsRemovedByTheNextWrite) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    WriteNewFileWith(dir.Path("slow.csv"), [&](int fd, const std::string&) {
      const bool wrote = write(fd, "partial", 7) == 7 && write(ready[1], "w", 1) == 1;
      pause();
      return wrote;
    });
    _exit(1);
  }
  close(ready[1]);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  close(ready[0]);

  EXPECT_TRUE(WriteNewFile(dir.Path("during.csv"), "d"));
  EXPECT_EQ(TempFileCount(dir), 1u);  // the live writer's file
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  EXPECT_EQ(TempFileCount(dir), 1u);  // left behind by the kill

  EXPECT_TRUE(WriteNewFile(dir.Path("after.csv"), "a"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"after.csv", "during.csv"}));
}

// Only this program's own temporary files are taken: the exact name pattern (six letters or digits
// after the prefix), a regular file, never what a symlink points to. A file of that length with an
// extension, as an export may be named, stays.
TEST(SafeFile, OtherEntriesThatLookLikeTemporaryFilesStay) {
  TempDir dir;
  const std::string victim = dir.Write("victim.csv", "keep");
  fs::create_symlink(victim, dir.Path(".pallvane-link00"));
  fs::create_directory(dir.Path(".pallvane-folder"));
  dir.Write(".pallvane-long-name", "other");
  dir.Write(".pallvane-AB.csv", "an export");
  dir.Write(".pallvane-Ab3xYz", "stale");
  EXPECT_TRUE(WriteNewFile(dir.Path("new.csv"), "n"));
  EXPECT_EQ(Names(dir),
            (std::vector<std::string>{".pallvane-AB.csv", ".pallvane-folder", ".pallvane-link00",
                                      ".pallvane-long-name", "new.csv", "victim.csv"}));
  EXPECT_EQ(fs::file_size(victim), 4u);
}

// A set of new files is all in place or none: a failure to write, to place (a file at the name)
// or an exception in a later file takes back what the earlier ones wrote, leaving no temporary
// file; the index of the file that failed is returned.
TEST(SafeFile, ASetOfNewFilesIsAllInPlaceOrNone) {
  const auto writes = [](std::string text) {
    return [text](int fd, const std::string&) { return WriteAll(fd, text); };
  };
  const FileFiller fails = [](int, const std::string&) { return false; };
  {
    TempDir dir;
    const std::vector<NewFile> files{{dir.Path("a.csv"), writes("a")},
                                     {dir.Path("b.csv"), writes("b")}};
    EXPECT_EQ(WriteNewFilesWith(files), 2u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.csv", "b.csv"}));
  }
  {
    TempDir dir;
    const std::vector<NewFile> files{{dir.Path("a.csv"), writes("a")},
                                     {dir.Path("b.csv"), fails},
                                     {dir.Path("c.csv"), writes("c")}};
    EXPECT_EQ(WriteNewFilesWith(files), 1u);
    EXPECT_TRUE(Names(dir).empty());
  }
  {
    TempDir dir;
    dir.Write("b.csv", "there before");
    const std::vector<NewFile> files{{dir.Path("a.csv"), writes("a")},
                                     {dir.Path("b.csv"), writes("b")}};
    EXPECT_EQ(WriteNewFilesWith(files), 1u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"b.csv"}));
    EXPECT_EQ(fs::file_size(dir.Path("b.csv")), 12u);
  }
  {
    TempDir dir;
    const std::vector<NewFile> files{
        {dir.Path("a.csv"), writes("a")},
        {dir.Path("b.csv"), [](int, const std::string&) -> bool { throw std::bad_alloc(); }}};
    EXPECT_THROW(WriteNewFilesWith(files), std::bad_alloc);
    EXPECT_TRUE(Names(dir).empty());
  }
}

// Replacing keeps the old file until the new one is complete, and replaces a symlink at the
// target name rather than writing through it.
TEST(SafeFile, ReplaceFileSwapsInTheCompleteFile) {
  TempDir dir;
  const std::string path = dir.Write("Setting.txt", "old");
  EXPECT_FALSE(testing::UnderFileSizeLimit(2, [&] { return ReplaceFile(path, "new bytes"); }));
  EXPECT_EQ(fs::file_size(path), 3u);
  EXPECT_TRUE(ReplaceFile(path, "new bytes"));
  EXPECT_EQ(fs::file_size(path), 9u);

  const std::string victim = dir.Write("victim.txt", "keep");
  const std::string link = dir.Path("linked.txt");
  fs::create_symlink(victim, link);
  EXPECT_TRUE(ReplaceFile(link, "x"));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(fs::file_size(victim), 4u);
  EXPECT_EQ(TempFileCount(dir), 0u);
}

}  // namespace
}  // namespace pallvane
