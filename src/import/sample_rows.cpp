#include "import/sample_rows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "text/numbers.h"

namespace pallvane {

namespace {

constexpr int32_t kWorkingStep = 4096;  // growth beyond the expected rows

struct HeaderKey {
  std::u16string_view text;
  ColumnRole role;
};

constexpr ColumnRole CurveRole(Curve c) {
  return static_cast<ColumnRole>(static_cast<int>(ColumnRole::FirstCurve) + CurveIndex(c));
}

constexpr HeaderKey kHeaderKeys[] = {
    {u"START/END", ColumnRole::Mark},
    {u"時間", ColumnRole::Time},
    {u"No", ColumnRole::Number},
    {u"oxhb-35", CurveRole(Curve::OxHb35)},
    {u"oxhb-35[mM]", CurveRole(Curve::OxHb35)},
    {u"dxhb-35", CurveRole(Curve::DxHb35)},
    {u"dxhb-35[mM]", CurveRole(Curve::DxHb35)},
    {u"oxhb-4", CurveRole(Curve::OxHb4)},
    {u"oxhb-4[mM]", CurveRole(Curve::OxHb4)},
    {u"dxhb-4", CurveRole(Curve::DxHb4)},
    {u"dxhb-4[mM]", CurveRole(Curve::DxHb4)},
    {u"oxhb", CurveRole(Curve::OxHb)},
    {u"oxhb[mM]", CurveRole(Curve::OxHb)},
    {u"dxhb", CurveRole(Curve::DxHb)},
    {u"dxhb[mM]", CurveRole(Curve::DxHb)},
    {u"StO2", CurveRole(Curve::StO2)},
    {u"StO2[%]", CurveRole(Curve::StO2)},
    {u"StO2-35", CurveRole(Curve::StO2)},
};

// The units every key starts with: most fields of a header line start with none of them.
constexpr std::u16string_view kKeyStarts = u"S時Nod";

constexpr bool EveryKeyStartsWithOneOf(std::u16string_view starts) {
  for (const HeaderKey& key : kHeaderKeys) {
    if (starts.find(key.text[0]) == std::u16string_view::npos) return false;
  }
  return true;
}
static_assert(EveryKeyStartsWithOneOf(kKeyStarts));

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void ColumnRoles::AddHeader(int64_t column, std::u16string_view header) {
  static_assert(std::size(kHeaderKeys) == kKeyCount);
  if (header.empty() || kKeyStarts.find(header[0]) == std::u16string_view::npos) return;
  for (size_t k = 0; k < std::size(kHeaderKeys); ++k) {
    if (header != kHeaderKeys[k].text) continue;
    keyColumn_[k] = column;
    if (kHeaderKeys[k].role == ColumnRole::Time) sawTimeKey_ = true;
    const ColumnRole role = kHeaderKeys[k].role;
    if (role >= ColumnRole::FirstCurve) {
      curvePresent_[static_cast<size_t>(role) - static_cast<size_t>(ColumnRole::FirstCurve)] = 1;
    }
  }
  const auto present = [&](Curve c) { return curvePresent_[CurveIndex(c)] != 0; };
  if (present(Curve::OxHb35) && present(Curve::DxHb35))
    curvePresent_[CurveIndex(Curve::ToHb35)] = 1;
  if (present(Curve::OxHb) && present(Curve::DxHb)) curvePresent_[CurveIndex(Curve::ToHb)] = 1;
}

void ColumnRoles::Use(int64_t column, ColumnUse use) {
  if (static_cast<int64_t>(uses_.size()) <= column) uses_.resize(static_cast<size_t>(column) + 1);
  uses_[static_cast<size_t>(column)] = use;
}

void ColumnRoles::Finish(int recordingCount) {
  uses_.clear();
  for (size_t k = 0; k < std::size(kHeaderKeys); ++k) {
    const int64_t column = keyColumn_[k];
    if (column < 0) continue;
    const ColumnRole role = kHeaderKeys[k].role;
    const int width = role >= ColumnRole::FirstCurve ? recordingCount : 1;
    for (int j = 0; j < width; ++j) Use(column + j, {role, static_cast<uint8_t>(j)});
  }
}

int32_t ParseTimeField(std::u16string_view text, bool signedTime) {
  std::u16string unsignedText;
  const bool negative = signedTime && text.find(u'-') != std::u16string_view::npos;
  if (negative) {
    unsignedText.assign(text);
    std::erase(unsignedText, u'-');
    text = unsignedText;
  }
  const size_t colon1 = text.find(u':');
  const size_t colon2 = colon1 == std::u16string_view::npos ? colon1 : text.find(u':', colon1 + 1);
  int64_t seconds = int64_t{ParseLeadingInt(text)} * 3600;
  if (colon2 != std::u16string_view::npos) {
    seconds += int64_t{ParseLeadingInt(text.substr(colon1 + 1))} * 60;
    seconds += ParseLeadingInt(text.substr(colon2 + 1));
  }
  // Bounded here, so that no later sum or difference of times overflows.
  seconds = std::clamp<int64_t>(seconds, -kMaxTimeSeconds, kMaxTimeSeconds);
  return Saturate(negative ? -seconds : seconds);
}

int32_t CountLines(ByteInput& input) {
  constexpr size_t kStep = 64 * 1024;
  int64_t lines = 0;
  input.Rewind();
  for (std::string_view bytes = input.Peek(kStep); !bytes.empty(); bytes = input.Peek(kStep)) {
    for (const char *p = bytes.data(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p) {
      ++lines;
    }
    input.Skip(bytes.size());
  }
  input.Rewind();
  return static_cast<int32_t>(std::min<int64_t>(lines, kMaxSampleNumber));
}

namespace {

// Room a recording may keep beyond its samples, from the rows counted before reading.
constexpr size_t kSpareSamples = 64;

}  // namespace

SampleRows::SampleRows(RowRules rules, int32_t expectedRows)
    : rules_(rules),
      curves_(static_cast<size_t>(rules.recordingCount)),
      firstValue_(static_cast<size_t>(rules.recordingCount), -1),
      lastValue_(static_cast<size_t>(rules.recordingCount), -1) {
  // Room for every row and the one after the last, so that a well-formed file never regrows. The
  // recordings of a comparison file grow with their own values: rows may hold none of them.
  const auto capacity = static_cast<size_t>(std::max(expectedRows, 0)) + 2;
  time_.reserve(capacity);
  if (rules.recordingCount != 1) return;
  for (auto& series : curves_.front()) series.reserve(capacity);
}

void SampleRows::TakeSeries(int recording, int32_t first, int32_t n, std::vector<int32_t>& time,
                            CurveBuffers& curves) {
  const auto from = static_cast<size_t>(first);
  const auto count = static_cast<size_t>(n);
  const auto take = [&](auto& source, auto& target) {
    if (from == 0 && count <= source.size()) {
      source.resize(count);
      target = std::move(source);
      // The room reserved for lines that held no sample (blank lines, lines after the data) is
      // given back rather than kept with the recording for as long as it is loaded.
      if (target.capacity() - count > count / 4 + kSpareSamples) target.shrink_to_fit();
    } else {
      target.assign(source.begin() + static_cast<std::ptrdiff_t>(from),
                    source.begin() + static_cast<std::ptrdiff_t>(from + count));
    }
  };
  // A curve holds values up to its last one: zeros beyond it, as where a row holds none.
  for (auto& series : curves_[static_cast<size_t>(recording)]) {
    if (series.size() < from + count) series.resize(from + count, 0.0f);
  }
  // Several recordings share the time column: only the last one may take it over.
  if (recording + 1 == rules_.recordingCount) {
    take(time_, time);
  } else {
    time.assign(time_.begin() + static_cast<std::ptrdiff_t>(from),
                time_.begin() + static_cast<std::ptrdiff_t>(from + count));
  }
  for (int k = 0; k < kCurveCount; ++k) {
    take(curves_[static_cast<size_t>(recording)][static_cast<size_t>(k)],
         curves[static_cast<size_t>(k)]);
  }
}

RowsState SampleRows::OnField(const ColumnRoles& roles, const Field& field) {
  RowsState state = RowsState::Reading;
  const ColumnUse use = roles.At(field.index);
  switch (use.role) {
    case ColumnRole::None:
      break;
    case ColumnRole::Mark:
      rowMarks_ = ClassifyMarkField(field.text);
      break;
    case ColumnRole::Time:
      if (field.text.empty()) return RowsState::Ended;
      rowTime_ = ParseTimeField(field.text, rules_.signedTime);
      break;
    case ColumnRole::Number:
      if (field.text.empty()) return RowsState::Ended;
      if (!StoreNumber(field.text)) return RowsState::Refused;
      break;
    default:
      StoreCurve(static_cast<int>(use.role) - static_cast<int>(ColumnRole::FirstCurve),
                 use.recording, field.text);
      break;
  }
  if (field.endsLine) {
    rowMarks_ = MarkField{};
    rowTime_ = 0;
    rowIndex_ = -1;
  }
  return state;
}

bool SampleRows::StoreNumber(std::u16string_view text) {
  const int32_t number = std::max(ParseLeadingInt(text), 1);
  ++rowsNumbered_;
  if (number > kMaxSampleNumber || number > rowsNumbered_ + kMaxSampleGap) return false;
  Grow(number);
  rowIndex_ = number - 1;
  time_[static_cast<size_t>(rowIndex_)] = rowTime_;
  ApplyRowMarks(rowMarks_, rowIndex_, time_.data(), marks_);
  sampleCount_ = number;
  return true;
}

void SampleRows::StoreCurve(int k, int recording, std::u16string_view text) {
  if (rowIndex_ < 0) return;  // curve columns come after the number column
  if (rules_.skipEmptyCells && text.empty()) return;
  const auto r = static_cast<size_t>(recording);
  if (firstValue_[r] < 0 || rowIndex_ < firstValue_[r]) firstValue_[r] = rowIndex_;
  lastValue_[r] = std::max(lastValue_[r], rowIndex_);
  CurveBuffers& curves = curves_[r];
  const auto i = static_cast<size_t>(rowIndex_);
  const float value = ParseLeadingFloat(text);
  ValueAt(curves, k, i) = value;
  // The totals are the sums of the oxygenated value already read on this row and this one.
  if (k == CurveIndex(Curve::DxHb35)) {
    ValueAt(curves, CurveIndex(Curve::ToHb35), i) =
        ValueAt(curves, CurveIndex(Curve::OxHb35), i) + value;
  } else if (k == CurveIndex(Curve::DxHb)) {
    ValueAt(curves, CurveIndex(Curve::ToHb), i) =
        ValueAt(curves, CurveIndex(Curve::OxHb), i) + value;
  }
}

namespace {

// Makes `need` values exist, zero where no row has written yet. Within the room already reserved
// the column grows by runs of rows at a time, not one value per row.
template <typename T>
void GrowTo(std::vector<T>& values, size_t need) {
  if (need <= values.size()) return;
  constexpr size_t kRun = 1024;
  const size_t room = values.capacity();
  values.resize(need <= room ? std::min(std::max(need, values.size() + kRun), room) : need, T{});
}

}  // namespace

// The value of curve k at sample i, the curve grown to hold it (zeros before it where no row
// wrote it).
float& SampleRows::ValueAt(CurveBuffers& curves, int k, size_t i) {
  std::vector<float>& series = curves[static_cast<size_t>(k)];
  GrowTo(series, i + 1);
  return series[i];
}

// Makes time index `number` and the one after it exist.
void SampleRows::Grow(int32_t number) {
  const auto need = static_cast<size_t>(number) + 1;
  if (need > time_.capacity()) time_.reserve(need + kWorkingStep);
  GrowTo(time_, need);
}

}  // namespace pallvane
