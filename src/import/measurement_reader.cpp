#include "import/measurement_reader.h"

#include "import/field_scanner.h"
#include "import/messages.h"
#include "import/sample_rows.h"
#include "text/numbers.h"
#include "text/utf.h"

namespace pallvane {

namespace {

constexpr size_t kDatePartUnits = 15;
constexpr size_t kMaxHeaderUnits = 31;

// The header lines 0..4 of an instrument file, then its data rows.
class MeasurementParser {
 public:
  MeasurementParser(const SetContext& context, int32_t expectedRows)
      : context_(context), rows_(RowRules{}, expectedRows) {}

  // Returns false once no further field is wanted, after a failure or when the rows leave the
  // `Reading` state.
  bool OnField(const Field& field) {
    switch (field.line) {
      case 0:
        return OnLine0(field);
      case 1:
        if (field.index == 0) subject_ = field.text;
        return true;
      case 2:
        // For a set that already has recordings the marker is ignored, and `Finish` takes the kind
        // from the curves instead.
        if (field.index == 11 && context_.empty) ReadModelMarker(field.text);
        return true;
      case 3:
        return OnLine3(field);
      case 4:
        roles_.AddHeader(field.index, field.text);
        if (field.endsLine) roles_.Finish();
        return true;
      default:
        rowsState_ = rows_.OnField(roles_, field);
        return rowsState_ == RowsState::Reading;
    }
  }

  // The message of a failure found while scanning, or of the end state; nullptr on success.
  const char16_t* Finish() {
    // A failure from the header goes first, since the scan stopped there and the missing samples
    // are only its consequence.
    if (failure_) return failure_;
    if (rowsState_ == RowsState::Refused || rows_.sampleCount() < 1) return msg::kNoSamples;
    if (!modelKind_) modelKind_ = DeviceKindFromCurves(roles_.curvePresent());
    if (!modelKind_) return msg::kNoDeviceKind;
    if (!context_.empty && *modelKind_ != context_.deviceKind) return msg::kKindMismatch;
    return nullptr;
  }

  // The recording read; the parser is spent.
  void TakeInto(ReadOutcome& outcome) {
    Recording recording;
    // Assigns just the base part of the recording, which holds the marks; the other members are
    // filled below.
    static_cast<RecordingMarks&>(recording) = rows_.marks();
    rows_.TakeSeries(0, 0, rows_.sampleCount(), recording.time, recording.curve);
    recording.curvePresent = roles_.curvePresent();
    recording.subjectName = CutUnits(subject_, kMaxHeaderUnits);
    // Three parts of up to 15 units make 45 at most, so the joined text is cut again to 31.
    recording.startDateTime = CutUnits(date_[0] + date_[1] + date_[2], kMaxHeaderUnits);
    recording.intervalMs = intervalMs_;
    outcome.deviceKind = *modelKind_;
    outcome.recordings.push_back(std::move(recording));
  }

  const std::optional<int32_t>& intervalRead() const { return intervalRead_; }
  std::optional<DeviceKind> kindOfCurves() const {
    return DeviceKindFromCurves(roles_.curvePresent());
  }

 private:
  bool OnLine0(const Field& field) {
    if (field.index == 0 && !field.endsLine) {
      accepted_ = field.text == u"氏名";
      if (!accepted_) return Fail(msg::kNotInstrumentFile);
    }
    if (field.index >= 5 && field.index <= 7) {
      date_[field.index - 5] = CutUnits(field.text, kDatePartUnits);
    }
    // A first line with a single field skips the check above and leaves `accepted_` false, so it
    // ends here with the message for an unknown format.
    if (field.endsLine && !accepted_) return Fail(msg::kUnknownFormat);
    return true;
  }

  bool OnLine3(const Field& field) {
    // A second field that also ends the line is not taken as an interval; `intervalMs_` then stays
    // 0.
    if (field.index != 1 || field.endsLine) return true;
    const int32_t interval = ParseLeadingInt(field.text);
    // 200 and 300 pass; 100 is too small and 250 is no multiple of 100.
    if (interval < 200 || interval % 100 != 0) return Fail(msg::kBadInterval);
    // Stored before the comparison with the set, so the interval is reported even when it does not
    // match.
    intervalRead_ = interval;
    if (!context_.empty && interval != context_.intervalMs) return Fail(msg::kIntervalMismatch);
    intervalMs_ = interval;
    return true;
  }

  void ReadModelMarker(std::u16string_view text) {
    if (text == u"Vq27") modelKind_ = DeviceKind::Brain;
    if (text == u"Vq28") modelKind_ = DeviceKind::Muscle;
  }

  bool Fail(const char16_t* message) {
    failure_ = message;
    return false;
  }

  // A reference: the context must outlive the parser.
  const SetContext& context_;
  int32_t intervalMs_ = 0;  // 0 when the file states no interval
  std::optional<int32_t> intervalRead_;
  bool accepted_ = false;
  const char16_t* failure_ = nullptr;
  std::u16string subject_;
  std::u16string date_[3];
  std::optional<DeviceKind> modelKind_;
  ColumnRoles roles_;
  SampleRows rows_;
  RowsState rowsState_ = RowsState::Reading;
};

}  // namespace

std::optional<DeviceKind> DeviceKindFromCurves(const std::array<int32_t, kCurveCount>& present) {
  // Checked first, so a single one of these curves makes the kind `Brain` even when `OxHb`, `DxHb`
  // or `ToHb` is present too.
  for (Curve c : {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35, Curve::OxHb4, Curve::DxHb4}) {
    if (present[CurveIndex(c)]) return DeviceKind::Brain;
  }
  for (Curve c : {Curve::OxHb, Curve::DxHb, Curve::ToHb}) {
    if (present[CurveIndex(c)]) return DeviceKind::Muscle;
  }
  return std::nullopt;
}

ReadOutcome ReadMeasurement(std::string_view bytes, FileEncoding encoding,
                            const SetContext& context) {
  SpanInput input(bytes);
  return ReadMeasurement(input, encoding, context);
}

ReadOutcome ReadMeasurement(ByteInput& input, FileEncoding encoding, const SetContext& context) {
  ReadOutcome outcome;
  // The line count includes the header, so as the expected number of rows it is only an estimate.
  MeasurementParser parser(context, CountLines(input));
  TextReader reader(input, encoding);
  ScanFields(reader, [&](const Field& field) { return parser.OnField(field); });
  // The interval and the kind of the curves are filled in whether or not the file is then refused.
  if (parser.intervalRead()) outcome.intervalsRead.push_back(*parser.intervalRead());
  outcome.kindOfCurves = parser.kindOfCurves();
  outcome.failure = parser.Finish();
  // `TakeInto` dereferences `modelKind_`, which is certain to be set only when `Finish` returned
  // no message.
  if (outcome.ok()) parser.TakeInto(outcome);
  return outcome;
}

}  // namespace pallvane
