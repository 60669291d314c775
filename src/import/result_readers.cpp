/*
 * Turns an averaged-result or comparison-result file into recordings. One scan over the fields
 * feeds ResultPreamble until the column header line ends, then SampleRows, which collects the data
 * rows by the column roles found in that header. Afterwards the series are cut out of SampleRows
 * into recordings, together with their marks and texts. A refusal travels as a message pointer,
 * and the first one set is kept.
 */
#include "import/result_readers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "import/field_scanner.h"
#include "import/measurement_reader.h"
#include "import/messages.h"
#include "import/sample_rows.h"
#include "text/numbers.h"

namespace pallvane {

namespace {

// An empty text does not count as digits, so a line with an empty first field is not taken for a
// dataset row.
bool AllAsciiDigits(std::u16string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

struct DatasetRowTexts {
  std::u16string subject;
  std::u16string startDateTime;
};

// The lines before the column header: dataset rows, the interval and smoothing rows, and the
// header itself (the line that holds a field "時間").
class ResultPreamble {
 public:
  explicit ResultPreamble(const SetContext& context) : context_(context) {}

  // Returns false when the file is refused (see failure()).
  bool OnField(const Field& field) {
    if (field.line == 0) return true;  // the dataset-table header says nothing the reader uses
    // The first field settles what kind of line this is, and the checks on later fields rely on
    // it.
    if (field.index == 0) StartLine(field.text);
    if (field.index == 1 && intervalLine_) {
      interval_ = ParseLeadingInt(field.text);
      // Noted before the comparison, so that the interval of a refused file still reaches the
      // outcome.
      intervalsRead_.push_back(*interval_);
      if (!context_.empty && *interval_ != context_.intervalMs) {
        failure_ = msg::kIntervalMismatch;
        return false;
      }
    }
    // The fourth field of any line after the first, up to and including the header, can set this,
    // and nothing clears it again.
    if (field.index == 3 && field.text.find(u"微分") != std::u16string_view::npos) {
      derivative_ = true;
    }
    lineRoles_.AddHeader(field.index, field.text);
    // Keeps the last two fields of the line, so the texts are found from the right however many
    // columns come before them: a row 1,a,b,c leaves b and c.
    secondLast_ = std::move(last_);
    last_ = field.text;
    if (field.endsLine) EndLine();
    return true;
  }

  bool headerDone() const { return headerDone_; }
  const char16_t* failure() const { return failure_; }
  bool derivative() const { return derivative_; }
  const std::optional<int32_t>& interval() const { return interval_; }
  const std::vector<int32_t>& intervalsRead() const { return intervalsRead_; }
  int recordingCount() const { return recordingCount_; }
  const std::vector<DatasetRowTexts>& datasetRows() const { return datasetRows_; }
  // Writable because the roles are completed by Finish only once the number of recordings is
  // known.
  ColumnRoles& roles() { return roles_; }
  const ColumnRoles& roles() const { return roles_; }

  // Whether the derivative state fits the loaded set; the first file decides it.
  bool DerivativeFits() const { return context_.empty || derivative_ == context_.derivativeData; }

 private:
  void StartLine(std::u16string_view first) {
    intervalLine_ = first == u"測定間隔";
    datasetRow_ = AllAsciiDigits(first);
    if (datasetRow_) rowNumber_ = ParseLeadingInt(first);
    last_.clear();
    secondLast_.clear();
  }

  // Roles are gathered per line and kept only for the line with the time header. Dropping them on
  // other lines keeps a dataset text that happens to equal a header key from becoming a column.
  void EndLine() {
    if (lineRoles_.sawTimeKey()) {
      roles_ = std::move(lineRoles_);
      headerDone_ = true;
      return;
    }
    lineRoles_ = ColumnRoles{};
    if (!datasetRow_) return;
    // The number written in the row counts, not how many rows were seen: rows 1, 2, 3 give 3, and
    // a number above kMaxLoaded leaves the earlier count as it was.
    if (rowNumber_ <= kMaxLoaded) recordingCount_ = rowNumber_;
    if (datasetRows_.size() < static_cast<size_t>(kMaxLoaded)) {
      datasetRows_.push_back({secondLast_, last_});
    }
  }

  const SetContext& context_;
  const char16_t* failure_ = nullptr;
  std::vector<int32_t> intervalsRead_;
  bool headerDone_ = false;
  bool derivative_ = false;
  std::optional<int32_t> interval_;
  int recordingCount_ = 0;
  std::vector<DatasetRowTexts> datasetRows_;
  ColumnRoles lineRoles_;
  ColumnRoles roles_;
  // The line being read.
  bool intervalLine_ = false;
  bool datasetRow_ = false;
  int32_t rowNumber_ = 0;
  std::u16string last_, secondLast_;
};

// Reads a result file: the preamble, then the data rows of `recordingCount(preamble)`
// recordings. Returns the message of a refusal, or nullptr.
// Data rows are read as an instrument's rows, but for a comparison file's empty cells, which are
// no values (`skipEmptyCells`).
template <class RecordingCount>
const char16_t* ScanResultFile(TextReader& reader, int32_t expectedRows, bool skipEmptyCells,
                               ResultPreamble& preamble, std::optional<SampleRows>& rows,
                               RecordingCount recordingCount) {
  const char16_t* failure = nullptr;
  ScanFields(reader, [&](const Field& field) {
    if (!preamble.headerDone()) {
      if (!preamble.OnField(field)) {
        failure = preamble.failure();
        return false;
      }
      // Passes only on the last field of the header line, so the setup below runs once, before the
      // first data field.
      if (!preamble.headerDone()) return true;
      if (!preamble.DerivativeFits()) {
        failure = msg::kDerivativeMismatch;
        return false;
      }
      // The dataset rows stand above the header, so the count is complete here. It is raised to at
      // least 1 because SampleRows needs one set of curves; the comparison reader refuses a count
      // of 0 after the scan.
      const int count = recordingCount(preamble);
      // Gives each curve one column per recording: with a count of 3, a curve header at column 4
      // covers columns 4, 5 and 6 for recordings 0, 1 and 2.
      preamble.roles().Finish(std::max(count, 1));
      rows.emplace(RowRules{true, skipEmptyCells, std::max(count, 1)}, expectedRows);
      return true;
    }
    // An empty time or number cell stops the scan, and so does a refused sample number. Neither
    // sets a failure, so the samples stored up to there are kept.
    return rows->OnField(preamble.roles(), field) == RowsState::Reading;
  });
  if (failure) return failure;
  // rows is still empty when no header line was found.
  if (!rows || rows->sampleCount() < 1) return msg::kNoSamples;
  return nullptr;
}

// The device kind of the file's curves, checked against the loaded set.
const char16_t* CheckDeviceKind(const SetContext& context,
                                const std::array<int32_t, kCurveCount>& present, DeviceKind& kind) {
  const auto found = DeviceKindFromCurves(present);
  if (!found) return msg::kNoDeviceKind;
  if (!context.empty && *found != context.deviceKind) return msg::kKindMismatch;
  // Written only on success; a refusal leaves the caller's value alone.
  kind = *found;
  return nullptr;
}

// Keeps the marks that fall inside a recording cut to [first, first + n), shifted down.
MarkTables ShiftMarks(const MarkTables& marks, int32_t first, int32_t n, const int32_t* time) {
  // With first 100 and n 50, a mark at 120 moves to 20 and one at 150 is dropped.
  const auto inside = [&](int32_t index) { return index >= first && index < first + n; };
  MarkTables shifted;
  if (inside(marks.taskStartIndex)) {
    shifted.taskStartIndex = marks.taskStartIndex - first;
    shifted.taskStartTime = marks.taskStartTime;
  }
  // Index 0 stands for no task end, so it must not be shifted as if it were a mark.
  if (marks.taskEndIndex > 0 && inside(marks.taskEndIndex)) {
    shifted.taskEndIndex = marks.taskEndIndex - first;
    shifted.taskEndTime = marks.taskEndTime - time[first];
  }
  for (int32_t r = 0; r < marks.resetCount; ++r) {
    const int32_t index = marks.resetIndex[static_cast<size_t>(r)];
    // The count grows only with kept marks, so the shifted table has no gaps and cannot outgrow
    // its source.
    if (inside(index))
      shifted.resetIndex[static_cast<size_t>(shifted.resetCount++)] = index - first;
  }
  for (size_t d = 0; d < kDigitCount; ++d) {
    for (int32_t m = 0; m < marks.numberedMarkCount[d]; ++m) {
      const int32_t index = marks.numberedMarkIndex[d][static_cast<size_t>(m)];
      if (inside(index)) {
        shifted.numberedMarkIndex[d][static_cast<size_t>(shifted.numberedMarkCount[d]++)] =
            index - first;
      }
    }
  }
  return shifted;
}

// Uses up the series in rows, which TakeSeries may move out, so each recording is taken once and
// in ascending order. The interval is left to the caller.
Recording TakeRecording(SampleRows& rows, int recording, int32_t first, int32_t n,
                        const MarkTables& marks, const DatasetRowTexts& texts,
                        const std::array<int32_t, kCurveCount>& present) {
  Recording taken;
  static_cast<RecordingMarks&>(taken) = marks;
  rows.TakeSeries(recording, first, n, taken.time, taken.curve);
  taken.subjectName = CutUnits(texts.subject, 31);
  taken.startDateTime = CutUnits(texts.startDateTime, 31);
  taken.curvePresent = present;
  return taken;
}

// What every result file tells about itself, refused or not.
void NoteFileFacts(const ResultPreamble& preamble, ReadOutcome& outcome) {
  outcome.hints.selectStandardCurve = preamble.derivative();
  outcome.intervalsRead = preamble.intervalsRead();
  outcome.kindOfCurves = DeviceKindFromCurves(preamble.roles().curvePresent());
  outcome.derivativeData = preamble.derivative();
  outcome.checksDerivative = true;
}

}  // namespace

// Divides the time reached by the samples it took, over a window that grows from 10 to 60 seconds
// while the accepted limit rises from 800 to 5800 ms, so longer intervals are judged on more data.
// Times are whole seconds: at 500 ms, sample 20 is the first to reach 10, and 10000 / 20 gives
// 500, below 800. At 1000 ms the first window fails and the second, with 20000 / 20, is below
// 1800.
int32_t EstimateIntervalMs(const int32_t* time, int32_t sampleCount) {
  for (int32_t seconds = 10, limit = 800; limit <= 5800; seconds += 10, limit += 1000) {
    int32_t i = 0;
    while (i < sampleCount && time[i] < seconds) ++i;
    // Either the recording ends before the window does, or its first time already lies beyond it,
    // which would divide by zero.
    if (i == sampleCount || i == 0) return 0;
    // Rounds to the nearest 100 ms; the product is formed in 64 bits so that it cannot overflow.
    const int32_t v = static_cast<int32_t>((int64_t{time[i]} * 1000 / i + 50) / 100 * 100);
    if (v < limit) return v;
  }
  return 0;
}

ReadOutcome ReadAveragedResult(std::string_view bytes, FileEncoding encoding,
                               const SetContext& context) {
  SpanInput input(bytes);
  return ReadAveragedResult(input, encoding, context);
}

ReadOutcome ReadAveragedResult(ByteInput& input, FileEncoding encoding, const SetContext& context) {
  ReadOutcome outcome;
  // CountLines rewinds the input when done, so the reader created next starts at the first byte.
  // The count only sizes buffers.
  const int32_t lines = CountLines(input);
  TextReader reader(input, encoding);
  ResultPreamble preamble(context);
  std::optional<SampleRows> rows;
  outcome.failure =
      ScanResultFile(reader, lines, false, preamble, rows, [](const ResultPreamble&) { return 1; });
  // Comes before any return, so a refused file still delivers its mode hint.
  NoteFileFacts(preamble, outcome);
  const auto& present = preamble.roles().curvePresent();
  if (outcome.ok()) outcome.failure = CheckDeviceKind(context, present, outcome.deviceKind);
  if (!outcome.ok()) return outcome;
  const int32_t n = rows->sampleCount();
  Recording recording = TakeRecording(*rows, 0, 0, n, rows->marks(), {}, present);
  // A stated interval wins over the estimate. The estimate reads the recording's own time column,
  // because the one in rows has been moved out by now.
  recording.intervalMs =
      preamble.interval() ? *preamble.interval() : EstimateIntervalMs(recording.time.data(), n);
  outcome.recordings.push_back(std::move(recording));
  return outcome;
}

ReadOutcome ReadComparisonResult(std::string_view bytes, FileEncoding encoding,
                                 const SetContext& context) {
  SpanInput input(bytes);
  return ReadComparisonResult(input, encoding, context);
}

ReadOutcome ReadComparisonResult(ByteInput& input, FileEncoding encoding,
                                 const SetContext& context) {
  ReadOutcome outcome;
  outcome.hints.selectComparison = true;
  const int32_t lines = CountLines(input);
  TextReader reader(input, encoding);
  ResultPreamble preamble(context);
  std::optional<SampleRows> rows;
  const int room = context.room;
  // Used for the scan and again for m, so that the loops below stay within the curve sets
  // SampleRows was built with. Five listed recordings with room for three give 3.
  const auto count = [room](const ResultPreamble& p) { return std::min(p.recordingCount(), room); };
  outcome.failure = ScanResultFile(reader, lines, true, preamble, rows, count);
  NoteFileFacts(preamble, outcome);
  // Not cut to the room, because FitsSet compares it with the room of another set.
  outcome.declaredRecordings = preamble.recordingCount();
  const int m = count(preamble);
  if (outcome.ok() && m < 1) outcome.failure = msg::kNoSamples;
  for (int j = 0; outcome.ok() && j < m; ++j) {
    // A first value of -1 means that no cell of this recording was filled; one such recording
    // refuses the whole file.
    if (rows->firstValue(j) < 0) outcome.failure = msg::kNoSamples;
  }
  const auto& present = preamble.roles().curvePresent();
  if (outcome.ok()) outcome.failure = CheckDeviceKind(context, present, outcome.deviceKind);
  if (!outcome.ok()) return outcome;
  const int32_t interval = preamble.interval().value_or(0);
  const auto& texts = preamble.datasetRows();
  for (int j = 0; j < m; ++j) {
    const int32_t first = rows->firstValue(j);
    // The recording runs from its first to its last filled row, both included: values on samples 5
    // to 9 give n = 5. Empty cells in between stay 0.
    const int32_t n = rows->lastValue(j) - first + 1;
    // There can be fewer texts than recordings, since the count comes from the row number: a
    // single row numbered 3 gives three recordings and one pair of texts.
    const DatasetRowTexts rowTexts =
        j < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(j)] : DatasetRowTexts{};
    // Has to come before TakeRecording, which may move the time column out of rows when it takes
    // the last recording.
    const MarkTables marks = ShiftMarks(rows->marks(), first, n, rows->time().data());
    Recording recording = TakeRecording(*rows, j, first, n, marks, rowTexts, present);
    recording.intervalMs = interval;
    outcome.recordings.push_back(std::move(recording));
  }
  return outcome;
}

}  // namespace pallvane
