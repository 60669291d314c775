#include "import/snirf_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/hdf5_image.h"
#include "import/hdf5_support.h"
#include "import/messages.h"
#include "text/utf.h"

namespace pallvane {

namespace {

constexpr std::string_view kHdf5Signature("\x89HDF\r\n\x1a\n", kHdf5SignatureSize);
constexpr double kShortChannelMm = 10.0;
constexpr int32_t kProcessedDataType = 99999;
constexpr size_t kMaxHeaderUnits = 31;
constexpr int kMaxGroups = 4096;  // data, measurementList and stim groups looked for

// ---- Reading datasets -----------------------------------------------------------------------

bool Exists(hid_t parent, const std::string& name) {
  return H5Lexists(parent, name.c_str(), H5P_DEFAULT) > 0;
}

// Whether the bit fields of a number type lie inside its bytes. The library converts by them
// without checking, and a broken one has made it read far beyond the value.
bool NumberFieldsFit(hid_t type, H5T_class_t kind, size_t typeSize) {
  const size_t bits = typeSize * 8;
  const size_t precision = H5Tget_precision(type);
  const int offset = H5Tget_offset(type);
  if (precision == 0 || offset < 0 || static_cast<size_t>(offset) + precision > bits) return false;
  if (kind != H5T_FLOAT) return true;
  size_t sign = 0, exponent = 0, exponentBits = 0, mantissa = 0, mantissaBits = 0;
  if (H5Tget_fields(type, &sign, &exponent, &exponentBits, &mantissa, &mantissaBits) < 0) {
    return false;
  }
  return sign < bits && exponentBits > 0 && exponent + exponentBits <= bits && mantissaBits > 0 &&
         mantissa + mantissaBits <= bits;
}

// How many values a dataset's extent holds, and its rank; negative where the library cannot tell.
struct Extent {
  hssize_t count = -1;
  int rank = -1;
};

Extent ExtentOf(hid_t space) {
  return {H5Sget_simple_extent_npoints(space), H5Sget_simple_extent_ndims(space)};
}

// Whether the library can read a dataset's storage, of values of `valueBytes` each, as its layout
// describes it.
// - Stored in one piece, or in its object header: the piece must hold all the bytes the extent
//   needs. The library copies them without checking its size, and a fuzzed compact dataset that
//   stored none made it copy from null.
// - In chunks: a chunk must have the extent's dimensions, each of one value or more. A fuzzed
//   scalar dataset stored in chunks of one dimension (which the library never writes) made it map
//   chunks without end until memory ran out.
bool StorageFits(hid_t set, const Extent& extent, size_t valueBytes) {
  const H5Handle creation(H5Dget_create_plist(set), H5Pclose);
  if (!creation.ok() || extent.count < 0) return false;
  const H5D_layout_t layout = H5Pget_layout(creation.get());
  if (layout == H5D_CHUNKED) {
    std::array<hsize_t, H5S_MAX_RANK> chunk{};
    const int rank = extent.rank;
    return rank >= 1 && H5Pget_chunk(creation.get(), H5S_MAX_RANK, chunk.data()) == rank &&
           std::all_of(chunk.begin(), chunk.begin() + rank, [](hsize_t n) { return n >= 1; });
  }
  if (layout != H5D_CONTIGUOUS && layout != H5D_COMPACT) return true;
  return H5Dget_storage_size(set) >= static_cast<uint64_t>(extent.count) * valueBytes;
}

// Datasets larger than this many values are refused: a small file may declare huge dimensions
// that it never stores.
struct Limits {
  hssize_t maxValues;
};

H5Handle OpenDataset(const Hdf5Image& image, hid_t parent, const std::string& name);

// Whether the dimensions multiply to `count`. The library multiplies them without a check: a
// fuzzed extent of 12 x (2^62 + 4) counted 48 values, and its columns were taken for billions.
bool DimensionsMultiplyTo(const std::vector<hsize_t>& shape, hssize_t count) {
  hsize_t product = 1;
  for (const hsize_t n : shape) {
    if (__builtin_mul_overflow(product, n, &product)) return false;
  }
  return product == static_cast<hsize_t>(count);
}

// The values of a numeric dataset as float64 with its dimensions; nothing when it is missing,
// not numeric or too large.
std::optional<std::vector<double>> ReadDoubles(const Hdf5Image& image, hid_t parent,
                                               const std::string& name, const Limits& limits,
                                               std::vector<hsize_t>* dims = nullptr) {
  const H5Handle set = OpenDataset(image, parent, name);
  if (!set.ok()) return std::nullopt;
  const H5Handle type(H5Dget_type(set.get()), H5Tclose);
  const H5Handle space(H5Dget_space(set.get()), H5Sclose);
  if (!type.ok() || !space.ok()) return std::nullopt;
  const H5T_class_t kind = H5Tget_class(type.get());
  if (kind != H5T_FLOAT && kind != H5T_INTEGER) return std::nullopt;
  // A number takes at most 8 bytes (16 for long double); a broken type may claim gigabytes,
  // which the library would allocate for its conversion.
  const size_t typeSize = H5Tget_size(type.get());
  if (typeSize == 0 || typeSize > kMaxNumberBytes || !NumberFieldsFit(type.get(), kind, typeSize)) {
    return std::nullopt;
  }
  const Extent extent = ExtentOf(space.get());
  const auto [count, rank] = extent;
  if (count < 0 || count > limits.maxValues || rank < 0 || rank > 8 ||
      !StorageFits(set.get(), extent, typeSize)) {
    return std::nullopt;
  }
  std::vector<hsize_t> shape(static_cast<size_t>(rank));
  if (H5Sget_simple_extent_dims(space.get(), shape.data(), nullptr) < 0 ||
      !DimensionsMultiplyTo(shape, count)) {
    return std::nullopt;
  }
  std::vector<double> values(static_cast<size_t>(count));
  const hid_t transfer = TransferListFor(values.size(), std::max(typeSize, sizeof(double)));
  if (count > 0 && (transfer < 0 || H5Dread(set.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL,
                                            transfer, values.data()) < 0)) {
    return std::nullopt;
  }
  if (dims) *dims = std::move(shape);
  return values;
}

// A single number (scalar or one value), or nothing.
std::optional<double> ReadNumber(const Hdf5Image& image, hid_t parent, const std::string& name) {
  const auto values = ReadDoubles(image, parent, name, {1});
  if (!values || values->size() != 1) return std::nullopt;
  return values->front();
}

// The object header address of an open group or dataset.
std::optional<uint64_t> HeaderOf(hid_t object) {
  H5O_info_t info;
  if (H5Oget_info2(object, &info, H5O_INFO_BASIC) < 0) return std::nullopt;
  return info.addr;
}

// The object header a link of `parent` names, without loading it: nothing for a missing name or
// an external link (a file the image names is never opened). The library keeps memory it never
// frees when it fails to load a header, so callers check the header against the image first.
std::optional<uint64_t> HeaderNamed(hid_t parent, const std::string& name) {
  H5L_info_t link;
  if (H5Lget_info(parent, name.c_str(), &link, H5P_DEFAULT) < 0) return std::nullopt;
  uint64_t header = link.u.address;
  if (link.type == H5L_TYPE_SOFT) {
    H5O_info_t info;
    if (H5Oget_info_by_name2(parent, name.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0) {
      return std::nullopt;
    }
    header = info.addr;
  } else if (link.type != H5L_TYPE_HARD) {
    return std::nullopt;
  }
  return header;
}

// A group, or an invalid handle where it is missing or its links cannot be looked up safely;
// the latter marks the whole image broken, so that no part of it is taken for the file.
H5Handle OpenGroup(Hdf5Image& image, hid_t parent, const std::string& name) {
  const auto header = HeaderNamed(parent, name);
  if (!header || !image.HeaderFits(*header)) return {H5I_INVALID_HID, H5Gclose};
  H5Handle group(H5Gopen2(parent, name.c_str(), H5P_DEFAULT), H5Gclose);
  if (group.ok() && !image.LinksFit(*header)) return {H5I_INVALID_HID, H5Gclose};
  return group;
}

// A dataset, or an invalid handle where it is missing, names external files for its values or has
// a type other than a number or a string. A SNIRF file holds its data itself, and the library
// decodes an external file list's names from the local heap without bounds.
H5Handle OpenDataset(const Hdf5Image& image, hid_t parent, const std::string& name) {
  const auto header = HeaderNamed(parent, name);
  if (!header || !image.DatasetOpensSafely(*header)) return {H5I_INVALID_HID, H5Dclose};
  return {H5Dopen2(parent, name.c_str(), H5P_DEFAULT), H5Dclose};
}

// A scalar variable-length string, read from the image: stored contiguously or (small
// datasets) in the object header itself.
std::optional<std::string> VariableString(const Hdf5Image& image, hid_t set) {
  const haddr_t offset = H5Dget_offset(set);
  if (offset != HADDR_UNDEF) return image.ContiguousString(offset);
  const auto header = HeaderOf(set);
  return header ? image.CompactString(*header) : std::nullopt;
}

// A single string, variable or fixed length, or nothing.
std::optional<std::string> ReadString(const Hdf5Image& image, hid_t parent,
                                      const std::string& name) {
  const H5Handle set = OpenDataset(image, parent, name);
  if (!set.ok()) return std::nullopt;
  const H5Handle type(H5Dget_type(set.get()), H5Tclose);
  const H5Handle space(H5Dget_space(set.get()), H5Sclose);
  if (!type.ok() || !space.ok() || H5Tget_class(type.get()) != H5T_STRING) return std::nullopt;
  const Extent extent = ExtentOf(space.get());
  if (extent.count != 1) return std::nullopt;
  if (H5Tis_variable_str(type.get()) > 0) return VariableString(image, set.get());
  const H5Handle memory(H5Tcopy(type.get()), H5Tclose);
  if (!memory.ok()) return std::nullopt;
  const size_t size = H5Tget_size(type.get());
  if (size == 0 || size > kMaxStringBytes || !StorageFits(set.get(), extent, size)) {
    return std::nullopt;
  }
  std::string value(size, '\0');
  const hid_t transfer = TransferListFor(1, size);
  if (transfer < 0 ||
      H5Dread(set.get(), memory.get(), H5S_ALL, H5S_ALL, transfer, value.data()) < 0) {
    return std::nullopt;
  }
  value.resize(std::min(value.find('\0'), value.size()));
  while (!value.empty() && value.back() == ' ') value.pop_back();  // space-padded strings
  return value;
}

// ---- The file's content -----------------------------------------------------------------------

enum class Label { HbO, HbR, HbT, StO2 };

struct Column {
  size_t block = 0;  // index into the data blocks
  size_t index = 0;  // column of its dataTimeSeries
  double scale = 1;  // to mM (haemoglobin) or % (StO2)
};

// One source-detector pair and its haemoglobin columns.
struct Pair {
  int source = 0;
  int detector = 0;
  double distanceMm = NAN;  // NaN when the probe gives no positions
  std::map<Label, Column> columns;

  bool HasHaemoglobin() const { return columns.count(Label::HbO) || columns.count(Label::HbR); }
  bool IsShort() const { return distanceMm <= kShortChannelMm; }  // false for NaN
  std::string Name() const {
    return "S" + std::to_string(source) + "_D" + std::to_string(detector);
  }
};

struct Block {
  std::vector<double> table;  // time x columns, row-major
  size_t columns = 0;
  bool transposed = false;  // stored columns x time
};

std::optional<Label> LabelOf(const std::string& text) {
  if (text == "HbO") return Label::HbO;
  if (text == "HbR") return Label::HbR;
  if (text == "HbT") return Label::HbT;
  if (text == "StO2") return Label::StO2;
  return std::nullopt;
}

// The factor to the display unit, or nothing for a unit that is not understood. Readers take
// haemoglobin without a unit as molar.
std::optional<double> ScaleOf(Label label, const std::string& unit) {
  if (label == Label::StO2) {
    if (unit.empty() || unit == "%") return 1.0;
    return std::nullopt;
  }
  if (unit.empty() || unit == "M" || unit == "mol/L") return 1000.0;
  if (unit == "mM" || unit == "mmol/L") return 1.0;
  if (unit == "uM" || unit == "\xC2\xB5M" || unit == "umol/L") return 1e-3;
  return std::nullopt;
}

double LengthScale(const std::optional<std::string>& unit) {
  if (unit == "cm") return 10.0;
  if (unit == "m") return 1000.0;
  return 1.0;  // mm, or none given
}

// Positions as rows of 2 or 3 values, in mm.
std::vector<std::array<double, 3>> Positions(const Hdf5Image& image, hid_t probe, const char* name,
                                             double scale) {
  std::vector<std::array<double, 3>> rows;
  for (const char* suffix : {"3D", "2D"}) {
    std::vector<hsize_t> dims;
    const auto values = ReadDoubles(image, probe, std::string(name) + suffix, {1 << 16}, &dims);
    const size_t width = suffix[0] == '3' ? 3 : 2;
    if (!values || dims.size() != 2 || dims[1] != width) continue;
    for (size_t r = 0; r < dims[0]; ++r) {
      std::array<double, 3> row{};
      for (size_t c = 0; c < width; ++c) row[c] = (*values)[r * width + c] * scale;
      rows.push_back(row);
    }
    return rows;
  }
  return rows;
}

double Distance(const std::vector<std::array<double, 3>>& sources,
                const std::vector<std::array<double, 3>>& detectors, int source, int detector) {
  if (source < 1 || detector < 1 || static_cast<size_t>(source) > sources.size() ||
      static_cast<size_t>(detector) > detectors.size()) {
    return NAN;
  }
  const auto& s = sources[static_cast<size_t>(source - 1)];
  const auto& d = detectors[static_cast<size_t>(detector - 1)];
  return std::hypot(s[0] - d[0], s[1] - d[1], s[2] - d[2]);
}

// The regular time axis: its first time and step in seconds.
struct TimeAxis {
  size_t samples = 0;
  double start = 0;
  double step = 0;
};

// Explicit times must be regular (every step within 1 % of the mean step); two values stand for
// start and step.
std::optional<TimeAxis> AxisOf(const std::vector<double>& time, size_t samples) {
  TimeAxis axis{samples, 0, 0};
  if (samples < 2) return std::nullopt;
  if (time.size() == 2 && samples != 2) {
    axis.start = time[0];
    axis.step = time[1];
  } else if (time.size() == samples) {
    axis.start = time[0];
    axis.step = (time.back() - time.front()) / static_cast<double>(samples - 1);
    for (size_t i = 1; i < samples; ++i) {
      if (!(std::abs(time[i] - time[i - 1] - axis.step) <= axis.step * 0.01)) return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(axis.start) || !(axis.step >= 0.001) ||
      axis.step * static_cast<double>(samples) > 1e9) {
    return std::nullopt;
  }
  return axis;
}

struct Content {
  std::optional<TimeAxis> axis;
  std::vector<Block> blocks;
  std::vector<Pair> pairs;  // in the order of their first column
};

// Reads data1, data2, ... on the first block's time axis.
bool ReadBlocks(Hdf5Image& image, hid_t nirs, const Limits& limits, Content& content) {
  for (int b = 1; b <= kMaxGroups; ++b) {
    const H5Handle data = OpenGroup(image, nirs, "data" + std::to_string(b));
    if (!data.ok()) break;
    std::vector<hsize_t> dims;
    auto table = ReadDoubles(image, data.get(), "dataTimeSeries", limits, &dims);
    const auto time = ReadDoubles(image, data.get(), "time", limits);
    if (!table || !time || dims.empty() || dims.size() > 2) continue;
    if (dims.size() == 1) dims.push_back(1);
    Block block{std::move(*table), static_cast<size_t>(dims[1]), false};
    size_t samples = static_cast<size_t>(dims[0]);
    // Some writers store channels x time; the time axis tells.
    if (time->size() != samples && time->size() == dims[1] && time->size() != 2) {
      samples = static_cast<size_t>(dims[1]);
      block.columns = static_cast<size_t>(dims[0]);
      block.transposed = true;
    }
    if (!content.axis) content.axis = AxisOf(*time, samples);
    if (!content.axis || content.axis->samples != samples) continue;
    const size_t blockIndex = content.blocks.size();
    content.blocks.push_back(std::move(block));
    for (size_t c = 0; c < content.blocks.back().columns && c < kMaxGroups; ++c) {
      const H5Handle entry =
          OpenGroup(image, data.get(), "measurementList" + std::to_string(c + 1));
      if (!entry.ok()) continue;
      const auto type = ReadNumber(image, entry.get(), "dataType");
      const auto label = LabelOf(ReadString(image, entry.get(), "dataTypeLabel").value_or(""));
      const auto source = ReadNumber(image, entry.get(), "sourceIndex");
      const auto detector = ReadNumber(image, entry.get(), "detectorIndex");
      if (type != kProcessedDataType || !label || !source || !detector ||
          !(std::abs(*source) < 1e6) || !(std::abs(*detector) < 1e6)) {
        continue;
      }
      const std::string unit = ReadString(image, entry.get(), "dataUnit").value_or("");
      const auto scale = ScaleOf(*label, unit);
      if (!scale) continue;
      const int s = static_cast<int>(*source), d = static_cast<int>(*detector);
      auto pair = std::find_if(content.pairs.begin(), content.pairs.end(),
                               [&](const Pair& p) { return p.source == s && p.detector == d; });
      if (pair == content.pairs.end()) {
        content.pairs.push_back({s, d, NAN, {}});
        pair = content.pairs.end() - 1;
      }
      pair->columns.emplace(*label, Column{blockIndex, c, *scale});
    }
  }
  return content.axis.has_value();
}

// ---- The recording ------------------------------------------------------------------------------

struct Choice {
  const Pair* deep = nullptr;
  const Pair* superficial = nullptr;
};

Choice ChoosePairs(const std::vector<Pair>& pairs, std::string_view wanted,
                   std::vector<std::string>& longNames) {
  std::vector<const Pair*> longPairs, shortPairs;
  for (const Pair& pair : pairs) {
    if (!pair.HasHaemoglobin()) continue;
    (pair.IsShort() ? shortPairs : longPairs).push_back(&pair);
  }
  Choice choice;
  for (const Pair* pair : longPairs) longNames.push_back(pair->Name());
  if (longPairs.empty()) return choice;
  choice.deep = longPairs.front();
  for (const Pair* pair : longPairs) {
    if (pair->Name() == wanted) choice.deep = pair;
  }
  for (const Pair* pair : shortPairs) {
    if (!choice.superficial || (pair->source == choice.deep->source &&
                                choice.superficial->source != choice.deep->source)) {
      choice.superficial = pair;
    }
  }
  return choice;
}

// Copies a column into a curve in the display unit; NaN and infinities (no measurement) become 0.
void FillCurve(const Content& content, const Column& column, std::vector<float>& curve) {
  const Block& block = content.blocks[column.block];
  const size_t samples = content.axis->samples;
  curve.resize(samples);
  for (size_t i = 0; i < samples; ++i) {
    const double value = block.transposed ? block.table[column.index * samples + i]
                                          : block.table[i * block.columns + column.index];
    curve[i] = std::isfinite(value) ? static_cast<float>(value * column.scale) : 0.0f;
  }
}

void SetCurve(Recording& recording, Curve curve, const Content& content, const Column& column) {
  FillCurve(content, column, recording.curve[CurveIndex(curve)]);
  recording.curvePresent[CurveIndex(curve)] = 1;
}

// HbO and HbR of a pair on two curves, and HbT (as HbO + HbR where the file has none) on a
// third where there is one.
void SetHaemoglobin(Recording& recording, const Pair& pair, const Content& content,
                    std::array<std::optional<Curve>, 3> curves) {
  const auto column = [&](Label label) -> const Column* {
    const auto it = pair.columns.find(label);
    return it == pair.columns.end() ? nullptr : &it->second;
  };
  if (column(Label::HbO)) SetCurve(recording, *curves[0], content, *column(Label::HbO));
  if (column(Label::HbR)) SetCurve(recording, *curves[1], content, *column(Label::HbR));
  if (!curves[2]) return;
  if (column(Label::HbT)) {
    SetCurve(recording, *curves[2], content, *column(Label::HbT));
  } else if (column(Label::HbO) && column(Label::HbR)) {
    auto& total = recording.curve[CurveIndex(*curves[2])];
    const auto& oxy = recording.curve[CurveIndex(*curves[0])];
    const auto& deoxy = recording.curve[CurveIndex(*curves[1])];
    total.resize(oxy.size());
    for (size_t i = 0; i < oxy.size(); ++i) total[i] = oxy[i] + deoxy[i];
    recording.curvePresent[CurveIndex(*curves[2])] = 1;
  }
}

// The sample at a time on the axis, or -1 outside the recording.
int32_t SampleAt(const TimeAxis& axis, double seconds) {
  const double position = std::round((seconds - axis.start) / axis.step);
  if (!(position >= 0 && position < static_cast<double>(axis.samples))) return -1;
  return static_cast<int32_t>(position);
}

bool IsDigitName(const std::string& name) {
  return name.size() == 1 && name[0] >= '1' && name[0] <= '9';
}

bool SameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

void Append(int32_t value, int32_t& count, std::array<int32_t, kMaxMarks>& list) {
  if (count < kMaxMarks) list[static_cast<size_t>(count++)] = value;
}

// The stimuli as marks; without a task start stimulus the task starts at the first sample.
void ReadMarks(Hdf5Image& image, hid_t nirs, const TimeAxis& axis, Recording& recording) {
  std::optional<int32_t> start, end;
  for (int s = 1; s <= kMaxGroups; ++s) {
    const H5Handle stim = OpenGroup(image, nirs, "stim" + std::to_string(s));
    if (!stim.ok()) break;
    const std::string name = ReadString(image, stim.get(), "name").value_or("");
    std::vector<hsize_t> dims;
    const auto data = ReadDoubles(image, stim.get(), "data", {1 << 20}, &dims);
    if (!data || data->empty()) continue;
    const size_t width = dims.size() == 2 ? static_cast<size_t>(dims[1]) : data->size();
    if (width < 1) continue;
    for (size_t row = 0; row + width <= data->size(); row += width) {
      const int32_t at = SampleAt(axis, (*data)[row]);
      if (at < 0) continue;
      const double duration = width >= 2 ? (*data)[row + 1] : 0.0;
      if (SameText(name, "START") || SameText(name, "task")) {
        if (start && *start <= at) continue;
        start = at;
        if (duration > 0) end = SampleAt(axis, (*data)[row] + duration);
      } else if (SameText(name, "END")) {
        if (!end || *end < 0) end = at;
      } else if (SameText(name, "RESET")) {
        Append(at, recording.resetCount, recording.resetIndex);
      } else if (IsDigitName(name)) {
        const int digit = name[0] - '1';
        Append(at, recording.numberedMarkCount[digit], recording.numberedMarkIndex[digit]);
      }
    }
  }
  for (int digit = 0; digit < kDigitCount; ++digit) {
    auto& marks = recording.numberedMarkIndex[digit];
    std::sort(marks.begin(), marks.begin() + recording.numberedMarkCount[digit]);
  }
  std::sort(recording.resetIndex.begin(), recording.resetIndex.begin() + recording.resetCount);
  recording.taskStartUnmarked = !start;
  recording.taskStartIndex = start.value_or(0);
  recording.taskStartTime = recording.time[static_cast<size_t>(recording.taskStartIndex)];
  if (end && *end > recording.taskStartIndex) {
    recording.taskEndIndex = *end;
    recording.taskEndTime = recording.time[static_cast<size_t>(*end)];
  }
}

// "YYYY-MM-DD" and "hh:mm:ss..." as the instrument's fields joined: "YYYYMM/DDhh:mm:ss".
std::u16string StartText(const std::optional<std::string>& date,
                         const std::optional<std::string>& time) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!date || std::sscanf(date->c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d/%02d", year % 10000, month % 100, day % 100);
  std::string joined = text;
  if (time && std::sscanf(time->c_str(), "%2d:%2d:%2d", &hour, &minute, &second) == 3) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
    joined += text;
  }
  return FromUtf8(joined);
}

ReadOutcome Refused(const char16_t* message) {
  ReadOutcome outcome;
  outcome.failure = message;
  return outcome;
}

}  // namespace

// The first /nirs group as read from the file: everything a recording takes that does not depend
// on the set it joins or the channel picked.
struct SnirfContent {
  Content data;
  std::optional<std::string> statedKind;
  Recording base;  // time, marks, subject and start; no curves
};

namespace {

// Nothing where the group is missing or holds no long channel with haemoglobin on a regular axis.
std::unique_ptr<SnirfContent> ReadNirs(Hdf5Image& image, hid_t file, const Limits& limits) {
  const H5Handle nirs =
      Exists(file, "nirs") ? OpenGroup(image, file, "nirs") : OpenGroup(image, file, "nirs1");
  if (!nirs.ok()) return nullptr;
  auto content = std::make_unique<SnirfContent>();
  Content& data = content->data;
  if (!ReadBlocks(image, nirs.get(), limits, data)) return nullptr;
  const H5Handle tags = OpenGroup(image, nirs.get(), "metaDataTags");
  const hid_t tagsId = tags.ok() ? tags.get() : nirs.get();
  const H5Handle probe = OpenGroup(image, nirs.get(), "probe");
  if (probe.ok()) {
    const double scale = LengthScale(ReadString(image, tagsId, "LengthUnit"));
    const auto sources = Positions(image, probe.get(), "sourcePos", scale);
    const auto detectors = Positions(image, probe.get(), "detectorPos", scale);
    for (Pair& pair : data.pairs) {
      pair.distanceMm = Distance(sources, detectors, pair.source, pair.detector);
    }
  }
  std::vector<std::string> longNames;
  if (!ChoosePairs(data.pairs, {}, longNames).deep) return nullptr;

  content->statedKind = ReadString(image, tagsId, "DeviceKind");
  const TimeAxis& axis = *data.axis;
  Recording& recording = content->base;
  recording.time.resize(axis.samples);
  for (size_t i = 0; i < axis.samples; ++i) {
    // Whole seconds from the first sample, as the instrument's time column counts them.
    recording.time[i] = static_cast<int32_t>(std::floor(static_cast<double>(i) * axis.step + 1e-6));
  }
  ReadMarks(image, nirs.get(), axis, recording);
  recording.subjectName =
      CutUnits(FromUtf8(ReadString(image, tagsId, "SubjectID").value_or("")), kMaxHeaderUnits);
  recording.startDateTime = CutUnits(StartText(ReadString(image, tagsId, "MeasurementDate"),
                                               ReadString(image, tagsId, "MeasurementTime")),
                                     kMaxHeaderUnits);
  return content;
}

std::unique_ptr<SnirfContent> ReadContent(std::string_view bytes) {
  if (!HasHdf5Signature(bytes)) return nullptr;
  std::optional<Hdf5Image> image = Hdf5Image::Read(bytes);
  if (!image || !image->OpensSafely() || !image->LocalHeapsFit()) return nullptr;
  const Hdf5Session session;
  H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  // The library copies the image: the bytes stay the caller's and no file is touched.
  if (!access.ok() || H5Pset_fapl_core(access.get(), 1 << 16, 0) < 0 ||
      H5Pset_file_image(access.get(), const_cast<char*>(bytes.data()), bytes.size()) < 0) {
    return nullptr;
  }
  const H5Handle file(H5Fopen("snirf-image", H5F_ACC_RDONLY, access.get()), H5Fclose);
  if (!file.ok() || !image->LinksFit(HeaderOf(file.get()))) return nullptr;
  // Compression may make stored values far fewer bytes than values; beyond this a file is no
  // recording this program can hold anyway.
  const Limits limits{static_cast<hssize_t>(std::min<size_t>(bytes.size(), 1u << 26)) * 64 +
                      (1 << 20)};
  std::unique_ptr<SnirfContent> content = ReadNirs(*image, file.get(), limits);
  return image->broken() ? nullptr : std::move(content);
}

}  // namespace

bool HasHdf5Signature(std::string_view bytes) {
  return bytes.starts_with(kHdf5Signature);
}

SnirfFile::SnirfFile(std::string_view bytes) : content_(ReadContent(bytes)) {}

SnirfFile::~SnirfFile() = default;

ReadOutcome SnirfFile::RecordingFor(const SetContext& context, std::string_view channel) const {
  if (!content_) return Refused(msg::kSnirfUnreadable);
  const Content& data = content_->data;
  std::vector<std::string> longNames;
  const Choice choice = ChoosePairs(data.pairs, channel, longNames);
  const std::optional<std::string>& stated = content_->statedKind;
  DeviceKind kind = context.empty ? DeviceKind::Brain : context.deviceKind;
  if (stated == "muscle") kind = DeviceKind::Muscle;
  if (stated == "brain") kind = DeviceKind::Brain;
  const TimeAxis& axis = *data.axis;
  const auto intervalMs = static_cast<int32_t>(std::lround(axis.step * 1000.0));
  ReadOutcome outcome;
  outcome.intervalsRead.push_back(intervalMs);
  outcome.kindOfCurves = kind;
  if (!context.empty && intervalMs != context.intervalMs) return Refused(msg::kIntervalMismatch);
  if (!context.empty && kind != context.deviceKind) return Refused(msg::kKindMismatch);

  Recording recording = content_->base;
  recording.intervalMs = intervalMs;
  for (auto& curve : recording.curve) curve.assign(axis.samples, 0.0f);
  const bool brain = kind == DeviceKind::Brain;
  using Curves = std::array<std::optional<Curve>, 3>;
  SetHaemoglobin(recording, *choice.deep, data,
                 brain ? Curves{Curve::OxHb35, Curve::DxHb35, Curve::ToHb35}
                       : Curves{Curve::OxHb, Curve::DxHb, Curve::ToHb});
  if (brain && choice.superficial) {
    SetHaemoglobin(recording, *choice.superficial, data,
                   Curves{Curve::OxHb4, Curve::DxHb4, std::nullopt});
  }
  const auto sto2 = choice.deep->columns.find(Label::StO2);
  if (sto2 != choice.deep->columns.end()) SetCurve(recording, Curve::StO2, data, sto2->second);
  outcome.deviceKind = kind;
  outcome.snirfChannels = std::move(longNames);
  outcome.recordings.push_back(std::move(recording));
  return outcome;
}

ReadOutcome ReadSnirf(std::string_view bytes, const SetContext& context, std::string_view channel) {
  return SnirfFile(bytes).RecordingFor(context, channel);
}

}  // namespace pallvane
