#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "import/batch_reader.h"
#include "import/file_bytes.h"
#include "import/measurement_reader.h"
#include "import/messages.h"
#include "make_fixture/fixture_writer.h"
#include "test_support.h"

namespace pallvane {
namespace {

using testing::TempDir;

constexpr size_t kAll = std::numeric_limits<size_t>::max();

// Bytes whose pattern repeats every 251 bytes, so that no window boundary meets it in step.
std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

std::u16string DecodeAll(ByteInput& input, FileEncoding encoding) {
  TextReader reader(input, encoding);
  std::u16string text;
  for (std::u16string_view block = reader.NextBlock(); !block.empty(); block = reader.NextBlock())
    text += block;
  return text;
}

TEST(FileBytes, WindowsGiveTheFileInOrderAndRewindStartsAgain) {
  TempDir dir;
  const std::string bytes = PatternBytes(300'000);
  auto file = FileBytes::Open(dir.Write("f.bin", bytes));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Peek(10), bytes.substr(0, 10));
  std::string read;
  for (size_t step : {1, 129, 70'000, 100'000, 70'000}) {
    const std::string_view window = file->Peek(step);
    read += window;
    file->Skip(window.size());
  }
  EXPECT_EQ(read, bytes.substr(0, read.size()));
  read += file->Peek(kAll);  // the rest, fewer than asked
  EXPECT_EQ(read, bytes);
  file->Rewind();
  EXPECT_EQ(file->Peek(kAll), bytes);
  file->FreeWindow();
  EXPECT_EQ(file->Peek(5), bytes.substr(0, 5));
  EXPECT_FALSE(file->failed());
}

// Reads are sized by the length the file announces, which may change while it is read.
TEST(FileBytes, AFileThatGrowsIsReadToItsNewEnd) {
  TempDir dir;
  const std::string bytes = PatternBytes(200'000);
  const std::string path = dir.Write("grows.bin", bytes.substr(0, 1000));
  auto file = FileBytes::Open(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Peek(10), bytes.substr(0, 10));
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(1000);
  EXPECT_EQ(file->Peek(kAll), bytes);
  EXPECT_FALSE(file->failed());
}

// The text of a file read a window at a time equals the text of its bytes in memory, with
// characters cut by every window boundary.
TEST(FileBytes, TextDecodesAsFromMemoryAcrossWindowBoundaries) {
  std::string utf8;
  while (utf8.size() < 300'000) utf8 += "被験者A,0.125,\xF0\x9F\x98\x80,";
  struct Case {
    const char* name;
    std::string bytes;
    FileEncoding encoding;
  };
  const Case cases[] = {
      {"utf8", testing::Utf8WithBom(utf8), FileEncoding::UnicodeText},
      {"utf16", testing::Utf16LeWithBom(utf8), FileEncoding::UnicodeText},
      {"cp932", testing::ToCp932(std::string(utf8.size() / 4, 'x') + "被験者,"),
       FileEncoding::CodePageText},
      // The window ends in a sequence the end of the file cuts.
      {"cut at a window's end", "\xEF\xBB\xBF" + std::string(65'535, 'a') + "\xE8",
       FileEncoding::UnicodeText},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SpanInput memory(c.bytes);
    const std::u16string expected = DecodeAll(memory, c.encoding);
    ASSERT_GT(expected.size(), 60'000u) << c.name;
    auto file = FileBytes::Open(dir.Write("t.csv", c.bytes));
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(DecodeAll(*file, c.encoding), expected) << c.name;
  }
}

// A source that fails its reads from a given byte on, as a failing disk does.
class FailingInput final : public ByteInput {
 public:
  FailingInput(std::string_view bytes, size_t failAt) : bytes_(bytes), failAt_(failAt) {}
  std::string_view Peek(size_t size) override {
    const std::string_view wanted = bytes_.substr(position_, size);
    if (position_ + wanted.size() <= failAt_) return wanted;
    failed_ = true;
    return wanted.substr(0, failAt_ - position_);
  }
  void Skip(size_t size) override { position_ += size; }
  void Rewind() override { position_ = 0; }
  bool failed() const override { return failed_; }

 private:
  std::string_view bytes_;
  size_t failAt_;
  size_t position_ = 0;
  bool failed_ = false;
};

TEST(ReadAnyFile, AReadFailingPartWayGivesTheAccessMessageAndNothingOfTheFile) {
  fixture::FixtureOptions options;
  options.rows = 5000;
  const std::string bytes = fixture::MakeFixture(options);
  for (size_t failAt : {size_t{0}, size_t{100}, bytes.size() / 2, bytes.size() - 1, kAll}) {
    FailingInput input(bytes, failAt);
    ReadOutcome outcome;
    const char16_t* failure =
        ReadAnyFile(input, FileEncoding::UnicodeText, SetContext{}, {}, outcome);
    if (failAt == kAll) {
      EXPECT_EQ(failure, nullptr);
      ASSERT_EQ(outcome.recordings.size(), 1u);
      EXPECT_EQ(outcome.recordings[0].sampleCount(), 5000);
    } else {
      EXPECT_EQ(failure, msg::kCannotAccess) << failAt;
      EXPECT_TRUE(outcome.recordings.empty()) << failAt;
    }
  }
}

}  // namespace
}  // namespace pallvane
