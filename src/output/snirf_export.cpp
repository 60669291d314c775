#include "output/snirf_export.h"

#include <hdf5.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

#include "analysis/recompute.h"
#include "output/safe_file.h"
#include "text/utf.h"

namespace pallvane {

namespace {

// The recordings hold no probe geometry: one source, the deep and the superficial detector on a
// line, and two nominal wavelengths (readers of processed data expect the two of a haemoglobin
// measurement), so that readers can build their channels.
constexpr double kSourcePos[1][2] = {{0.0, 0.0}};
constexpr double kDetectorPos[2][2] = {{30.0, 0.0}, {15.0, 0.0}};
constexpr double kWavelengths[2] = {760.0, 850.0};
constexpr char kProbeNote[] =
    "placeholder probe: positions and wavelengths are not in the recordings; source at (0, 0), "
    "deep-channel detector 1 at (30, 0), superficial-channel detector 2 at (15, 0) mm, "
    "wavelengths 760 and 850 nm";
constexpr int32_t kProcessedDataType = 99999;

// ---- Series -------------------------------------------------------------------------------

SnirfChannel ChannelOf(Curve curve) {
  struct Kind {
    const char* label;
    int32_t detector;
  };
  static constexpr Kind kKinds[kCurveCount] = {{"HbO", 1}, {"HbR", 1}, {"HbT", 1},
                                               {"HbO", 2}, {"HbR", 2}, {"HbO", 1},
                                               {"HbR", 1}, {"HbT", 1}, {"StO2", 1}};
  const Kind& kind = kKinds[CurveIndex(curve)];
  return {curve, kind.label, curve == Curve::StO2 ? "%" : "mM", kind.detector, {}};
}

// Seconds from the task start at aligned position k; the whole-second time axis stands in when
// the interval is unknown.
double SecondsAt(const LoadedSet& loaded, const AnalysisResult& result, int32_t k) {
  const int64_t interval = loaded.sharedIntervalMs();
  if (interval > 0) return static_cast<double>((k - result.alignIndex) * interval) / 1000.0;
  return result.resultTime[static_cast<size_t>(k)] -
         result.resultTime[static_cast<size_t>(result.alignIndex)];
}

// Samples from the task start to the task end, or 0 without a task end after the start.
int32_t TaskSamples(const Recording& ds) {
  return ds.taskEndIndex > 0 && ds.taskEndIndex > ds.taskStartIndex
             ? ds.taskEndIndex - ds.taskStartIndex
             : 0;
}

// "task" over the longest task of the datasets, then one group per numbered-mark digit that
// any of them has, with every mark at its aligned time.
std::vector<SnirfStim> StimsOf(const LoadedSet& loaded, const AnalysisResult& result,
                               std::span<const int32_t> datasets) {
  const int32_t align = result.alignIndex;
  int32_t taskSamples = 0;
  for (int32_t d : datasets) taskSamples = std::max(taskSamples, TaskSamples(loaded.recordings[d]));
  std::vector<SnirfStim> stims{
      {"task", {{0.0, SecondsAt(loaded, result, align + taskSamples), 1.0}}}};
  for (int digit = 0; digit < kDigitCount; ++digit) {
    SnirfStim stim{std::to_string(digit + 1), {}};
    for (int32_t d : datasets) {
      const Recording& ds = loaded.recordings[d];
      const int32_t marks = std::clamp(ds.numberedMarkCount[digit], 0, kMaxMarks);
      for (int32_t m = 0; m < marks; ++m) {
        const int32_t position = ds.numberedMarkIndex[digit][m] + align - ds.taskStartIndex;
        stim.rows.push_back({SecondsAt(loaded, result, position), 0.0, 1.0});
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

// The mean of all datasets: the distinct subject texts joined, the first dataset's start.
SnirfSeries MeanSeries(const LoadedSet& loaded, const AnalysisResult& result,
                       const AnalysisChoices& choices) {
  SnirfSeries series;
  std::vector<std::u16string> subjects;
  std::vector<int32_t> datasets;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const std::u16string& subject = loaded.recordings[d].subjectName;
    if (std::find(subjects.begin(), subjects.end(), subject) == subjects.end()) {
      series.subjectId += (subjects.empty() ? "" : ", ") + ToUtf8(subject);
      subjects.push_back(subject);
    }
    datasets.push_back(d);
  }
  SetStart(series, loaded.recordings[0]);
  for (int32_t k = 0; k < result.resultLength; ++k) {
    series.time.push_back(SecondsAt(loaded, result, k));
  }
  for (Curve c : ExportedCurves(loaded, result)) {
    SnirfChannel channel = ChannelOf(c);
    for (int32_t k = 0; k < result.resultLength; ++k) {
      channel.values.push_back(ExportedMeanValue(loaded, result, choices, c, k));
    }
    series.channels.push_back(std::move(channel));
  }
  series.stims = StimsOf(loaded, result, datasets);
  return series;
}

// Recording d over its own samples, with the curves it has.
SnirfSeries ComparisonSeries(const LoadedSet& loaded, const AnalysisResult& result,
                             const AnalysisChoices& choices, int32_t d) {
  const Recording& ds = loaded.recordings[d];
  SnirfSeries series;
  series.subjectId = ToUtf8(ds.subjectName);
  SetStart(series, ds);
  const int32_t first = result.alignIndex - ds.taskStartIndex;
  for (int32_t k = first; k < first + ds.sampleCount(); ++k) {
    series.time.push_back(SecondsAt(loaded, result, k));
  }
  for (Curve c : ExportedCurves(loaded, result)) {
    if (!ds.curvePresent[CurveIndex(c)]) continue;
    SnirfChannel channel = ChannelOf(c);
    for (int32_t k = first; k < first + ds.sampleCount(); ++k) {
      channel.values.push_back(
          ExportedComparisonValue(loaded, result, choices, d, c, k).value_or(0.0f));
    }
    series.channels.push_back(std::move(channel));
  }
  const int32_t only[] = {d};
  series.stims = StimsOf(loaded, result, only);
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

// Closes an HDF5 identifier once.
class H5Handle {
 public:
  H5Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~H5Handle() { Close(); }
  H5Handle(const H5Handle&) = delete;
  H5Handle& operator=(const H5Handle&) = delete;

  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }
  // False when closing failed (for a file: its final flush).
  bool Close() {
    const bool closed = id_ >= 0 && close_(id_) >= 0;
    id_ = H5I_INVALID_HID;
    return closed;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// The export reports failures itself; HDF5 would also print its error stack.
class QuietHdf5Errors {
 public:
  QuietHdf5Errors() {
    H5Eget_auto2(H5E_DEFAULT, &function_, &data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
  ~QuietHdf5Errors() { H5Eset_auto2(H5E_DEFAULT, function_, data_); }
  QuietHdf5Errors(const QuietHdf5Errors&) = delete;
  QuietHdf5Errors& operator=(const QuietHdf5Errors&) = delete;

 private:
  H5E_auto2_t function_ = nullptr;
  void* data_ = nullptr;
};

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
  const bool written =
      data == nullptr || H5Dwrite(set.get(), memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data) >= 0;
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

bool WriteMetaData(hid_t nirs, const SnirfSeries& series) {
  const H5Handle tags = Group(nirs, "metaDataTags");
  const std::pair<const char*, std::string> entries[] = {
      {"SubjectID", series.subjectId},
      {"MeasurementDate", series.measurementDate},
      {"MeasurementTime", series.measurementTime},
      {"LengthUnit", "mm"},
      {"TimeUnit", "s"},
      {"FrequencyUnit", "Hz"},
      {"ProbeGeometry", kProbeNote}};
  return tags.ok() && std::all_of(std::begin(entries), std::end(entries), [&tags](const auto& e) {
           return WriteString(tags.get(), e.first, e.second);
         });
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

bool WriteProbe(hid_t nirs) {
  const H5Handle probe = Group(nirs, "probe");
  return probe.ok() && WriteDoubles(probe.get(), "wavelengths", kWavelengths, {2}) &&
         WriteDoubles(probe.get(), "sourcePos2D", &kSourcePos[0][0], {1, 2}) &&
         WriteDoubles(probe.get(), "detectorPos2D", &kDetectorPos[0][0], {2, 2});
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
         WriteProbe(nirs.get()) && WriteStims(nirs.get(), series);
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

std::optional<std::string> SnirfFileImage(const std::vector<SnirfSeries>& series) {
  const QuietHdf5Errors quiet;
  // The file is built in memory, so no disk error can leave HDF5 with a file it cannot close;
  // the finished bytes are written like any other new file.
  H5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  if (!access.ok() || H5Pset_fapl_core(access.get(), 1 << 20, 0) < 0) return std::nullopt;
  H5Handle file(H5Fcreate("pallvane.snirf", H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
  if (!file.ok()) return std::nullopt;
  bool written = WriteString(file.get(), "formatVersion", "1.1");
  for (size_t i = 0; written && i < series.size(); ++i) {
    // A single group may go without its index.
    const std::string name = series.size() == 1 ? "nirs" : "nirs" + std::to_string(i + 1);
    written = WriteNirs(file.get(), name, series[i]);
  }
  if (!written || H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0) return std::nullopt;
  const ssize_t size = H5Fget_file_image(file.get(), nullptr, 0);
  if (size < 0) return std::nullopt;
  std::string image(static_cast<size_t>(size), '\0');
  if (H5Fget_file_image(file.get(), image.data(), image.size()) != size) return std::nullopt;
  if (!file.Close()) return std::nullopt;
  return image;
}

bool WriteSnirfFile(const std::string& path, const std::vector<SnirfSeries>& series) {
  const auto image = SnirfFileImage(series);
  return image && WriteNewFile(path, *image);
}

std::string ExportSnirf(Prompts& prompts, const LoadedSet& loaded, AnalysisResult& result,
                        const AnalysisChoices& shown) {
  if (loaded.count() == 0) return {};
  const auto target =
      ChooseExportTarget(prompts, {u"SNIRFファイル(*.snirf)", u"*.snirf"}, shown.halfWidth);
  if (!target) return {};
  const AnalysisChoices choices{shown.mode, CurveMode::Standard, target->halfWidth};
  try {
    ComputeMeanCurves(loaded, result);
    const std::vector<SnirfSeries> series = BuildSnirfSeries(loaded, result, choices);
    return ReportExportWrite(prompts, target->path, WriteSnirfFile(target->path, series));
  } catch (const std::bad_alloc&) {
    // The series and the file image are built in memory; the handles unwind closed.
    return ReportExportOutOfMemory(prompts, target->path);
  }
}

}  // namespace pallvane
