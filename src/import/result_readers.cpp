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
  ResultPreamble(const DatasetStore& store, int slot) : store_(store), slot_(slot) {}

  // Returns false when the file is refused (see failure()).
  bool OnField(const Field& field) {
    if (field.index == 0) StartLine(field.text);
    if (field.index == 1 && intervalLine_) {
      interval_ = ParseLeadingInt(field.text);
      if (slot_ != 0 && *interval_ != store_.sharedIntervalMs()) {
        failure_ = msg::kIntervalMismatch;
        return false;
      }
    }
    if (field.index == 3 && field.text.find(u"微分") != std::u16string_view::npos) {
      derivative_ = true;
    }
    lineRoles_.AddHeader(field.index, field.text);
    secondLast_ = std::move(last_);
    last_ = field.text;
    if (field.endsLine) EndLine();
    return true;
  }

  bool headerDone() const { return headerDone_; }
  const char16_t* failure() const { return failure_; }
  bool derivative() const { return derivative_; }
  const std::optional<int32_t>& interval() const { return interval_; }
  int recordingCount() const { return recordingCount_; }
  const std::vector<DatasetRowTexts>& datasetRows() const { return datasetRows_; }
  ColumnRoles& roles() { return roles_; }

  // Whether the derivative state fits the loaded set; the first slot decides it.
  bool DerivativeFits() const {
    return slot_ == 0 || int32_t{derivative_} == store_.derivativeData;
  }

 private:
  void StartLine(std::u16string_view first) {
    intervalLine_ = first == u"測定間隔";
    datasetRow_ = AllAsciiDigits(first);
    if (datasetRow_) rowNumber_ = ParseLeadingInt(first);
    last_.clear();
    secondLast_.clear();
  }

  void EndLine() {
    if (lineRoles_.sawTimeKey()) {
      roles_ = std::move(lineRoles_);
      headerDone_ = true;
      return;
    }
    lineRoles_ = ColumnRoles{};
    if (!datasetRow_) return;
    if (rowNumber_ <= kSlotCount) recordingCount_ = rowNumber_;
    if (datasetRows_.size() < kSlotCount) datasetRows_.push_back({secondLast_, last_});
  }

  const DatasetStore& store_;
  int slot_;
  const char16_t* failure_ = nullptr;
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
template <class RecordingCount>
const char16_t* ScanResultFile(TextReader& reader, ResultPreamble& preamble,
                               std::optional<SampleRows>& rows, RecordingCount recordingCount) {
  const char16_t* failure = nullptr;
  ScanFields(reader, [&](const Field& field) {
    if (!preamble.headerDone()) {
      if (!preamble.OnField(field)) {
        failure = preamble.failure();
        return false;
      }
      if (!preamble.headerDone()) return true;
      if (!preamble.DerivativeFits()) {
        failure = msg::kDerivativeMismatch;
        return false;
      }
      const int count = recordingCount(preamble);
      preamble.roles().Finish(std::max(count, 1));
      rows.emplace(RowRules{true, true, std::max(count, 1)});
      return true;
    }
    return rows->OnField(preamble.roles(), field) == RowsState::Reading;
  });
  if (failure) return failure;
  if (!rows || rows->sampleCount() < 1) return msg::kNoSamples;
  return nullptr;
}

// The device kind of the file's curves, checked against the loaded set.
const char16_t* CheckDeviceKind(const DatasetStore& store, int slot,
                                const std::array<int32_t, kCurveCount>& present, DeviceKind& kind) {
  const auto found = DeviceKindFromCurves(present);
  if (!found) return msg::kNoDeviceKind;
  if (slot != 0 && *found != store.deviceKind) return msg::kKindMismatch;
  kind = *found;
  return nullptr;
}

// Keeps the marks that fall inside a recording cut to [first, first + n), shifted down.
MarkTables ShiftMarks(const MarkTables& marks, int32_t first, int32_t n, const int32_t* time) {
  const auto inside = [&](int32_t index) { return index >= first && index < first + n; };
  MarkTables shifted;
  if (inside(marks.taskStartIndex)) {
    shifted.taskStartIndex = marks.taskStartIndex - first;
    shifted.taskStartTime = marks.taskStartTime;
  }
  if (marks.taskEndIndex > 0 && inside(marks.taskEndIndex)) {
    shifted.taskEndIndex = marks.taskEndIndex - first;
    shifted.taskEndTime = marks.taskEndTime - time[first];
  }
  for (int32_t r = 0; r < marks.resetCount; ++r) {
    const int32_t index = marks.resetIndex[static_cast<size_t>(r)];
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

void CommitRecording(Dataset& dataset, const SampleRows& rows, int recording, int32_t first,
                     int32_t n, const MarkTables& marks, const DatasetRowTexts& texts,
                     const std::array<int32_t, kCurveCount>& present) {
  PrepareSlot(dataset);
  EnsureSlotArrays(dataset, n);
  CommitSlot(dataset, n, rows.time(), rows.curves(recording),
             std::u16string(CutUnits(texts.subject, 31)),
             std::u16string(CutUnits(texts.startDateTime, 31)), first);
  dataset.curvePresent = present;
  marks.CopyTo(dataset);
}

}  // namespace

int32_t EstimateIntervalMs(const int32_t* time, int32_t sampleCount) {
  for (int32_t seconds = 10, limit = 800; limit <= 5800; seconds += 10, limit += 1000) {
    int32_t i = 0;
    while (i < sampleCount && time[i] < seconds) ++i;
    if (i == sampleCount || i == 0) return 0;
    const int32_t v = static_cast<int32_t>((int64_t{time[i]} * 1000 / i + 50) / 100 * 100);
    if (v < limit) return v;
  }
  return 0;
}

int ReadAveragedResultFile(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
                           const std::string& path, FileEncoding encoding, int slot) {
  TextReader reader;
  if (!reader.Open(path, encoding)) {
    prompts.Tell(msg::kCannotAccess);
    return 0;
  }
  ResultPreamble preamble(store, slot);
  std::optional<SampleRows> rows;
  const char16_t* failure =
      ScanResultFile(reader, preamble, rows, [](const ResultPreamble&) { return 1; });
  if (preamble.derivative()) combos.curveMode = 0;
  DeviceKind kind = store.deviceKind;
  if (!failure) failure = CheckDeviceKind(store, slot, preamble.roles().curvePresent(), kind);
  if (failure) {
    prompts.Tell(failure);
    return 0;
  }
  Dataset& dataset = store.slots[static_cast<size_t>(slot)];
  const int32_t n = rows->sampleCount();
  CommitRecording(dataset, *rows, 0, 0, n, rows->marks(), {}, preamble.roles().curvePresent());
  dataset.intervalMs =
      preamble.interval() ? *preamble.interval() : EstimateIntervalMs(dataset.time.data(), n);
  if (slot == 0) {
    store.deviceKind = kind;
    store.derivativeData = preamble.derivative() ? 1 : 0;
  }
  prompts.PumpOnce();
  return 1;
}

int ReadComparisonResultFile(Prompts& prompts, DatasetStore& store, ModeCombos& combos,
                             const std::string& path, FileEncoding encoding, int firstSlot) {
  combos.analysisMode = 1;
  TextReader reader;
  if (!reader.Open(path, encoding)) {
    prompts.Tell(msg::kCannotAccess);
    return 0;
  }
  ResultPreamble preamble(store, firstSlot);
  std::optional<SampleRows> rows;
  const int room = kSlotCount - firstSlot;
  const auto count = [room](const ResultPreamble& p) { return std::min(p.recordingCount(), room); };
  const char16_t* failure = ScanResultFile(reader, preamble, rows, count);
  if (preamble.derivative()) combos.curveMode = 0;
  const int m = count(preamble);
  if (!failure && m < 1) failure = msg::kNoSamples;
  for (int j = 0; !failure && j < m; ++j) {
    if (rows->firstValue(j) < 0) failure = msg::kNoSamples;
  }
  const auto& present = preamble.roles().curvePresent();
  DeviceKind kind = store.deviceKind;
  if (!failure) failure = CheckDeviceKind(store, firstSlot, present, kind);
  if (failure) {
    prompts.Tell(failure);
    return 0;
  }
  const int32_t interval = preamble.interval().value_or(0);
  for (int j = 0; j < m; ++j) {
    const int32_t first = rows->firstValue(j);
    const int32_t n = rows->lastValue(j) - first + 1;
    const auto& texts = preamble.datasetRows();
    const DatasetRowTexts rowTexts =
        j < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(j)] : DatasetRowTexts{};
    Dataset& dataset = store.slots[static_cast<size_t>(firstSlot + j)];
    CommitRecording(dataset, *rows, j, first, n,
                    ShiftMarks(rows->marks(), first, n, rows->time().data()), rowTexts, present);
    dataset.intervalMs = interval;
  }
  if (firstSlot == 0) {
    store.deviceKind = kind;
    store.derivativeData = preamble.derivative() ? 1 : 0;
  }
  prompts.PumpOnce();
  return m;
}

}  // namespace pallvane
