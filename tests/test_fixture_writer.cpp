#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/measurement_reader.h"
#include "make_fixture/fixture_writer.h"
#include "test_reader_support.h"
#include "text/utf.h"

namespace pallvane::fixture {
namespace {

using Fields = std::vector<std::string>;

// Splits on commas with no support for quoting. A line end after the last line adds no extra
// entry, so the result's size is the number of lines in the file. An empty line becomes an empty
// list of fields.
std::vector<Fields> SplitLines(const std::string& text) {
  std::vector<Fields> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    Fields fields;
    std::istringstream fieldsIn(line);
    for (std::string field; std::getline(fieldsIn, field, ',');) fields.push_back(field);
    // getline reports no field after a final comma, so it is added by hand: "3,250," gives "3" and
    // "250" from the loop and "" from here. Without it, rows ending in an empty column would seem
    // one field short.
    if (!line.empty() && line.back() == ',') fields.push_back("");
    lines.push_back(fields);
  }
  return lines;
}

// The generated file as UTF-8 text with LF line ends.
std::string Utf8Text(FixtureOptions options) {
  // The options are a copy, so the caller's own encoding and line end stay as they were. LF is
  // needed because SplitLines would leave a carriage return inside the last field of each line.
  options.encoding = TextEncoding::Utf8Bom;
  options.crlf = false;
  // The UTF-8 mark EF BB BF takes three bytes.
  return MakeFixture(options).substr(3);
}

// Decodes with iconv, so the expected text does not come from the writer's own conversion. If
// iconv stops early, the expectation fails and the part converted so far is returned.
std::string Cp932ToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // A two-byte character grows to at most three bytes in UTF-8, which fits the four reserved for
  // it.
  std::string out(bytes.size() * 2, '\0');
  // iconv takes a non-const input pointer but only moves it along; the bytes are not changed.
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(result, static_cast<size_t>(-1)) << "invalid CP932 bytes";
  // iconv lowers outLeft by what it writes, so the difference is the length of the result.
  out.resize(out.size() - outLeft);
  return out;
}

// Expects bytes without the mark, so callers cut off the first two. A single byte left over at the
// end is ignored.
std::string Utf16LeToUtf8(const std::string& bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: 0F 6C gives 0x6C0F. Going through unsigned char matters where char
    // is signed, since a byte such as 0x8F would otherwise extend its sign over the upper half of
    // the unit.
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return ToUtf8(units);
}

// The UTF-8 text is the reference, and the other two encodings must decode to exactly that text,
// random marks included. So neither the encoding nor an earlier call may influence the generated
// values.
TEST(FixtureWriter, EachEncodingStartsWithItsMarkAndDecodesToTheSameText) {
  FixtureOptions options;
  options.rows = 20;
  options.randomMarks = 5;
  options.subject = "山田 太郎";
  const std::string text = Utf8Text(options);
  ASSERT_TRUE(text.starts_with("氏名,"));

  // Matches the LF that Utf8Text forces; with CRLF the decoded text would differ from the
  // reference at each line end.
  options.crlf = false;
  options.encoding = TextEncoding::Utf16LeBom;
  const std::string utf16 = MakeFixture(options);
  EXPECT_EQ(utf16.substr(0, 4), "\xFF\xFE\x0F\x6C");  // BOM, then "氏"
  EXPECT_EQ(Utf16LeToUtf8(utf16.substr(2)), text);

  options.encoding = TextEncoding::Cp932;
  const std::string cp932 = MakeFixture(options);
  EXPECT_EQ(cp932.substr(0, 2), "\x8E\x81");  // "氏", no mark
  EXPECT_EQ(Cp932ToUtf8(cp932), text);

  options.encoding = TextEncoding::Utf8Bom;
  EXPECT_EQ(MakeFixture(options).substr(0, 6), "\xEF\xBB\xBF\xE6\xB0\x8F");
}

// Scanning single bytes works for UTF-8 and CP932 because neither uses 0x0A or 0x0D inside a
// multi-byte character. In UTF-16 either value can be half of another character, as in U+300D, so
// for that encoding only the end of the file is checked.
TEST(FixtureWriter, CrLfEndsEveryLineAndLfLeavesNoCarriageReturn) {
  FixtureOptions options;
  options.rows = 7;
  for (TextEncoding encoding : {TextEncoding::Utf8Bom, TextEncoding::Cp932}) {
    options.encoding = encoding;
    options.crlf = true;
    const std::string crlf = MakeFixture(options);
    size_t lineFeeds = 0;
    for (size_t i = 0; i < crlf.size(); ++i) {
      if (crlf[i] != '\n') continue;
      ++lineFeeds;
      EXPECT_EQ(crlf[i - 1], '\r') << "at byte " << i;
    }
    // Five header lines and seven rows, with the last row ended as well.
    EXPECT_EQ(lineFeeds, 5u + 7u);
    EXPECT_TRUE(crlf.ends_with("\r\n"));
    options.crlf = false;
    EXPECT_EQ(MakeFixture(options).find('\r'), std::string::npos);
  }
  options.encoding = TextEncoding::Utf16LeBom;
  options.crlf = true;
  // The explicit length keeps the zero bytes; as a plain C string the literal would stop after
  // "\r".
  EXPECT_TRUE(MakeFixture(options).ends_with(std::string("\r\0\n\0", 4)));
}

TEST(FixtureWriter, HeaderLinesCarryDateSubjectModelChannelAndInterval) {
  FixtureOptions options;
  options.instrument = Instrument::Muscle;
  options.subject = "被験者B";
  options.startYear = "2025";
  options.startMonthDay = "12/31";
  options.startTime = "23:59:58";
  options.channel = "3";
  options.intervalMs = 250;
  const auto lines = SplitLines(Utf8Text(options));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], (Fields{"氏名", "年齢", "性別", "ID", "メモ", "2025", "12/31", "23:59:58"}));
  EXPECT_EQ(lines[1].at(0), "被験者B");
  ASSERT_GE(lines[2].size(), 12u);
  EXPECT_EQ(lines[2][11], "Vq28");
  // The empty third field means that the line itself ends with a comma.
  EXPECT_EQ(lines[3], (Fields{"3", "250", ""}));

  options.instrument = Instrument::Brain;
  EXPECT_EQ(SplitLines(Utf8Text(options))[2].at(11), "Vq27");
}

// Lists the full header line for each case, so a missing, extra or moved column fails. The
// superficial option adds four columns to the Brain layout but none to the Muscle one, whose
// headers are the same either way, and only Brain has the three acceleration axes after AG.
TEST(FixtureWriter, ColumnHeadersFollowInstrumentAndOptionalChannels) {
  struct Case {
    Instrument instrument;
    bool superficial, sto2;
    Fields headers;
  };
  const Fields start = {"START/END", "時間", "No"};
  const Fields accel = {"AG", "加速度x", "加速度y", "加速度z"};
  auto join = [](std::initializer_list<Fields> parts) {
    Fields all;
    for (const Fields& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const Case cases[] = {
      {Instrument::Brain, true, true,
       join({start,
             {"770/35", "830/35", "770/4", "830/4"},
             {"oxhb-35[mM]", "dxhb-35[mM]", "oxhb-4[mM]", "dxhb-4[mM]", "StO2[%]"},
             accel})},
      {Instrument::Brain, false, false,
       join({start, {"770/35", "830/35", "oxhb-35[mM]", "dxhb-35[mM]"}, accel})},
      {Instrument::Muscle, true, true,
       join({start,
             {"770/7", "830/7", "770/30", "830/30", "oxhb[mM]", "dxhb[mM]", "StO2[%]"},
             {"AG"}})},
      {Instrument::Muscle, false, false,
       join({start, {"770/7", "830/7", "770/30", "830/30", "oxhb[mM]", "dxhb[mM]", "AG"}})},
  };
  for (const Case& c : cases) {
    FixtureOptions options;
    options.instrument = c.instrument;
    options.superficial = c.superficial;
    options.sto2 = c.sto2;
    options.rows = 3;
    const auto lines = SplitLines(Utf8Text(options));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], c.headers);
    // Each row needs as many fields as the header line, or a column index found in the headers
    // would point at the wrong value.
    for (size_t row = 5; row < lines.size(); ++row) EXPECT_EQ(lines[row].size(), c.headers.size());
  }
}

// Index of a header in line 4.
size_t Column(const std::vector<Fields>& lines, const std::string& header) {
  // A header that is missing gives headers.size(), one past the last valid index. The round trip
  // uses this to skip curves that a file lacks; a caller that indexes a row directly must know
  // that the column exists. Fewer than five lines make at() throw.
  const Fields& headers = lines.at(4);
  return std::find(headers.begin(), headers.end(), header) - headers.begin();
}

// Times are whole seconds, rounded down. At 300 ms, row 3 lies at 900 ms and still shows 00:00:00,
// while row 4 at 1200 ms shows 00:00:01. Row 12000 is exactly one hour, which is why 12001 rows
// are made.
TEST(FixtureWriter, RowsCarryTimeNumberAndPlausibleValues) {
  FixtureOptions options;
  options.rows = 12001;
  options.intervalMs = 300;
  const auto lines = SplitLines(Utf8Text(options));
  ASSERT_EQ(lines.size(), 5u + 12001u);
  const size_t oxhb = Column(lines, "oxhb-35[mM]"), sto2 = Column(lines, "StO2[%]");
  const size_t raw = Column(lines, "770/35");
  const struct {
    int row;
    const char* time;
  } times[] = {
      {0, "00:00:00"}, {3, "00:00:00"}, {4, "00:00:01"}, {200, "00:01:00"}, {12000, "01:00:00"}};
  for (const auto& t : times) {
    const Fields& row = lines[5 + t.row];
    EXPECT_EQ(row[0], "");
    EXPECT_EQ(row[1], t.time) << "row " << t.row;
    // Rows count from 0 here, but the number column starts at 1.
    EXPECT_EQ(row[2], std::to_string(t.row + 1));
  }
  // A step of 97 samples the whole file without checking each of its 12001 rows.
  for (size_t i = 5; i < lines.size(); i += 97) {
    const Fields& row = lines[i];
    ASSERT_EQ(row[oxhb].size() - row[oxhb].find('.'), 7u) << row[oxhb];  // six decimals
    EXPECT_LE(std::abs(std::stod(row[oxhb])), 0.05);
    EXPECT_GE(std::stod(row[sto2]), 55.0);
    EXPECT_LE(std::stod(row[sto2]), 75.0);
    EXPECT_EQ(row[raw].find('.'), std::string::npos) << row[raw];
  }

  options.instrument = Instrument::Muscle;
  // The last row is the one at one hour, and Muscle writes its hour without a leading zero.
  EXPECT_EQ(SplitLines(Utf8Text(options)).back()[1], "1:00:00");
}

TEST(FixtureWriter, SameSeedSameBytesOtherSeedOtherValues) {
  FixtureOptions options;
  options.randomMarks = 10;
  options.seed = 7;
  const std::string first = MakeFixture(options);
  EXPECT_EQ(MakeFixture(options), first);
  options.seed = 8;
  EXPECT_NE(MakeFixture(options), first);
}

// Random marks may land on the same row as each other or on a fixed one, so the number of marked
// rows has only bounds: at most 60 + 3 = 63. Fixed marks must survive such a clash, which the last
// three checks test on rows 0, 250 and 499.
TEST(FixtureWriter, MarksComeFromTheMarkListAndFixedMarksWin) {
  FixtureOptions options;
  options.rows = 500;
  options.randomMarks = 60;
  options.seed = 3;
  options.marks = {{0, "START"}, {499, "END"}, {250, "START3ERROR5"}};
  const auto lines = SplitLines(Utf8Text(options));
  const std::set<std::string> allowed = {"START",  "END",    "RESET",    "START1",      "START2",
                                         "START3", "START4", "START5",   "START6",      "START7",
                                         "START8", "START9", "START1+2", "START3ERROR5"};
  int marked = 0;
  std::set<std::string> seen;
  for (size_t i = 5; i < lines.size(); ++i) {
    const std::string& mark = lines[i][0];
    if (mark.empty()) continue;
    ++marked;
    seen.insert(mark);
    EXPECT_TRUE(allowed.count(mark)) << mark;
  }
  EXPECT_GT(marked, 30);  // a few random rows may coincide
  EXPECT_LE(marked, 63);
  EXPECT_GE(seen.size(), 8u);
  EXPECT_EQ(lines[5][0], "START");
  EXPECT_EQ(lines[5 + 250][0], "START3ERROR5");
  EXPECT_EQ(lines.back()[0], "END");
}

TEST(FixtureWriter, WriteFixtureWritesTheBytesAndReportsFailure) {
  FixtureOptions options;
  options.encoding = TextEncoding::Cp932;
  const std::string path = ::testing::TempDir() + "fixture_writer_test.csv";
  ASSERT_TRUE(WriteFixture(path, options));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Holds 65536 bytes. A longer file would be cut off here and the comparison would fail, so the
  // default fixture has to stay below that size.
  std::string bytes(1 << 16, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  // Removed before the comparison, so a mismatch leaves no file behind.
  std::remove(path.c_str());
  EXPECT_EQ(bytes, MakeFixture(options));
  EXPECT_FALSE(WriteFixture("/nonexistent-dir/x.csv", options));
}

// Generated files read back by the instrument reader: every value, the times and the marks.
TEST(FixtureRoundTrip, ReaderSeesWhatTheWriterWrote) {
  struct Case {
    Instrument instrument;
    TextEncoding encoding;
    FileEncoding decoder;
    bool crlf;
  };
  // UTF-16 and UTF-8 both go through the reader's Unicode decoder, and CP932 through its code page
  // decoder. Line ends vary as well, because the decoders treat a carriage return differently.
  const Case cases[] = {
      {Instrument::Brain, TextEncoding::Utf16LeBom, FileEncoding::UnicodeText, true},
      {Instrument::Brain, TextEncoding::Utf8Bom, FileEncoding::UnicodeText, false},
      {Instrument::Brain, TextEncoding::Cp932, FileEncoding::CodePageText, true},
      {Instrument::Muscle, TextEncoding::Utf8Bom, FileEncoding::UnicodeText, true},
      {Instrument::Muscle, TextEncoding::Cp932, FileEncoding::CodePageText, false},
  };
  const std::map<std::string, Curve> curveOf = {
      {"oxhb-35[mM]", Curve::OxHb35}, {"dxhb-35[mM]", Curve::DxHb35}, {"oxhb-4[mM]", Curve::OxHb4},
      {"dxhb-4[mM]", Curve::DxHb4},   {"oxhb[mM]", Curve::OxHb},      {"dxhb[mM]", Curve::DxHb},
      {"StO2[%]", Curve::StO2}};
  // Here `testing` means a nearer namespace that hides gtest's, which is written `::testing`. This
  // TempDir is an object, while gtest's is a function.
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
    FixtureOptions options;
    options.instrument = c.instrument;
    options.encoding = c.encoding;
    options.crlf = c.crlf;
    options.rows = 9000;  // beyond the reader's first buffer size
    options.intervalMs = 200;
    options.subject = "山田 花子";
    options.marks = {
        {2, "START1+2"}, {12, "START"}, {20, "RESET"}, {33, "END"}, {47, "START3ERROR5"}};
    const std::string path = dir.Path("round_trip.csv");
    ASSERT_TRUE(WriteFixture(path, options));

    testing::RecordingPrompts prompts;
    testing::ModeCombos combos;
    LoadedSet loaded;
    std::ifstream in(path, std::ios::binary);
    // The first argument's extra parentheses stop this from being parsed as a function
    // declaration. Binary mode above keeps CRLF and UTF-16 bytes unchanged.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(testing::ReadInto(ReadMeasurement, bytes, c.decoder, true, loaded, prompts, combos),
              1);
    EXPECT_TRUE(prompts.messages.empty());
    const Recording& d = loaded.recordings[0];
    ASSERT_EQ(d.sampleCount(), 9000);
    EXPECT_EQ(d.intervalMs, 200);
    EXPECT_EQ(loaded.deviceKind,
              c.instrument == Instrument::Brain ? DeviceKind::Brain : DeviceKind::Muscle);
    EXPECT_EQ(ToUtf8(d.subjectName), "山田 花子");
    // The code page decoder keeps the carriage return at the end of line 0.
    const bool keepsCr = c.decoder == FileEncoding::CodePageText && c.crlf;
    EXPECT_EQ(ToUtf8(d.startDateTime), keepsCr ? "202605/1210:30:15\r" : "202605/1210:30:15");

    // Renders the same options again as UTF-8 for the expected values. This holds because the seed
    // fixes the values and the encoding does not affect them.
    const auto lines = SplitLines(Utf8Text(options));
    std::array<int32_t, kCurveCount> present{};
    for (const auto& [header, curve] : curveOf) {
      const size_t column = Column(lines, header);
      if (column == lines[4].size()) continue;
      present[CurveIndex(curve)] = 1;
      for (int k = 0; k < 9000; ++k) {
        // Exact equality is intended: the same decimal text must round to the same float as with
        // strtof. Comparing with a double would fail on most decimals.
        ASSERT_EQ(d.curve[CurveIndex(curve)][k], std::strtof(lines[5 + k][column].c_str(), nullptr))
            << header << " row " << k;
      }
    }
    const Curve ox = c.instrument == Instrument::Brain ? Curve::OxHb35 : Curve::OxHb;
    const Curve dx = c.instrument == Instrument::Brain ? Curve::DxHb35 : Curve::DxHb;
    const Curve to = c.instrument == Instrument::Brain ? Curve::ToHb35 : Curve::ToHb;
    // The total curve has no column in the file, yet the reader marks it present and fills it with
    // the sum of the other two, as checked below.
    present[CurveIndex(to)] = 1;
    EXPECT_EQ(d.curvePresent, present);
    for (int k : {0, 4999, 8999}) {
      EXPECT_EQ(d.curve[CurveIndex(to)][k],
                d.curve[CurveIndex(ox)][k] + d.curve[CurveIndex(dx)][k]);
      // At 200 ms there are five samples a second, so row 4999 has time 999.
      EXPECT_EQ(d.time[k], k / 5);
    }

    // START at row 12 goes back to the second's first sample, row 10; END at 33 to row 30.
    EXPECT_EQ(d.taskStartIndex, 10);
    EXPECT_EQ(d.taskStartTime, 2);
    EXPECT_EQ(d.taskEndIndex, 30);
    EXPECT_EQ(d.taskEndTime, 6);
    EXPECT_EQ(d.resetCount, 1);
    EXPECT_EQ(d.resetIndex[0], 20);
    // Entry n - 1 belongs to digit n. START1+2 counts for both 1 and 2, while START3ERROR5 counts
    // for 3 only. Their rows also go back to the start of the second: 2 to 0, and 47 to 45.
    const std::array<int32_t, kDigitCount> counts = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(d.numberedMarkCount, counts);
    EXPECT_EQ(d.numberedMarkIndex[0][0], 0);
    EXPECT_EQ(d.numberedMarkIndex[1][0], 0);
    EXPECT_EQ(d.numberedMarkIndex[2][0], 45);
  }
}

}  // namespace
}  // namespace pallvane::fixture
