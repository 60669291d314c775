#include "output/snirf_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <new>
#include <span>

#include "analysis/recompute.h"
#include "analysis/series_read.h"
#include "analysis/smoothing.h"
#include "import/hdf5_support.h"
#include "output/safe_file.h"
#include "text/translation.h"
#include "text/utf.h"

namespace pallvane {

namespace {

// The recordings hold no probe geometry. The channel names give the distances (brain "-35" and
// "-4"; the muscle instrument's haemoglobin comes from its 30 mm detector, raw columns "770/30")
// and the raw columns the wavelengths; the positions are a nominal line through the source.
constexpr double kWavelengths[2] = {770.0, 830.0};
constexpr double kBrainDeepMm = 35.0;
constexpr double kBrainSuperficialMm = 4.0;
constexpr double kMuscleMm = 30.0;
constexpr char kProbeNote[] =
    "nominal probe: the recordings hold no positions; the source sits at (0, 0) and each "
    "detector on the x axis at the distance its channel name gives (deep \"-35\": 35 mm, "
    "superficial \"-4\": 4 mm, muscle: 30 mm); wavelengths 770 and 830 nm as the raw columns "
    "name them";
constexpr int32_t kProcessedDataType = 99999;
// As the result-file export asks and refuses.
constexpr char16_t kApplySmoothingQuestion[] =
    PALLVANE_TR("Messages", "移動平均を出力データに反映しますか？");
constexpr char16_t kExistsMessage[] =
    PALLVANE_TR("Messages", "%s は存在します。ファイル名を変更して下さい。");
constexpr char16_t kStandardCurvesOnly[] = PALLVANE_TR(
    "Messages", "SNIRFファイルには微分データを出力できません。標準のデータを出力します。");
constexpr double kMolarPerMillimolar = 1e-3;

// ---- Series -------------------------------------------------------------------------------

bool IsSuperficial(Curve curve) {
  return curve == Curve::OxHb4 || curve == Curve::DxHb4;
}

const char* LabelOf(Curve curve) {
  static constexpr const char* kLabels[kCurveCount] = {"HbO", "HbR", "HbT", "HbO", "HbR",
                                                       "HbO", "HbR", "HbT", "StO2"};
  return kLabels[CurveIndex(curve)];
}

// The result file's column name, used for the level offsets kept in the metadata.
const char* ColumnNameOf(Curve curve) {
  static constexpr const char* kNames[kCurveCount] = {
      "oxhb-35", "dxhb-35", "tohb-35", "oxhb-4", "dxhb-4", "oxhb", "dxhb", "tohb", "StO2"};
  return kNames[CurveIndex(curve)];
}

// Detector 1 carries the deep (or muscle) channel, detector 2 the superficial one.
SnirfChannel ChannelOf(Curve curve) {
  const bool sto2 = curve == Curve::StO2;
  return {curve, LabelOf(curve), sto2 ? "%" : "M", IsSuperficial(curve) ? 2 : 1, {}};
}

// The distances of the detectors that carry data, detector 1 first.
std::vector<double> DetectorDistances(DeviceKind kind, const std::vector<SnirfChannel>& channels) {
  if (kind == DeviceKind::Muscle) return {kMuscleMm};
  const bool superficial = std::any_of(channels.begin(), channels.end(),
                                       [](const SnirfChannel& c) { return c.detector == 2; });
  return superficial ? std::vector<double>{kBrainDeepMm, kBrainSuperficialMm}
                     : std::vector<double>{kBrainDeepMm};
}

// The file's number for a value in the display unit: molar for haemoglobin, NaN where the
// instrument measured nothing.
double FileValue(Curve curve, float value, bool gap) {
  if (gap) return std::numeric_limits<double>::quiet_NaN();
  if (curve == Curve::StO2) return value;
  return static_cast<double>(value) * kMolarPerMillimolar;
}

// Seconds from the first exported position at aligned position k; the whole-second time axis
// stands in when the interval is unknown. That axis holds only the result's positions: a mark
// beyond them (a file whose sample numbers ran back below it keeps it) gets the last one's time.
double SecondsAt(const LoadedSet& loaded, const AnalysisResult& result, int32_t first, int32_t k) {
  const int64_t interval = loaded.sharedIntervalMs();
  if (interval > 0) return static_cast<double>((k - first) * interval) / 1000.0;
  const auto timeAt = [&result](int32_t position) {
    const int32_t last = std::max(result.resultLength - 1, 0);
    return result.resultTime[static_cast<size_t>(std::clamp(position, 0, last))];
  };
  return timeAt(k) - timeAt(first);
}

// Samples from the task start to the task end, or 0 without a task end after the start.
int32_t TaskSamples(const Recording& ds) {
  return ds.taskEndIndex > 0 && ds.taskEndIndex > ds.taskStartIndex
             ? ds.taskEndIndex - ds.taskStartIndex
             : 0;
}

// "task" over the longest task of the datasets that have a task start mark, then one group per
// numbered-mark digit that any of them has, with every mark at its aligned time. Positions count
// from `first`, the first exported position.
std::vector<SnirfStim> StimsOf(const LoadedSet& loaded, const AnalysisResult& result,
                               std::span<const int32_t> datasets, int32_t first) {
  const int32_t align = result.alignIndex;
  const auto at = [&](int32_t k) { return SecondsAt(loaded, result, first, k); };
  std::vector<SnirfStim> stims;
  int32_t taskSamples = 0;
  bool marked = false;
  for (int32_t d : datasets) {
    const Recording& ds = loaded.recordings[d];
    if (ds.taskStartUnmarked) continue;
    marked = true;
    taskSamples = std::max(taskSamples, TaskSamples(ds));
  }
  if (marked) stims.push_back({"task", {{at(align), at(align + taskSamples) - at(align), 1.0}}});
  for (int digit = 0; digit < kDigitCount; ++digit) {
    SnirfStim stim{std::to_string(digit + 1), {}};
    for (int32_t d : datasets) {
      const Recording& ds = loaded.recordings[d];
      const int32_t marks = std::clamp(ds.numberedMarkCount[digit], 0, kMaxMarks);
      for (int32_t m = 0; m < marks; ++m) {
        stim.rows.push_back(
            {at(ds.numberedMarkIndex[digit][m] + align - ds.taskStartIndex), 0.0, 1.0});
      }
    }
    std::sort(stim.rows.begin(), stim.rows.end());
    if (!stim.rows.empty()) stims.push_back(std::move(stim));
  }
  return stims;
}

void SetStart(SnirfSeries& series, const Recording& ds) {
  const auto [date, time] = SnirfDateAndTime(ds.startDateTime);
  series.measurementDate = date;
  series.measurementTime = time;
}

std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return {text, end};
}

// The mean: the subject when every recording has the same one, else "mean of N recordings" with
// the subjects listed in "Subjects"; the start of the earliest recording whose start is known.
SnirfSeries MeanSeries(const LoadedSet& loaded, const AnalysisResult& result,
                       const AnalysisChoices& choices) {
  SnirfSeries series;
  std::vector<std::u16string> subjects;
  std::string listed;
  std::array<std::string, 2> earliest{"unknown", "unknown"};
  for (const Recording& ds : loaded.recordings) {
    if (std::find(subjects.begin(), subjects.end(), ds.subjectName) == subjects.end()) {
      listed += (subjects.empty() ? "" : ", ") + ToUtf8(ds.subjectName);
      subjects.push_back(ds.subjectName);
    }
    const auto start = SnirfDateAndTime(ds.startDateTime);
    if (start[0] != "unknown" && (earliest[0] == "unknown" || start < earliest)) earliest = start;
  }
  series.subjectId =
      subjects.size() == 1 ? listed : "mean of " + std::to_string(loaded.count()) + " recordings";
  if (subjects.size() > 1) series.tags.push_back({"Subjects", listed});
  series.measurementDate = earliest[0];
  series.measurementTime = earliest[1];
  series.kind = loaded.deviceKind;
  for (int32_t k = 0; k < result.resultLength; ++k) {
    series.time.push_back(SecondsAt(loaded, result, 0, k));
  }
  series.taskStartSeconds = SecondsAt(loaded, result, 0, result.alignIndex);
  const auto& cover = [&](Curve c) -> const std::vector<int8_t>* {
    if (c == Curve::OxHb4) return &result.coverCountOxHb4;
    if (c == Curve::DxHb4) return &result.coverCountDxHb4;
    if (c == Curve::StO2) return &result.coverCountStO2;
    return nullptr;
  };
  for (Curve c : ExportedCurves(loaded, result)) {
    SnirfChannel channel = ChannelOf(c);
    const std::vector<int8_t>* counts = cover(c);
    const GapRule gaps = ShownGaps(loaded, c);
    for (int32_t k = 0; k < result.resultLength; ++k) {
      const std::optional<float> value = ExportedMeanValue(loaded, result, choices, c, k);
      // No recording contributes here, or the StO2 mean says no measurement.
      const bool uncovered = counts != nullptr && (*counts)[static_cast<size_t>(k)] == 0;
      const bool gap = !value || (gaps && *value <= gaps.floor);
      channel.values.push_back(FileValue(c, value.value_or(0.0f), uncovered || gap));
    }
    series.channels.push_back(std::move(channel));
  }
  std::vector<int32_t> datasets(static_cast<size_t>(loaded.count()));
  for (int32_t d = 0; d < loaded.count(); ++d) datasets[static_cast<size_t>(d)] = d;
  series.stims = StimsOf(loaded, result, datasets, 0);
  return series;
}

// "oxhb-35=0.25 mM; StO2=1.5 %" for the offsets the user set, "" without any.
std::string LevelOffsetsText(const Recording& ds, const std::vector<SnirfChannel>& channels) {
  std::string text;
  for (const SnirfChannel& channel : channels) {
    const float offset = ds.levels.offset[CurveIndex(channel.curve)];
    if (offset == 0.0f) continue;
    if (!text.empty()) text += "; ";
    text += std::string(ColumnNameOf(channel.curve)) + "=" + Number(offset) +
            (channel.curve == Curve::StO2 ? " %" : " mM");
  }
  return text;
}

// Recording d over its own samples, with the curves it has, smoothed as chosen but without the
// level offsets, which only move the curves apart on screen.
SnirfSeries ComparisonSeries(const LoadedSet& loaded, const AnalysisResult& result,
                             const AnalysisChoices& choices, int32_t d) {
  const Recording& ds = loaded.recordings[d];
  SnirfSeries series;
  series.subjectId = ToUtf8(ds.subjectName);
  series.kind = loaded.deviceKind;
  SetStart(series, ds);
  const int32_t first = result.alignIndex - ds.taskStartIndex;
  const auto n = static_cast<size_t>(ds.sampleCount());
  for (int32_t k = first; k < first + ds.sampleCount(); ++k) {
    series.time.push_back(SecondsAt(loaded, result, first, k));
  }
  series.taskStartSeconds = SecondsAt(loaded, result, first, result.alignIndex);
  std::vector<float> smoothed(n);
  for (Curve c : ExportedCurves(loaded, result)) {
    if (!ds.curvePresent[CurveIndex(c)]) continue;
    const std::vector<float>& own = ds.curve[CurveIndex(c)];
    const GapRule gaps = ShownGaps(loaded, c);
    const GapRule averaged = AveragingGaps(loaded, c);
    MovingAverage(std::span<const float>(own.data(), n), choices.halfWidth, averaged, smoothed);
    SnirfChannel channel = ChannelOf(c);
    channel.values.resize(n);
    for (size_t i = 0; i < n; ++i) {
      // As in the comparison curves: a sample without a measurement keeps its own value.
      const float value = averaged.Measured(own[i]) ? smoothed[i] : own[i];
      channel.values[i] = FileValue(c, value, gaps && own[i] <= gaps.floor);
    }
    series.channels.push_back(std::move(channel));
  }
  const std::string offsets = LevelOffsetsText(ds, series.channels);
  if (!offsets.empty()) series.tags.push_back({"LevelOffsets", offsets});
  const int32_t only[] = {d};
  series.stims = StimsOf(loaded, result, only, first);
  SnirfStim resets{"RESET", {}};
  for (int32_t r = 0; r < std::clamp(ds.resetCount, 0, kMaxMarks); ++r) {
    resets.rows.push_back({SecondsAt(loaded, result, first, first + ds.resetIndex[r]), 0.0, 1.0});
  }
  if (!resets.rows.empty()) series.stims.push_back(std::move(resets));
  return series;
}

// ---- Start text -------------------------------------------------------------------------------

// Reads numbers and separators from a start text.
struct StartTextCursor {
  std::u16string_view text;
  size_t at = 0;

  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
  // minDigits to maxDigits ASCII digits.
  bool Number(int minDigits, int maxDigits, int& value) {
    value = 0;
    int count = 0;
    for (; count < maxDigits && at < text.size() && IsDigit(text[at]); ++count, ++at) {
      value = value * 10 + (text[at] - u'0');
    }
    return count >= minDigits;
  }
  // One character that is not a digit ("年", "/", ":", "日", ...).
  bool Separator() {
    if (at >= text.size() || IsDigit(text[at])) return false;
    ++at;
    return true;
  }
  void SkipBlanks() {
    while (at < text.size() && text[at] == u' ') ++at;
  }
};

std::string Formatted(const char* format, int a, int b, int c) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// ---- HDF5 ---------------------------------------------------------------------------------

H5Handle Group(hid_t parent, const std::string& name) {
  return {H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose};
}

// `data` may be null for an empty dataset.
bool WriteDataset(hid_t parent, const char* name, hid_t fileType, hid_t memoryType,
                  const H5Handle& space, const void* data) {
  if (!space.ok()) return false;
  H5Handle set(
      H5Dcreate2(parent, name, fileType, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
      H5Dclose);
  if (!set.ok()) return false;
  const hssize_t values = H5Sget_simple_extent_npoints(space.get());
  const hid_t transfer = TransferListFor(static_cast<size_t>(std::max<hssize_t>(values, 0)),
                                         std::max(H5Tget_size(fileType), H5Tget_size(memoryType)));
  const bool written = data == nullptr || (transfer >= 0 && H5Dwrite(set.get(), memoryType, H5S_ALL,
                                                                     H5S_ALL, transfer, data) >= 0);
  return set.Close() && written;
}

// A variable-length UTF-8 string in a scalar dataspace.
bool WriteString(hid_t parent, const char* name, const std::string& value) {
  H5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  if (!type.ok() || H5Tset_size(type.get(), H5T_VARIABLE) < 0 ||
      H5Tset_cset(type.get(), H5T_CSET_UTF8) < 0) {
    return false;
  }
  const char* text = value.c_str();
  return WriteDataset(parent, name, type.get(), type.get(), {H5Screate(H5S_SCALAR), H5Sclose},
                      &text);
}

bool WriteInt(hid_t parent, const char* name, int32_t value) {
  return WriteDataset(parent, name, H5T_STD_I32LE, H5T_NATIVE_INT32,
                      {H5Screate(H5S_SCALAR), H5Sclose}, &value);
}

// float64 values of the given dimensions (row-major).
bool WriteDoubles(hid_t parent, const char* name, const double* values,
                  std::initializer_list<hsize_t> dims) {
  const std::vector<hsize_t> shape(dims);
  hsize_t count = 1;
  for (hsize_t n : shape) count *= n;
  return WriteDataset(
      parent, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE,
      {H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr), H5Sclose},
      count > 0 ? values : nullptr);
}

bool WriteScalarDouble(hid_t parent, const char* name, double value) {
  return WriteDataset(parent, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE,
                      {H5Screate(H5S_SCALAR), H5Sclose}, &value);
}

bool WriteMetaData(hid_t nirs, const SnirfSeries& series) {
  const H5Handle tags = Group(nirs, "metaDataTags");
  std::vector<std::pair<std::string, std::string>> entries{
      {"SubjectID", series.subjectId},
      {"MeasurementDate", series.measurementDate},
      {"MeasurementTime", series.measurementTime},
      {"LengthUnit", "mm"},
      {"TimeUnit", "s"},
      {"FrequencyUnit", "Hz"},
      {"ProbeGeometry", kProbeNote},
      {"DeviceKind", series.kind == DeviceKind::Brain ? "brain" : "muscle"}};
  entries.insert(entries.end(), series.tags.begin(), series.tags.end());
  return tags.ok() &&
         std::all_of(entries.begin(), entries.end(),
                     [&tags](const auto& e) {
                       return WriteString(tags.get(), e.first.c_str(), e.second);
                     }) &&
         WriteScalarDouble(tags.get(), "TaskStartTime", series.taskStartSeconds);
}

bool WriteMeasurement(hid_t data, size_t index, const SnirfChannel& channel) {
  const H5Handle entry = Group(data, "measurementList" + std::to_string(index + 1));
  return entry.ok() && WriteInt(entry.get(), "sourceIndex", 1) &&
         WriteInt(entry.get(), "detectorIndex", channel.detector) &&
         WriteInt(entry.get(), "wavelengthIndex", 1) &&
         WriteInt(entry.get(), "dataType", kProcessedDataType) &&
         WriteInt(entry.get(), "dataTypeIndex", 1) &&
         WriteString(entry.get(), "dataTypeLabel", channel.label) &&
         WriteString(entry.get(), "dataUnit", channel.unit);
}

bool WriteDataBlock(hid_t nirs, const char* name, const std::vector<double>& time,
                    const std::vector<const SnirfChannel*>& channels) {
  const H5Handle data = Group(nirs, name);
  if (!data.ok()) return false;
  const size_t rows = time.size(), columns = channels.size();
  std::vector<double> table(rows * columns);
  for (size_t c = 0; c < columns; ++c) {
    for (size_t r = 0; r < rows; ++r) table[r * columns + c] = channels[c]->values[r];
  }
  if (!WriteDoubles(data.get(), "dataTimeSeries", table.data(), {rows, columns}) ||
      !WriteDoubles(data.get(), "time", time.data(), {rows})) {
    return false;
  }
  for (size_t c = 0; c < columns; ++c) {
    if (!WriteMeasurement(data.get(), c, *channels[c])) return false;
  }
  return true;
}

// data1 holds the HbO and HbR channels and data2 the HbT and StO2 curves: some readers stop at
// any other label in a block, and this way they still read data1.
bool WriteData(hid_t nirs, const SnirfSeries& series) {
  std::vector<const SnirfChannel*> haemoglobin, others;
  for (const SnirfChannel& channel : series.channels) {
    const bool first = channel.label == "HbO" || channel.label == "HbR";
    (first ? haemoglobin : others).push_back(&channel);
  }
  return WriteDataBlock(nirs, "data1", series.time, haemoglobin) &&
         (others.empty() || WriteDataBlock(nirs, "data2", series.time, others));
}

bool WriteProbe(hid_t nirs, const SnirfSeries& series) {
  const std::vector<double> distances = DetectorDistances(series.kind, series.channels);
  std::vector<double> detectors;
  for (double mm : distances) detectors.insert(detectors.end(), {mm, 0.0});
  constexpr double kSource[2] = {0.0, 0.0};
  const H5Handle probe = Group(nirs, "probe");
  return probe.ok() && WriteDoubles(probe.get(), "wavelengths", kWavelengths, {2}) &&
         WriteDoubles(probe.get(), "sourcePos2D", kSource, {1, 2}) &&
         WriteDoubles(probe.get(), "detectorPos2D", detectors.data(), {distances.size(), 2});
}

bool WriteStims(hid_t nirs, const SnirfSeries& series) {
  for (size_t j = 0; j < series.stims.size(); ++j) {
    const SnirfStim& stim = series.stims[j];
    const double* rows = stim.rows.empty() ? nullptr : stim.rows[0].data();
    const H5Handle group = Group(nirs, "stim" + std::to_string(j + 1));
    if (!group.ok() || !WriteString(group.get(), "name", stim.name) ||
        !WriteDoubles(group.get(), "data", rows, {stim.rows.size(), 3})) {
      return false;
    }
  }
  return true;
}

bool WriteNirs(hid_t file, const std::string& name, const SnirfSeries& series) {
  const H5Handle nirs = Group(file, name);
  return nirs.ok() && WriteMetaData(nirs.get(), series) && WriteData(nirs.get(), series) &&
         WriteProbe(nirs.get(), series) && WriteStims(nirs.get(), series);
}

}  // namespace

std::array<std::string, 2> SnirfDateAndTime(std::u16string_view startText) {
  std::array<std::string, 2> dateAndTime{"unknown", "unknown"};
  StartTextCursor cursor{startText};
  cursor.SkipBlanks();
  int year = 0, month = 0, day = 0;
  if (!cursor.Number(4, 4, year)) return dateAndTime;
  cursor.Separator();  // "年", or the year runs straight into the month
  if (!cursor.Number(1, 2, month) || !cursor.Separator() || !cursor.Number(1, 2, day) ||
      month < 1 || month > 12 || day < 1 || day > 31) {
    return dateAndTime;
  }
  dateAndTime[0] = Formatted("%04d-%02d-%02d", year, month, day);
  cursor.Separator();  // "日", or the day runs straight into the hour
  cursor.SkipBlanks();
  int hour = 0, minute = 0, second = 0;
  if (!cursor.Number(1, 2, hour) || !cursor.Separator() || !cursor.Number(1, 2, minute)) {
    return dateAndTime;
  }
  if (!cursor.Separator() || !cursor.Number(1, 2, second)) second = 0;
  if (hour <= 23 && minute <= 59 && second <= 59) {
    dateAndTime[1] = Formatted("%02d:%02d:%02d", hour, minute, second);
  }
  return dateAndTime;
}

std::vector<SnirfSeries> BuildSnirfSeries(const LoadedSet& loaded, const AnalysisResult& result,
                                          const AnalysisChoices& choices) {
  AnalysisChoices standard = choices;
  standard.curve = CurveMode::Standard;
  if (loaded.count() <= 0) return {};
  if (!standard.comparison()) return {MeanSeries(loaded, result, standard)};
  std::vector<SnirfSeries> series;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    series.push_back(ComparisonSeries(loaded, result, standard, d));
  }
  return series;
}

namespace {

// The step by which the image in memory grows, each step zero-filled: about the size of the
// values, so that a small file is not padded to a large step and a large one grows in few.
size_t ImageIncrement(const SnirfSeries& series) {
  constexpr size_t kSmallest = 64 * 1024, kLargest = 64 * 1024 * 1024;
  const size_t values = series.time.size() * (series.channels.size() + 1);
  return std::clamp(values * sizeof(double) + kSmallest, kSmallest, kLargest);
}

}  // namespace

std::optional<std::string> SnirfFileImage(const SnirfSeries& series) {
  const Hdf5Session session;
  // The file is built in memory, so no disk error can leave HDF5 with a file it cannot close;
  // the finished bytes are written like any other new file.
  H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  if (!access.ok() || H5Pset_fapl_core(access.get(), ImageIncrement(series), 0) < 0)
    return std::nullopt;
  H5Handle file(H5Fcreate("pallvane.snirf", H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
  if (!file.ok()) return std::nullopt;
  // One run per file, as BIDS asks and the readers expect: the group goes without an index.
  const bool written =
      WriteString(file.get(), "formatVersion", "1.1") && WriteNirs(file.get(), "nirs", series);
  if (!written || H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0) return std::nullopt;
  const ssize_t size = H5Fget_file_image(file.get(), nullptr, 0);
  if (size < 0) return std::nullopt;
  std::string image(static_cast<size_t>(size), '\0');
  if (H5Fget_file_image(file.get(), image.data(), image.size()) != size) return std::nullopt;
  if (!file.Close()) return std::nullopt;
  return image;
}

bool WriteSnirfFile(const std::string& path, const SnirfSeries& series) {
  const auto image = SnirfFileImage(series);
  return image && WriteNewFile(path, *image);
}

std::vector<std::string> SnirfFileNames(const LoadedSet& loaded) {
  std::vector<std::string> names;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const Recording& ds = loaded.recordings[d];
    const std::string& source = ds.sourcePath.empty() ? ToUtf8(ds.name) : ds.sourcePath;
    std::string base = source.substr(source.find_last_of("/\\") + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    // The recordings of one comparison-result file are numbered as the list numbers them.
    int32_t number = 0, count = 0;
    for (int32_t e = 0; e < loaded.count(); ++e) {
      if (loaded.recordings[e].sourcePath != ds.sourcePath) continue;
      ++count;
      if (e == d) number = count;
    }
    if (count > 1 && !ds.sourcePath.empty()) base += "_" + std::to_string(number);
    std::string name = base + ".snirf";
    for (int copy = 2; std::find(names.begin(), names.end(), name) != names.end(); ++copy) {
      name = base + "_" + std::to_string(copy) + ".snirf";
    }
    names.push_back(name);
  }
  return names;
}

bool WriteSnirfFiles(const std::vector<std::string>& paths, const LoadedSet& loaded,
                     const AnalysisResult& result, const AnalysisChoices& choices) {
  AnalysisChoices standard = choices;
  standard.curve = CurveMode::Standard;
  if (paths.size() != static_cast<size_t>(loaded.count())) return false;
  // All files or none; one recording's series and file in memory at a time (out of memory, the
  // exception leaves none of them either).
  std::vector<NewFile> files;
  for (size_t d = 0; d < paths.size(); ++d) {
    files.push_back({paths[d], [&, d](int fd, const std::string&) {
                       const auto image = SnirfFileImage(
                           ComparisonSeries(loaded, result, standard, static_cast<int32_t>(d)));
                       return image && WriteAll(fd, *image);
                     }});
  }
  return WriteNewFilesWith(files) == files.size();
}

std::string SnirfPathFor(const std::string& chosen) {
  const size_t slash = chosen.find_last_of("/\\");
  const std::string_view name =
      std::string_view(chosen).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 ? chosen : chosen + ".snirf";
}

namespace {

// The comparison export: one file per recording in a folder the user picks, all written or none.
std::string ExportSnirfFolder(Prompts& prompts, const LoadedSet& loaded, AnalysisResult& result,
                              const AnalysisChoices& shown) {
  const auto folder = prompts.ChooseFolder();
  if (!folder) return {};
  int32_t halfWidth = 0;
  if (shown.halfWidth >= 1 && prompts.ShowMessage(Tr(kApplySmoothingQuestion), u"",
                                                  MessageButtons::YesNo) == MessageResult::Yes) {
    halfWidth = shown.halfWidth;
  }
  std::vector<std::string> paths;
  for (const std::string& name : SnirfFileNames(loaded)) {
    paths.push_back(*folder + (folder->ends_with('/') ? "" : "/") + name);
    if (FileExists(paths.back())) {
      prompts.Tell(FormatS(Tr(kExistsMessage), FromUtf8(paths.back())));
      return {};
    }
  }
  AnalysisChoices choices = shown;
  choices.curve = CurveMode::Standard;
  choices.halfWidth = halfWidth;
  try {
    return WriteSnirfFiles(paths, loaded, result, choices)
               ? *folder
               : ReportExportWrite(prompts, *folder, false);
  } catch (const std::bad_alloc&) {
    return ReportExportOutOfMemory(prompts, *folder);
  }
}

}  // namespace

std::string ExportSnirf(Prompts& prompts, const LoadedSet& loadedSet, AnalysisResult& result,
                        const AnalysisChoices& shown) {
  // The recordings as the analysis read them: baseline-corrected and filtered when chosen.
  const LoadedSet& loaded = AnalysisInput(loadedSet, result.prepared);
  if (loaded.count() == 0) return {};
  // SNIRF holds concentrations; the user learns before choosing a file that no derivative is
  // written.
  if (shown.derivative()) prompts.Tell(Tr(kStandardCurvesOnly));
  if (shown.comparison()) return ExportSnirfFolder(prompts, loaded, result, shown);
  const auto target = ChooseExportTarget(
      prompts, {Tr(PALLVANE_TR("Window", "SNIRFファイル(*.snirf)")), u"*.snirf", SnirfPathFor},
      shown.halfWidth);
  if (!target) return {};
  AnalysisChoices choices = shown;
  choices.curve = CurveMode::Standard;
  choices.halfWidth = target->halfWidth;
  try {
    ComputeMeanCurves(loaded, result);
    const std::vector<SnirfSeries> series = BuildSnirfSeries(loaded, result, choices);
    return ReportExportWrite(prompts, target->path, WriteSnirfFile(target->path, series.front()));
  } catch (const std::bad_alloc&) {
    // The series and the file image are built in memory; the handles unwind closed.
    return ReportExportOutOfMemory(prompts, target->path);
  }
}

}  // namespace pallvane
