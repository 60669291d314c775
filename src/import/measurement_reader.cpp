#include "import/measurement_reader.h"

#include "import/field_scanner.h"
#include "import/messages.h"
#include "import/sample_rows.h"
#include "text/numbers.h"
#include "text/utf.h"

namespace pallvane {

namespace {

constexpr size_t kDatePartUnits = 15;

// The header lines 0..4 of an instrument file, then its data rows.
class MeasurementParser {
 public:
  MeasurementParser(const DatasetStore& store, int slot)
      : store_(store),
        slot_(slot),
        intervalMs_(store.slots[static_cast<size_t>(slot)].intervalMs) {}

  bool OnField(const Field& field) {
    switch (field.line) {
      case 0:
        return OnLine0(field);
      case 1:
        if (field.index == 0) subject_ = field.text;
        return true;
      case 2:
        if (field.index == 11 && slot_ == 0) ReadModelMarker(field.text);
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
    if (failure_) return failure_;
    if (rowsState_ == RowsState::Refused || rows_.sampleCount() < 1) return msg::kNoSamples;
    if (!modelKind_) modelKind_ = DeviceKindFromCurves(roles_.curvePresent());
    if (!modelKind_) return msg::kNoDeviceKind;
    if (slot_ != 0 && *modelKind_ != store_.deviceKind) return msg::kKindMismatch;
    return nullptr;
  }

  void Commit(DatasetStore& store) const {
    Dataset& dataset = store.slots[static_cast<size_t>(slot_)];
    PrepareSlot(dataset);
    const int32_t n = rows_.sampleCount();
    EnsureSlotArrays(dataset, n);
    const std::u16string startDateTime = date_[0] + date_[1] + date_[2];
    CommitSlot(dataset, n, rows_.time(), rows_.curves(), std::u16string(CutUnits(subject_, 31)),
               std::u16string(CutUnits(startDateTime, 31)));
    dataset.curvePresent = roles_.curvePresent();
    rows_.marks().CopyTo(dataset);
    dataset.intervalMs = intervalMs_;
    if (slot_ == 0) store.deviceKind = *modelKind_;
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
    if (field.endsLine && !accepted_) return Fail(msg::kUnknownFormat);
    return true;
  }

  bool OnLine3(const Field& field) {
    if (field.index != 1 || field.endsLine) return true;
    const int32_t interval = ParseLeadingInt(field.text);
    if (interval < 200 || interval % 100 != 0) return Fail(msg::kBadInterval);
    if (slot_ != 0 && interval != store_.sharedIntervalMs()) return Fail(msg::kIntervalMismatch);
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

  const DatasetStore& store_;
  int slot_;
  int32_t intervalMs_;
  bool accepted_ = false;
  const char16_t* failure_ = nullptr;
  std::u16string subject_;
  std::u16string date_[3];
  std::optional<DeviceKind> modelKind_;
  ColumnRoles roles_;
  SampleRows rows_{RowRules{}};
  RowsState rowsState_ = RowsState::Reading;
};

}  // namespace

std::optional<DeviceKind> DeviceKindFromCurves(const std::array<int32_t, kCurveCount>& present) {
  for (Curve c : {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35, Curve::OxHb4, Curve::DxHb4}) {
    if (present[CurveIndex(c)]) return DeviceKind::Brain;
  }
  for (Curve c : {Curve::OxHb, Curve::DxHb, Curve::ToHb}) {
    if (present[CurveIndex(c)]) return DeviceKind::Muscle;
  }
  return std::nullopt;
}

int ReadMeasurementFile(Prompts& prompts, DatasetStore& store, const std::string& path,
                        FileEncoding encoding, int slot) {
  TextReader reader;
  if (!reader.Open(path, encoding)) {
    prompts.Tell(msg::kCannotAccess);
    return 0;
  }
  MeasurementParser parser(store, slot);
  ScanFields(reader, [&](const Field& field) { return parser.OnField(field); });
  if (const char16_t* failure = parser.Finish()) {
    prompts.Tell(failure);
    return 0;
  }
  parser.Commit(store);
  prompts.PumpOnce();
  return 1;
}

}  // namespace pallvane
