/*
 * Checks how ReadMeasurement turns the bytes of an instrument file into a Recording, and how
 * ParseTimeField reads a time. Text is assembled from FileParts and rows, encoded, and passed
 * through the fixture's Read into a LoadedSet, whose recordings are then compared value by value.
 * Slot 0 reads as the first file of a set; another slot must agree with the interval and device
 * kind already there. Messages pile up in the fixture's prompts over all reads of a test, so the
 * expected lists follow the order of the reads.
 */
#include <gtest/gtest.h>

#include <memory>

#include "import/measurement_reader.h"
#include "import/messages.h"
#include "import/sample_rows.h"
#include "test_reader_support.h"

namespace pallvane {
namespace {

using testing::RecordingPrompts;

// Seven columns follow the sample number, matching the seven default values of Row. A test that
// changes the headers has to supply values to match, or they land in the wrong curves.
constexpr char kBrainHeaders[] =
    "START/END,時間,No,770/35,oxhb-35[mM],dxhb-35[mM],oxhb-4[mM],dxhb-4[mM],StO2[%],AG";
constexpr char kMuscleHeaders[] = "START/END,時間,No,oxhb[mM],dxhb[mM],StO2[%]";

// The parts of a file that tests vary one at a time; the defaults together give a brain file that
// is accepted. Changing the model alone does not make another kind of file, because the curve
// headers have to fit as well.
struct FileParts {
  std::string model = "Vq27";
  std::string interval = "200";
  std::string headers = kBrainHeaders;
  std::string subject = "被験者A";
  std::string lineEnd = "\n";
};

// Writes five header lines and then the rows, each closed by lineEnd, so the text always ends with
// a line end. Tests about a missing last line feed remove it afterwards. The interval is followed
// by ",x" because an interval that ends its line is not read.
std::string InstrumentText(const std::vector<std::string>& rows, const FileParts& p = {}) {
  const std::string& e = p.lineEnd;
  std::string text = "氏名,年齢,性別,ID,メモ,2026,05/12,10:30:15" + e + p.subject + ",30" + e +
                     "a,b,c,d,e,f,g,h,i,j,k," + p.model + e + "1," + p.interval + ",x" + e +
                     p.headers + e;
  for (const auto& row : rows) text += row + e;
  return text;
}

// Rows "MARK,0:0:S,N,..." with one sample per second unless given.
std::string Row(const std::string& mark, int seconds, int number,
                const std::string& values = "7,0.5,0.25,0.125,-0.5,60,1") {
  // Splits the seconds into minutes and seconds with the hours fixed at 0, so 75 becomes "0:1:15".
  return mark + ",0:" + std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60) + "," +
         std::to_string(number) + "," + values;
}

class MeasurementReaderTest : public ::testing::Test {
 protected:
  int Read(const std::string& bytes, int slot = 0, FileEncoding enc = FileEncoding::UnicodeText) {
    // Only slot 0 is passed on as the first file. Repeated reads with slot 0 in one test therefore
    // start over and are not held to the interval or kind of the previous read.
    return testing::ReadInto(ReadMeasurement, bytes, enc, slot == 0, *loaded, prompts, combos);
  }
  int ReadText(const std::vector<std::string>& rows, const FileParts& parts = {}, int slot = 0) {
    // Adds the byte-order mark that goes with the default encoding, FileEncoding::UnicodeText.
    return Read(testing::Utf8WithBom(InstrumentText(rows, parts)), slot);
  }
  const Recording& slot(int i) const { return loaded->recordings[static_cast<size_t>(i)]; }
  float Value(int s, Curve c, int i) const {
    return slot(s).curve[CurveIndex(c)][static_cast<size_t>(i)];
  }

  RecordingPrompts prompts;
  testing::ModeCombos combos;
  // GoogleTest builds a new fixture for each test, so the set starts empty every time, but it is
  // shared by all reads within one test.
  std::unique_ptr<LoadedSet> loaded = std::make_unique<LoadedSet>();
};

TEST_F(MeasurementReaderTest, ReadsHeaderValuesCurvesAndSums) {
  ASSERT_EQ(ReadText({Row("", 0, 1), Row("", 1, 2, "7,0.1,0.2,0.3,0.4,61.5,1")}), 1);
  EXPECT_TRUE(prompts.messages.empty());
  const Recording& d = slot(0);
  EXPECT_EQ(d.sampleCount(), 2);
  EXPECT_EQ(d.intervalMs, 200);
  EXPECT_EQ(loaded->deviceKind, DeviceKind::Brain);
  EXPECT_EQ(d.subjectName, u"被験者A");
  // The year, date and time fields are joined without separators: "2026", "05/12" and "10:30:15".
  EXPECT_EQ(d.startDateTime, u"202605/1210:30:15");
  EXPECT_EQ(d.time[1], 1);
  EXPECT_EQ(Value(0, Curve::OxHb35, 1), 0.1f);
  EXPECT_EQ(Value(0, Curve::DxHb35, 1), 0.2f);
  // No column holds the total; it is the sum of the two columns before it. The expected value is
  // also added in float, so that the comparison can be exact.
  EXPECT_EQ(Value(0, Curve::ToHb35, 1), 0.1f + 0.2f);
  EXPECT_EQ(Value(0, Curve::OxHb4, 1), 0.3f);
  EXPECT_EQ(Value(0, Curve::DxHb4, 1), 0.4f);
  EXPECT_EQ(Value(0, Curve::StO2, 1), 61.5f);
  EXPECT_EQ(Value(0, Curve::OxHb, 1), 0.0f);
  // The summed curve counts as present although the file has no column for it, while the curves of
  // the muscle headers stay 0.
  const std::array<int32_t, kCurveCount> present{1, 1, 1, 1, 1, 0, 0, 0, 1};
  EXPECT_EQ(d.curvePresent, present);
  for (int k = 0; k < kCurveCount; ++k) EXPECT_EQ(d.levels.text[static_cast<size_t>(k)], u"0.0");
}

TEST_F(MeasurementReaderTest, IntervalRules) {
  const std::pair<std::string, bool> cases[] = {{"250", false}, {"100", false}, {"200", true},
                                                {"300", true},  {"1000", true}, {"abc", false}};
  for (const auto& [interval, accepted] : cases) {
    // Messages from earlier rounds would otherwise remain in the list and break the exact
    // comparison below.
    prompts.messages.clear();
    FileParts parts;
    parts.interval = interval;
    EXPECT_EQ(ReadText({Row("", 0, 1)}, parts), accepted ? 1 : 0) << interval;
    if (!accepted) {
      EXPECT_EQ(prompts.messages, std::vector<std::string>{ToUtf8(msg::kBadInterval)});
    }
  }
}

TEST_F(MeasurementReaderTest, SecondFileMustShareIntervalAndKind) {
  FileParts parts;
  parts.interval = "200";
  ASSERT_EQ(ReadText({Row("", 0, 1)}, parts), 1);
  parts.interval = "300";
  EXPECT_EQ(ReadText({Row("", 0, 1)}, parts, 1), 0);
  FileParts muscle;
  // The interval equals that of the stored file, so the refusal can only come from the kind.
  muscle.interval = "200";
  muscle.model = "Vq28";
  muscle.headers = kMuscleHeaders;
  EXPECT_EQ(ReadText({","
                      "0:0:0,1,0.1,0.2,70"},
                     muscle, 1),
            0);
  FileParts noCurves = muscle;
  // Without the two haemoglobin columns the kind stays undecided, even though the model is still
  // Vq28. This gives a different message from a kind that is known but does not match.
  noCurves.headers = "START/END,時間,No,StO2[%]";
  EXPECT_EQ(ReadText({",0:0:0,1,70"}, noCurves, 1), 0);
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{ToUtf8(msg::kIntervalMismatch), ToUtf8(msg::kKindMismatch),
                                      ToUtf8(msg::kNoDeviceKind)}));
  // None of the three refused files has changed what the first one set.
  EXPECT_EQ(loaded->sharedIntervalMs(), 200);
  EXPECT_EQ(loaded->deviceKind, DeviceKind::Brain);
}

TEST_F(MeasurementReaderTest, FailedFirstReadLeavesTheSetAsItWas) {
  FileParts parts;
  parts.interval = "200";
  parts.model = "other";
  parts.headers = "START/END,時間,No,StO2[%]";  // no curve decides the kind
  EXPECT_EQ(ReadText({",0:0:0,1,70"}, parts), 0);
  EXPECT_EQ(loaded->count(), 0);
}

TEST_F(MeasurementReaderTest, IntervalEndingItsLineIsNotRead) {
  std::string text = InstrumentText({Row("", 0, 1)});
  // Without the comma after it, 200 is not taken as a value. The file still loads with interval 0,
  // unlike one with an unusable value such as "abc", which is refused.
  text.replace(text.find("1,200,x"), 7, "1,200");
  ASSERT_EQ(Read(testing::Utf8WithBom(text)), 1);
  EXPECT_EQ(loaded->sharedIntervalMs(), 0);  // a recording without an interval
}

TEST_F(MeasurementReaderTest, FirstLineRefusals) {
  // Three stages of refusal: a first line with the wrong first field, a correct first field with
  // nothing after it, and a complete header without any rows.
  EXPECT_EQ(Read(testing::Utf8WithBom("名前,x\n")), 0);
  EXPECT_EQ(Read(testing::Utf8WithBom("氏名\nx\n")), 0);
  EXPECT_EQ(ReadText({}), 0);
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{ToUtf8(msg::kNotInstrumentFile), ToUtf8(msg::kUnknownFormat),
                                      ToUtf8(msg::kNoSamples)}));
}

TEST_F(MeasurementReaderTest, StartLooksBackToTheFirstSampleOfItsSecond) {
  // Samples 0..6 in seconds 0,0,0,1,1,1,1: a START on index 5 moves to index 3.
  const int seconds[] = {0, 0, 0, 1, 1, 1, 1};
  std::vector<std::string> rows;
  // Sample numbers start at 1 and indexes at 0, so row i gets number i + 1 and the expected
  // indexes equal the loop values.
  for (int i = 0; i < 7; ++i) rows.push_back(Row(i == 5 ? "START" : "", seconds[i], i + 1));
  ASSERT_EQ(ReadText(rows), 1);
  EXPECT_EQ(slot(0).taskStartIndex, 3);
  EXPECT_EQ(slot(0).taskStartTime, 1);
  // Six samples in one second: a START on the sixth looks back four, to index 1.
  rows.clear();
  for (int i = 0; i < 6; ++i) rows.push_back(Row(i == 5 ? "START" : "", 0, i + 1));
  ASSERT_EQ(ReadText(rows), 1);
  EXPECT_EQ(slot(0).taskStartIndex, 1);
}

TEST_F(MeasurementReaderTest, MarkKindsAndLimits) {
  std::vector<std::string> rows;
  const std::map<int, std::string> marks = {{2, "END"},       // before any start: ignored
                                            {4, "START1+2"},  // plus: task start and digits 1, 2
                                            {6, "START3ERROR5"},  // numbered, digit 3 only
                                            {8, "END"},           // task end
                                            {10, "START"},  // plain start after the end clears it
                                            {12, "RESET"}};
  // Each row has its own second, so looking back within the second never moves a mark and every
  // index below is simply the row it was written on.
  for (int i = 0; i < 80; ++i) {
    const auto it = marks.find(i);
    rows.push_back(Row(it != marks.end() ? it->second : (i > 12 ? "RESET" : ""), i, i + 1));
  }
  ASSERT_EQ(ReadText(rows), 1);
  const Recording& d = slot(0);
  // The start first set on row 4 is replaced by the plain START on row 10, which also resets the
  // end from row 8 to 0.
  EXPECT_EQ(d.taskStartIndex, 10);
  EXPECT_EQ(d.taskEndIndex, 0);
  // Digit n is counted under index n - 1. Row 4 therefore fills entries 0 and 1, and row 6 fills
  // entry 2, while its trailing 5 leaves entry 4 empty.
  EXPECT_EQ(d.numberedMarkCount[0], 1);
  EXPECT_EQ(d.numberedMarkIndex[0][0], 4);
  EXPECT_EQ(d.numberedMarkCount[1], 1);
  EXPECT_EQ(d.numberedMarkCount[2], 1);
  EXPECT_EQ(d.numberedMarkIndex[2][0], 6);
  EXPECT_EQ(d.numberedMarkCount[4], 0);
  // Rows 12 to 79 are all resets, 68 in total. The first kMaxMarks are kept and later ones
  // dropped, so the last stored index is 12 + kMaxMarks - 1.
  EXPECT_EQ(d.resetCount, kMaxMarks);
  EXPECT_EQ(d.resetIndex[0], 12);
  EXPECT_EQ(d.resetIndex[kMaxMarks - 1], 12 + kMaxMarks - 1);
}

TEST_F(MeasurementReaderTest, NumberedStartSuppliesTheTaskStartOnlyWithoutOne) {
  // No plain START exists here, so START2 on index 1 becomes the task start, and the END on index
  // 3 is accepted because a start is known by then.
  ASSERT_EQ(ReadText({Row("", 0, 1), Row("START2", 1, 2), Row("", 2, 3), Row("END", 3, 4)}), 1);
  EXPECT_EQ(slot(0).taskStartIndex, 1);
  EXPECT_EQ(slot(0).taskEndIndex, 3);
  EXPECT_EQ(slot(0).taskEndTime, 3);
}

TEST_F(MeasurementReaderTest, EmptyTimeOrNumberEndsTheDataAndGapsStayZero) {
  // Number 2 is missing, so index 1 stays zero in both time and curves. The row without a time
  // ends the reading, and the valid row 5 after it is not reached, which leaves 3 samples.
  ASSERT_EQ(ReadText({Row("", 0, 1), Row("", 2, 3), ",,4,7,9,9,9,9,99", Row("", 4, 5)}), 1);
  EXPECT_EQ(slot(0).sampleCount(), 3);
  EXPECT_EQ(slot(0).time[1], 0);
  EXPECT_EQ(Value(0, Curve::OxHb35, 1), 0.0f);
  EXPECT_EQ(Value(0, Curve::OxHb35, 2), 0.5f);
  // A missing number ends the data in the same way, so only the first row counts.
  ASSERT_EQ(ReadText({Row("", 0, 1), ",0:0:1,,7,9,9,9,9,99", Row("", 2, 3)}), 1);
  EXPECT_EQ(slot(0).sampleCount(), 1);
}

// The buffers are sized by the file's line count before reading; a recording whose lines are
// mostly blank keeps room for its samples only, not for every line.
TEST_F(MeasurementReaderTest, BlankLinesLeaveNoReservedRoomWithTheRecording) {
  const std::string text =
      InstrumentText({Row("", 0, 1), Row("", 1, 2), Row("", 2, 3)}) + std::string(200000, '\n');
  ASSERT_EQ(Read(testing::Utf8WithBom(text)), 1);
  EXPECT_EQ(slot(0).sampleCount(), 3);
  // Capacity is checked rather than size, since room reserved for some 200000 lines would not show
  // in the sample count.
  EXPECT_LT(slot(0).time.capacity(), 100u);
  for (const auto& series : slot(0).curve) EXPECT_LT(series.capacity(), 100u);
}

TEST_F(MeasurementReaderTest, LastValueWithoutLineFeedIsKept) {
  std::string text =
      InstrumentText({Row("", 0, 1), Row("", 1, 2, "7,0.5,0.25,0.125,-0.5,60,0.75")});
  // Removes the final line feed, so the last field ends with the file itself and not with a
  // separator.
  text.pop_back();
  FileParts parts;
  ASSERT_EQ(Read(testing::Utf8WithBom(text)), 1);
  EXPECT_EQ(slot(0).sampleCount(), 2);
  EXPECT_EQ(Value(0, Curve::StO2, 1), 60.0f);
  // The last column of the row is the ignored AG column; make StO2 last to see its value kept.
  parts.headers = "START/END,時間,No,oxhb-35[mM],dxhb-35[mM],StO2[%]";
  text = InstrumentText({Row("", 0, 1, "0.1,0.2,64.5")}, parts);
  text.pop_back();
  ASSERT_EQ(Read(testing::Utf8WithBom(text)), 1);
  EXPECT_EQ(Value(0, Curve::StO2, 0), 64.5f);
}

TEST_F(MeasurementReaderTest, CodePageWithCrLfLosesALastHeaderKey) {
  FileParts parts;
  parts.lineEnd = "\r\n";
  parts.headers = "START/END,時間,No,oxhb-35[mM],dxhb-35[mM],StO2[%]";
  const std::string text = InstrumentText({Row("", 0, 1, "0.1,0.2,64.5")}, parts);
  ASSERT_EQ(Read(testing::ToCp932(text), 0, FileEncoding::CodePageText), 1);
  // The code page path leaves the carriage return on the last field of the header line. The column
  // is then unknown and its curve is missing, while the columns before it are read normally.
  EXPECT_EQ(slot(0).curvePresent[CurveIndex(Curve::StO2)], 0);  // "StO2[%]\r" is no key
  EXPECT_EQ(slot(0).subjectName, u"被験者A");
  EXPECT_EQ(Value(0, Curve::DxHb35, 0), 0.2f);
  ASSERT_EQ(Read(testing::Utf16LeWithBom(text)), 1);  // the Unicode path drops the CR
  EXPECT_EQ(slot(0).curvePresent[CurveIndex(Curve::StO2)], 1);
  EXPECT_EQ(Value(0, Curve::StO2, 0), 64.5f);
}

TEST_F(MeasurementReaderTest, AbsurdInputIsRefusedWithoutHarm) {
  // A sample number near the int32 limit would need gigabytes.
  EXPECT_EQ(ReadText({Row("", 0, 1), ",0:0:1,2147483646,1,1,1,1,1,1"}), 0);
  EXPECT_EQ(prompts.messages.back(), ToUtf8(msg::kNoSamples));
  // Huge fields are cut; the subject keeps 31 units.
  FileParts parts;
  parts.subject = std::string(100000, 'S');
  ASSERT_EQ(
      ReadText({Row("", 0, 1, std::string(100000, '1') + ",0.5,0.25,0.125,-0.5,60,1")}, parts), 1);
  EXPECT_EQ(slot(0).subjectName.size(), 31u);
  // The oversized field is cut but still counts as one column, so the values after it stay in
  // their own curves.
  EXPECT_EQ(Value(0, Curve::OxHb35, 0), 0.5f);
  // Negative and zero sample numbers count as 1; hours beyond the range stop at the bound.
  ASSERT_EQ(ReadText({",99999999999:0:0,-5,0,1,2,3,4,5,6"}), 1);
  EXPECT_EQ(slot(0).sampleCount(), 1);
  // The time is limited to the bound instead of overflowing, and the number -5 is stored at index
  // 0.
  EXPECT_EQ(slot(0).time[0], kMaxTimeSeconds);
}

}  // namespace
}  // namespace pallvane

namespace pallvane {
namespace {

TEST(ParseTimeField, ColonsAndSigns) {
  struct Case {
    std::u16string text;
    bool signedTime;
    int32_t seconds;
  };
  // The first case is 3600 + 120 + 3 = 3723. In "1:2" the minutes have no colon after them and add
  // nothing, while a lone "5" counts as hours: 5 x 3600 = 18000. With signedTime a minus in any
  // part negates the whole time, giving -3605 and -5. Without it the minus belongs to its own part
  // only, so "-01:00:05" is -3600 + 5 = -3595.
  const Case cases[] = {
      {u"01:02:03", false, 3723},
      {u"1:2", false, 3600},
      {u"5", false, 18000},
      {u"0:0:7x", false, 7},
      {u"-01:00:05", true, -3605},
      {u"00:-00:05", true, -5},
      {u"-01:00:05", false, -3600 + 5},
      {u"", false, 0},
      // Bounded to ±9999:59:59, so no later sum of times overflows.
      {u"9999:59:59", false, kMaxTimeSeconds},
      {u"10000:00:00", false, kMaxTimeSeconds},
      {u"0:99999999999:0", false, kMaxTimeSeconds},
      {u"-999999:00:00", true, -kMaxTimeSeconds},
      {u"-999999:00:00", false, -kMaxTimeSeconds},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTimeField(c.text, c.signedTime), c.seconds) << ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace pallvane
