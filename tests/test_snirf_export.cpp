/*
 * Exports a small made-up set of recordings to SNIRF and checks the written HDF5 files by reading
 * them back. H5File and ReadNirs turn a file into labelled channels, DataRows turns the result CSV
 * into rows of text, and ExpectValuesOfTheCsv compares the two cell by cell, with the CSV as the
 * reference. The fixture's tests share `loaded` and `result`; after a change to the curves,
 * Recompute has to run before Write, which exports `result` as it stands. Later tests drive the
 * export command through scripted prompts, and the last ones run the batch tool and outside
 * readers, skipping where a reader is not installed.
 */
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "allocation_limit.h"
#include "analysis/recompute.h"
#include "make_fixture/fixture_writer.h"
#include "output/csv_export.h"
#include "output/number_format.h"
#include "output/snirf_export.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::CommandRun;
using testing::RunCommand;

using testing::AddDataset;
using testing::SetCurve;

// ---- Reading the file back with the HDF5 C library ----------------------------------------

class H5File {
 public:
  // A failed open leaves a negative id instead of throwing, so a test can check id() itself and
  // the destructor knows there is nothing to close.
  explicit H5File(const std::string& path)
      : id_(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT)) {}
  ~H5File() {
    if (id_ >= 0) H5Fclose(id_);
  }
  // The object owns the HDF5 handle; a copy would close the same id a second time.
  H5File(const H5File&) = delete;
  H5File& operator=(const H5File&) = delete;
  hid_t id() const { return id_; }

  // Tests each prefix of the path in turn, because H5Lexists fails when a group on the way is
  // absent. "/nirs/data1/time" is looked up as "/nirs", "/nirs/data1" and then whole. A negative
  // result, which HDF5 gives on an error, counts as absent too.
  bool Has(const std::string& path) const {
    // The search starts at 1 to step over the leading slash. When no further slash is found,
    // substr(0, npos) is the complete path, and that last lookup decides the answer.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
      if (H5Lexists(id_, path.substr(0, slash).c_str(), H5P_DEFAULT) <= 0) return false;
      if (slash == std::string::npos) return true;
    }
  }

  // A variable-length string in a scalar dataspace, or "<bad>".
  std::string String(const std::string& path) const {
    // A path that does not exist needs no branch of its own: the open gives a negative id, the
    // calls on it fail in turn, and "<bad>" is returned, which then shows up in the failed
    // comparison.
    const hid_t set = H5Dopen2(id_, path.c_str(), H5P_DEFAULT);
    const hid_t type = H5Dget_type(set);
    const hid_t space = H5Dget_space(set);
    std::string value = "<bad>";
    char* text = nullptr;
    // The layout is checked before the read, since a fixed-length string would be copied into the
    // buffer itself and not deliver a pointer. The dataset's own type is passed as the memory
    // type, so no conversion takes place.
    if (H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) > 0 && IsScalar(space) &&
        H5Dread(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, &text) >= 0 && text != nullptr) {
      value = text;
      // HDF5 allocated this text during the read, so it has to go back through HDF5's own free
      // function, and only after it was copied into `value`.
      H5free_memory(text);
    }
    H5Sclose(space), H5Tclose(type), H5Dclose(set);
    return value;
  }

  // A 32-bit integer in a scalar dataspace, or -1.
  int32_t Int(const std::string& path) const {
    const hid_t set = H5Dopen2(id_, path.c_str(), H5P_DEFAULT);
    const hid_t type = H5Dget_type(set);
    const hid_t space = H5Dget_space(set);
    int32_t value = -1;
    // The stored type is checked as well as read, because H5Dread would quietly convert an integer
    // of another width to 32 bits and a wrongly typed field would pass.
    if (H5Tget_class(type) != H5T_INTEGER || H5Tget_size(type) != 4 || !IsScalar(space) ||
        H5Dread(set, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, &value) < 0) {
      value = -1;
    }
    H5Sclose(space), H5Tclose(type), H5Dclose(set);
    return value;
  }

  // float64 values with their dimensions (empty dimensions when the dataset is not float64).
  std::vector<double> Doubles(const std::string& path, std::vector<hsize_t>& dims) const {
    const hid_t set = H5Dopen2(id_, path.c_str(), H5P_DEFAULT);
    const hid_t type = H5Dget_type(set);
    const hid_t space = H5Dget_space(set);
    // The rank is negative on an error and 0 for a scalar; both end up as an empty `dims`. The
    // vector must have its final size here, as the next call writes one entry per dimension into
    // it.
    dims.assign(static_cast<size_t>(std::max(H5Sget_simple_extent_ndims(space), 0)), 0);
    H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    std::vector<double> values(static_cast<size_t>(H5Sget_simple_extent_npoints(space)));
    // Empty `dims` are the sign of a wrong type or a failed read, since HDF5 would otherwise
    // convert float32 to double without a word. An empty dataset is not read at all but keeps its
    // dimensions, so it still counts as float64.
    if (H5Tget_class(type) != H5T_FLOAT || H5Tget_size(type) != 8 ||
        (!values.empty() &&
         H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)) {
      dims.clear();
    }
    H5Sclose(space), H5Tclose(type), H5Dclose(set);
    return values;
  }
  // For tests that compare only the numbers; the shape, and with it the sign of a wrong type, is
  // dropped.
  std::vector<double> Doubles(const std::string& path) const {
    std::vector<hsize_t> dims;
    return Doubles(path, dims);
  }

 private:
  static bool IsScalar(hid_t space) { return H5Sget_simple_extent_type(space) == H5S_SCALAR; }
  hid_t id_;
};

// One column of a dataTimeSeries table together with the measurementList entry that describes it.
// The label and detector are what CsvName needs to find the matching column of the result file.
struct ReadChannel {
  std::string label;
  int32_t detector = 0;
  std::vector<double> values;
};

// The channels of both data blocks in one list, with one time axis. Each block's table is checked
// against that block's own axis as it is read; the axis kept is that of the last block present.
struct ReadGroup {
  std::vector<double> time;
  std::vector<ReadChannel> channels;  // data1, then data2
};

// Flattens the blocks in file order, so for a deep-only recording the channels are HbO, HbR, HbT,
// StO2. A block that is not in the file is skipped without a failure.
ReadGroup ReadNirs(const H5File& file, const std::string& nirs) {
  ReadGroup group;
  for (const char* block : {"/data1", "/data2"}) {
    const std::string data = nirs + block;
    if (!file.Has(data)) continue;
    std::vector<hsize_t> dims;
    const std::vector<double> table = file.Doubles(data + "/dataTimeSeries", dims);
    group.time = file.Doubles(data + "/time");
    // ADD_FAILURE with a return is used because the ASSERT macros only work in functions returning
    // void. Stopping here also keeps the loops below from indexing a table whose shape is not
    // known.
    if (dims.size() != 2 || dims[0] != group.time.size()) {
      ADD_FAILURE() << data << ": dataTimeSeries is not time x channels";
      return group;
    }
    // SNIRF numbers its list entries from 1, so column 0 of the table belongs to measurementList1.
    for (size_t c = 0; c < dims[1]; ++c) {
      const std::string entry = data + "/measurementList" + std::to_string(c + 1);
      ReadChannel channel{
          file.String(entry + "/dataTypeLabel"), file.Int(entry + "/detectorIndex"), {}};
      // The table is stored row by row, one row per time. In a 6 x 2 table, row 3 of the second
      // channel is element 3 * 2 + 1 = 7.
      for (size_t r = 0; r < dims[0]; ++r) channel.values.push_back(table[r * dims[1] + c]);
      group.channels.push_back(std::move(channel));
    }
  }
  return group;
}

// ---- The result file to compare with --------------------------------------------------------

struct CsvTable {
  std::map<std::string, size_t> column;  // header name -> first column
  std::vector<std::vector<std::string>> rows;
};

// Empty fields between commas are kept, so positions still agree with the header. An empty field
// after the last comma is not: "1,,3," gives the three fields "1", "" and "3".
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  return fields;
}

// Skips the lines above the table: rows are collected only once the line starting with
// "START/END," has been seen. Only text ended by CR LF counts as a line, so an unfinished last
// line is left out.
CsvTable DataRows(const std::string& csv) {
  CsvTable table;
  bool data = false;
  for (size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = csv.substr(at, end - at);
    // This stands before the header test so that the header line does not become a row itself.
    if (data) table.rows.push_back(Fields(line));
    if (line.starts_with("START/END,")) {
      const auto header = Fields(line);
      // emplace keeps the first position of a repeated name. In a comparison file the columns of
      // one curve stand side by side, one per recording, and the caller adds the recording's
      // number to that first position.
      for (size_t i = 0; i < header.size(); ++i) table.column.emplace(header[i], i);
      data = true;
    }
  }
  return table;
}

// The result file's column name of a SNIRF channel.
std::string CsvName(const ReadChannel& channel, bool brain) {
  // StO2 has one column name on both devices. The haemoglobin names carry the distance on the
  // brain device only: detector 2 gives "-4", any other "-35", so HbT on detector 1 becomes
  // "tohb-35". On the muscle device the bare name is used.
  if (channel.label == "StO2") return "StO2";
  const std::string base = channel.label == "HbO"   ? "oxhb"
                           : channel.label == "HbR" ? "dxhb"
                                                    : "tohb";
  return brain ? base + (channel.detector == 2 ? "-4" : "-35") : base;
}

// Values are compared as text in the CSV's own number format, so a pair passes when both sides
// round to the same printed digits and no tolerance has to be chosen.
std::string AsCsvValue(double value) {
  std::string text;
  AppendScientific(text, value);
  return text;
}

// ---- Fixture ---------------------------------------------------------------------------------

// Three brain datasets at 500 ms: A (task start 2, end 5, both channels, StO2 missing at the
// first sample, which no other dataset covers, and a negative StO2), B
// (task start 0, level offsets, a negative StO2), C (task start 1, deep channel only).
class SnirfExportTest : public ::testing::Test {
 protected:
  // With task starts at 2, 0 and 1 the recordings line up at position 2: A covers positions 0 to
  // 5, B 2 to 5 and C 1 to 5. The means therefore have 6 positions, and position 0 rests on A
  // alone. Many expected times below follow from these numbers, so changing a length or a start
  // changes them too.
  void SetUp() override {
    loaded.deviceKind = DeviceKind::Brain;
    Recording& a = Add(u"a.csv", 6, 2);
    a.intervalMs = 500;
    SetCurve(a, Curve::OxHb35, {0.11f, 0.12f, 0.13f, 0.14f, 0.15f, 0.16f});
    SetCurve(a, Curve::DxHb35, {-0.01f, -0.02f, -0.03f, -0.04f, -0.05f, -0.06f});
    SetCurve(a, Curve::ToHb35, {0.10f, 0.10f, 0.10f, 0.10f, 0.10f, 0.10f});
    SetCurve(a, Curve::OxHb4, {0.2f, 0.3f, 0.1f, 0.4f, 0.5f, 0.9f});
    SetCurve(a, Curve::DxHb4, {0.02f, 0.03f, 0.01f, 0.04f, 0.05f, 0.09f});
    // The 0 here and the negative values in A and B are the cases on which the two devices differ:
    // the muscle test below expects each of them as a number, the brain tests expect gaps.
    SetCurve(a, Curve::StO2, {0, 62, -1, 64, 65, 66});
    a.taskEndIndex = 5;
    a.numberedMarkCount[0] = 1;
    a.numberedMarkIndex[0][0] = 3;
    a.subjectName = u"被験者A";
    a.startDateTime = u"2026年05月12日 10時30分15秒";
    Recording& b = Add(u"b.csv", 4, 0);
    SetCurve(b, Curve::OxHb35, {1.5f, 1.25f, 1.125f, 1.0625f});
    SetCurve(b, Curve::DxHb35, {-0.5f, -0.25f, 0.125f, 0.3f});
    SetCurve(b, Curve::ToHb35, {1.0f, 1.0f, 1.25f, 1.3625f});
    SetCurve(b, Curve::OxHb4, {0.7f, 0.7f, 0.7f, 0.7f});
    SetCurve(b, Curve::DxHb4, {0.1f, 0.1f, 0.1f, 0.1f});
    SetCurve(b, Curve::StO2, {70, -3, 72, 73});
    // These offsets must reach the file only as the LevelOffsets tag. They are on B alone, so A
    // can show that the tag is left out when there is nothing to report.
    b.levels.offset[CurveIndex(Curve::OxHb35)] = 0.25f;
    b.levels.offset[CurveIndex(Curve::StO2)] = 1.5f;
    // Slot 0 holds the marks of digit 1 and slot 2 those of digit 3. Positions count from B's own
    // first sample, so its mark at 2 falls on aligned position 4, which is 2.0 s in the mean file,
    // and its mark at 1 falls on position 3, which is 1.5 s.
    b.numberedMarkCount[0] = 1;
    b.numberedMarkIndex[0][0] = 2;
    b.numberedMarkCount[2] = 1;
    b.numberedMarkIndex[2][0] = 1;
    b.subjectName = u"B";
    // No superficial curves are set for C, which makes it the case of a file with a single
    // detector.
    Recording& c = Add(u"c.csv", 5, 1);
    SetCurve(c, Curve::OxHb35, {2.0f, 2.5f, 3.0f, 3.5f, 4.0f});
    SetCurve(c, Curve::DxHb35, {0.3f, 0.2f, 0.1f, 0.0f, -0.1f});
    SetCurve(c, Curve::ToHb35, {2.3f, 2.7f, 3.1f, 3.5f, 3.9f});
    SetCurve(c, Curve::StO2, {50, 51, 52, 53, 54});
    // The same subject as A, so three recordings name only two subjects.
    c.subjectName = u"被験者A";
    // Runs last, since the alignment and the means depend on the complete set of recordings.
    Recompute(0);
  }

  Recording& Add(const std::u16string& name, int32_t n, int32_t start) {
    Recording& recording = AddDataset(loaded, testing::Seconds(n), start);
    recording.name = name;
    return recording;
  }
  // The order matters: the means are computed into the result that RecomputeAnalysis has just
  // filled. ExpectValuesOfTheCsv repeats the same two steps for its reference.
  void Recompute(int32_t halfWidth) {
    RecomputeAnalysis(loaded, result, 0, true, halfWidth);
    ComputeMeanCurves(loaded, result);
  }
  // The file of each series: mean mode one, comparison mode one per recording.
  std::vector<std::string> Write(const testing::TempDir& dir,
                                 const AnalysisChoices& choices) const {
    // `result` is used as it was left, and nothing here recomputes it for `choices`. A test that
    // exports with a half width other than 0 has to call Recompute with the same width first.
    std::vector<std::string> paths;
    for (const SnirfSeries& series : BuildSnirfSeries(loaded, result, choices)) {
      // Numbered by the paths collected so far, so the first file is out1.snirf and entry d of the
      // returned list belongs to recording d in comparison mode.
      paths.push_back(dir.Path("out" + std::to_string(paths.size() + 1) + ".snirf"));
      EXPECT_TRUE(WriteSnirfFile(paths.back(), series));
    }
    return paths;
  }

  LoadedSet loaded;
  AnalysisResult result;
};

TEST(SnirfDateAndTime, ReadsTheStartTextWhereItCan) {
  // The date and the time fall back to "unknown" separately, but a time is not reported without a
  // date: month 13 loses both, while hour 24 loses only the time. In the joined form the month
  // takes two digits and the day two, so "202605/1210:30:15" splits into day 12 and hour 10.
  // Missing seconds become 00, and short fields are padded, as 9:05 to 09:05:00.
  const std::tuple<std::u16string, std::string, std::string> cases[] = {
      {u"2026年05月12日 10時30分15秒", "2026-05-12", "10:30:15"},
      {u"202605/1210:30:15", "2026-05-12", "10:30:15"},  // the instrument's fields joined
      {u"202612/319:05", "2026-12-31", "09:05:00"},
      {u"2026年5月2日", "2026-05-02", "unknown"},
      {u"2026/13/01 10:00", "unknown", "unknown"},
      {u"2026/01/01 24:00", "2026-01-01", "unknown"},
      {u"", "unknown", "unknown"},
      {u"May 12", "unknown", "unknown"}};
  for (const auto& [text, date, time] : cases) {
    const auto read = SnirfDateAndTime(text);
    EXPECT_EQ(read[0], date) << ToUtf8(text);
    EXPECT_EQ(read[1], time) << ToUtf8(text);
  }
}

TEST_F(SnirfExportTest, MeanFileHasTheRequiredGroupsAndTypes) {
  testing::TempDir dir;
  // at(0) throws if no series was built, where [0] would read past an empty vector.
  const H5File file(Write(dir, testing::ExportAs(0, 0, 0)).at(0));
  ASSERT_GE(file.id(), 0);
  EXPECT_EQ(file.String("/formatVersion"), "1.1");
  EXPECT_FALSE(file.Has("/nirs1"));
  // Subjects differ: the mean is named as one, the subjects listed; A's is the only known start.
  const std::pair<const char*, const char*> tags[] = {{"SubjectID", "mean of 3 recordings"},
                                                      {"Subjects", "被験者A, B"},
                                                      {"MeasurementDate", "2026-05-12"},
                                                      {"MeasurementTime", "10:30:15"},
                                                      {"LengthUnit", "mm"},
                                                      {"TimeUnit", "s"},
                                                      {"FrequencyUnit", "Hz"}};
  for (const auto& [tag, value] : tags) {
    EXPECT_EQ(file.String(std::string("/nirs/metaDataTags/") + tag), value) << tag;
  }
  EXPECT_NE(file.String("/nirs/metaDataTags/ProbeGeometry").find("nominal"), std::string::npos);
  // Time from the first exported position; the task start (aligned position 2) kept as a tag.
  EXPECT_EQ(file.Doubles("/nirs/data1/time"), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5}));
  // The axis starts at 0 s with the first exported position, so the task start has to be recorded
  // separately: aligned position 2 at 0.5 s a sample is 1.0 s.
  EXPECT_EQ(file.Doubles("/nirs/metaDataTags/TaskStartTime"), std::vector<double>{1.0});
  const std::tuple<const char*, const char*, const char*, int32_t> lists[] = {
      {"data1/measurementList1", "HbO", "M", 1}, {"data1/measurementList2", "HbR", "M", 1},
      {"data1/measurementList3", "HbO", "M", 2}, {"data1/measurementList4", "HbR", "M", 2},
      {"data2/measurementList1", "HbT", "M", 1}, {"data2/measurementList2", "StO2", "%", 1}};
  // The lists also fix the split into blocks: HbO and HbR of both detectors in data1, HbT and StO2
  // in data2. Haemoglobin is in molar, unlike the result file, which is why AsCsvValue scales it
  // back.
  for (const auto& [list, label, unit, detector] : lists) {
    const std::string entry = std::string("/nirs/") + list;
    EXPECT_EQ(file.String(entry + "/dataTypeLabel"), label) << list;
    EXPECT_EQ(file.String(entry + "/dataUnit"), unit) << list;
    EXPECT_EQ(file.Int(entry + "/dataType"), 99999) << list;
    EXPECT_EQ(file.Int(entry + "/sourceIndex"), 1) << list;
    EXPECT_EQ(file.Int(entry + "/detectorIndex"), detector) << list;
    EXPECT_EQ(file.Int(entry + "/wavelengthIndex"), 1) << list;
  }
  EXPECT_FALSE(file.Has("/nirs/data1/measurementList5"));
  std::vector<hsize_t> dims;
  // Read only for its shape: 6 aligned positions by the 2 channels of this block.
  file.Doubles("/nirs/data2/dataTimeSeries", dims);
  EXPECT_EQ(dims, (std::vector<hsize_t>{6, 2}));
  file.Doubles("/nirs/probe/sourcePos2D", dims);
  EXPECT_EQ(dims, (std::vector<hsize_t>{1, 2}));
  // The deep detector at 35 mm, the superficial one at 4 mm, as the channel names say.
  EXPECT_EQ(file.Doubles("/nirs/probe/detectorPos2D", dims), (std::vector<double>{35, 0, 4, 0}));
  EXPECT_EQ(dims, (std::vector<hsize_t>{2, 2}));
  EXPECT_EQ(file.Doubles("/nirs/probe/wavelengths"), (std::vector<double>{770, 830}));
  // The task over the longest task (A: 3 samples) from the task start, then the digits present,
  // marks of every dataset at their aligned times, all on the clock of the time axis.
  const std::tuple<const char*, const char*, std::vector<double>> stims[] = {
      {"stim1", "task", {1, 1.5, 1}},
      {"stim2", "1", {1.5, 0, 1, 2.0, 0, 1}},
      {"stim3", "3", {1.5, 0, 1}}};
  for (const auto& [stim, name, data] : stims) {
    EXPECT_EQ(file.String(std::string("/nirs/") + stim + "/name"), name);
    EXPECT_EQ(file.Doubles(std::string("/nirs/") + stim + "/data", dims), data) << stim;
    EXPECT_EQ(dims, (std::vector<hsize_t>{data.size() / 3, 3})) << stim;
  }
  EXPECT_FALSE(file.Has("/nirs/stim4"));
}

TEST_F(SnirfExportTest, TaskEventOnlyWhereARecordingHasAStartMark) {
  // The task start position stays in place and still aligns the recordings; the flag only says
  // that no mark was found for it.
  for (Recording& ds : loaded.recordings) ds.taskStartUnmarked = true;
  for (int mode : {0, 1}) {
    testing::TempDir dir;
    const H5File file(Write(dir, testing::ExportAs(mode, 0, 0)).at(0));
    // The stimulus groups are numbered without gaps, so with no task event digit 1 moves up to
    // stim1.
    EXPECT_EQ(file.String("/nirs/stim1/name"), "1") << mode;  // the numbered marks stay
  }
  loaded.recordings[1].taskStartUnmarked = false;  // B alone has one: no task end, duration 0
  testing::TempDir dir;
  const H5File file(Write(dir, testing::ExportAs(0, 0, 0)).at(0));
  // The onset is still the common task start at 1 s. The duration is 0 and not 1.5, because A,
  // whose end mark gave the 1.5 s, has no marked start and is left out.
  EXPECT_EQ(file.Doubles("/nirs/stim1/data"), (std::vector<double>{1, 0, 1}));
}

// A file whose sample numbers ran back below its END row keeps a task end beyond its samples. With
// the interval unknown, the stimuli take their times from the result's time axis, which ends at
// its last position: such a task ends there (found by fuzzing, which read past the axis).
TEST_F(SnirfExportTest, WithoutAnIntervalATaskEndBeyondTheSamplesEndsAtTheLastTime) {
  for (Recording& ds : loaded.recordings) ds.intervalMs = 0;
  // Far beyond A's 6 samples, so using it directly as an index into the time axis would read
  // outside the vector.
  loaded.recordings[0].taskEndIndex = 5000;
  Recompute(0);
  const std::vector<SnirfSeries> series =
      BuildSnirfSeries(loaded, result, testing::ExportAs(0, 0, 0));
  ASSERT_EQ(series.size(), 1u);
  const SnirfSeries& mean = series[0];
  ASSERT_FALSE(mean.stims.empty());
  ASSERT_EQ(mean.stims[0].name, "task");
  const auto& task = mean.stims[0].rows.at(0);
  // Onset plus duration is the moment the task ends, and it has to be the last entry of the axis
  // whatever the stored end index says.
  EXPECT_EQ(task[0] + task[1], mean.time.back());
}

TEST_F(SnirfExportTest, MeanOfOneSubjectIsNamedAfterItAndDatedByTheEarliestStart) {
  // B and C both start on 11 May, a day before A, so the date alone does not settle the earliest:
  // C's 08:59:59 wins over B's 09:00:00 by its time. B uses the joined text form, so the
  // comparison has to be made on parsed values and not on the raw text.
  for (Recording& ds : loaded.recordings) ds.subjectName = u"被験者A";
  loaded.recordings[1].startDateTime = u"202605/1109:00:00";
  loaded.recordings[2].startDateTime = u"2026年05月11日 08時59分59秒";
  testing::TempDir dir;
  const H5File file(Write(dir, testing::ExportAs(0, 0, 0)).at(0));
  EXPECT_EQ(file.String("/nirs/metaDataTags/SubjectID"), "被験者A");
  EXPECT_FALSE(file.Has("/nirs/metaDataTags/Subjects"));
  EXPECT_EQ(file.String("/nirs/metaDataTags/MeasurementDate"), "2026-05-11");
  EXPECT_EQ(file.String("/nirs/metaDataTags/MeasurementTime"), "08:59:59");
}

TEST_F(SnirfExportTest, ComparisonWritesOneFilePerDatasetOverItsOwnSamples) {
  testing::TempDir dir;
  const std::vector<std::string> paths = Write(dir, testing::ExportAs(1, 0, 0));
  ASSERT_EQ(paths.size(), 3u);
  const H5File a(paths[0]), b(paths[1]), c(paths[2]);
  EXPECT_FALSE(b.Has("/nirs1"));
  EXPECT_EQ(b.String("/nirs/metaDataTags/SubjectID"), "B");
  EXPECT_EQ(b.String("/nirs/metaDataTags/MeasurementDate"), "unknown");
  EXPECT_EQ(b.String("/nirs/metaDataTags/MeasurementTime"), "unknown");
  // The tag gives the offsets in the units of the result file, mM and %, although the HbO data in
  // the same file is in molar.
  EXPECT_EQ(b.String("/nirs/metaDataTags/LevelOffsets"), "oxhb-35=0.25 mM; StO2=1.5 %");
  EXPECT_FALSE(a.Has("/nirs/metaDataTags/LevelOffsets"));
  EXPECT_EQ(b.Doubles("/nirs/data1/time"), (std::vector<double>{0, 0.5, 1, 1.5}));
  EXPECT_EQ(c.Doubles("/nirs/data1/time"), (std::vector<double>{0, 0.5, 1, 1.5, 2}));
  // Each file runs on its recording's own clock. C starts its task at its sample 1, so at 0.5 s,
  // although the aligned position in the mean file is 2.
  EXPECT_EQ(c.Doubles("/nirs/metaDataTags/TaskStartTime"), std::vector<double>{0.5});
  // C has no superficial channel: only its deep HbO and HbR in data1, and only detector 1.
  const ReadGroup cGroup = ReadNirs(c, "/nirs");
  // Entries 1 and 2 lie on either side of the border between data1 and data2. HbT directly after
  // HbR shows that no superficial pair was written in between.
  ASSERT_EQ(cGroup.channels.size(), 4u);
  EXPECT_EQ(cGroup.channels[1].label + cGroup.channels[2].label, "HbRHbT");
  EXPECT_EQ(c.Doubles("/nirs/probe/detectorPos2D"), (std::vector<double>{35, 0}));
  EXPECT_EQ(a.Doubles("/nirs/probe/detectorPos2D"), (std::vector<double>{35, 0, 4, 0}));
  // Each dataset's own task and marks; B has no task end.
  EXPECT_EQ(a.Doubles("/nirs/stim1/data"), (std::vector<double>{1, 1.5, 1}));
  // B begins with its task, so the onset is 0 here where the mean file has 1. The group numbers
  // also follow B's own marks: task, digit 1, digit 3.
  EXPECT_EQ(b.Doubles("/nirs/stim1/data"), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(b.String("/nirs/stim3/name"), "3");
  EXPECT_EQ(b.Doubles("/nirs/stim3/data"), (std::vector<double>{0.5, 0, 1}));
  EXPECT_FALSE(c.Has("/nirs/stim2"));
}

TEST(SnirfFileNames, OnePerRecordingAndNeverTheSame) {
  // The first recording keeps the plain name and later ones that clash get _2, _3 and so on,
  // counted on the finished name: "a.snirf" clashes with the name made from "a.csv". The numbers
  // in x_1 and x_2 come from the dataset names inside one source file. The dot of ".hidden" does
  // not start an extension, so the name stays whole.
  LoadedSet loaded;
  const std::pair<const char*, const char*> recordings[] = {
      {"/d/a.csv", "a.csv"},           {"/d/x.csv", "x.csv データ 1 "},
      {"/d/x.csv", "x.csv データ 2 "}, {"/e/a.csv", "a.csv"},  // another folder, the same name
      {"/d/a.snirf", "a.snirf"},                               // another extension
      {"/d/noext", "noext"},           {"/d/.hidden", ".hidden"}};
  for (const auto& [path, name] : recordings) {
    Recording& r = loaded.recordings.emplace_back();
    r.sourcePath = path;
    r.name = FromUtf8(name);
  }
  EXPECT_EQ(SnirfFileNames(loaded),
            (std::vector<std::string>{"a.snirf", "x_1.snirf", "x_2.snirf", "a_2.snirf", "a_3.snirf",
                                      "noext.snirf", ".hidden.snirf"}));
}

// The result file's text of a SNIRF value: haemoglobin back from molar to millimolar.
std::string AsCsvValue(const ReadChannel& channel, double value) {
  // The result file's haemoglobin values are floats. Multiplying by 1000 in double can leave a
  // tiny remainder from the earlier division, and rounding back to float removes it before the
  // digits are printed. StO2 is a percentage in both files and is not scaled.
  return AsCsvValue(channel.label == "StO2" ? value : static_cast<float>(value * 1000));
}

// Every value of the SNIRF file is the number of the result file's cell for the same choices,
// written without the level offsets; where the result file writes 0 for no measurement, the
// SNIRF file has NaN.
// Returns how many values were missing. `paths` holds a file per group: the mean, or one per
// recording.
size_t ExpectValuesOfTheCsv(const LoadedSet& shown, const AnalysisChoices& choices,
                            const std::vector<std::string>& paths) {
  // Works on a copy, so that clearing the level offsets does not touch the caller's recordings.
  LoadedSet loaded = shown;
  for (Recording& ds : loaded.recordings) ds.levels = {};
  // Needs its own result, since the caller's was computed with the offsets still set.
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, choices.halfWidth);
  ComputeMeanCurves(loaded, result);
  const CsvTable csv = DataRows(FormatResultCsv(loaded, result, choices));
  const bool comparison = choices.comparison();
  const int32_t groups = comparison ? loaded.count() : 1;
  size_t compared = 0, missing = 0;
  for (int32_t d = 0; d < groups; ++d) {
    const H5File file(paths.at(static_cast<size_t>(d)));
    const ReadGroup group = ReadNirs(file, "/nirs");
    const Recording& ds = loaded.recordings[d];
    // Turns a sample of the recording into a row of the aligned table. With alignment at 2, B
    // (start 0) begins at row 2 and C (start 1) at row 1; the mean file begins at row 0.
    const int32_t first = comparison ? result.alignIndex - ds.taskStartIndex : 0;
    EXPECT_EQ(group.time.size(),
              static_cast<size_t>(comparison ? ds.sampleCount() : result.resultLength));
    for (const ReadChannel& channel : group.channels) {
      const auto column = csv.column.find(CsvName(channel, loaded.deviceKind == DeviceKind::Brain));
      if (column == csv.column.end()) {
        // Goes on after an unknown column, so the remaining channels are still compared in the
        // same run.
        ADD_FAILURE() << "no column for " << channel.label;
        continue;
      }
      for (size_t r = 0; r < channel.values.size(); ++r) {
        const auto& row = csv.rows.at(first + r);
        const std::string& cell = row.at(column->second + (comparison ? d : 0));
        const double value = channel.values[r];
        // The CSV prints the same text for a gap and for a measured 0, so a 0 written in place of
        // NaN would pass the text comparison. That is why the gaps are counted and returned: the
        // callers that know how many to expect check the number.
        if (std::isnan(value)) {
          EXPECT_EQ(cell, "0.00000e+000") << "group " << d << " " << channel.label << " row " << r;
          ++missing;
          continue;
        }
        EXPECT_EQ(AsCsvValue(channel, value), cell)
            << "group " << d << " " << channel.label << " row " << first + r;
        ++compared;
      }
    }
  }
  // Without this, a file with no channels or only NaN would pass, as no comparison would ever run.
  EXPECT_GT(compared, 0u);
  return missing;
}

TEST_F(SnirfExportTest, ValuesAreTheResultFilesStandardValues) {
  // Derivative choices still give standard values: the derivative is not exported.
  const std::tuple<int, int, int32_t> cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 2},
                                                 {1, 0, 0}, {1, 1, 0}, {1, 0, 2}};
  for (const auto& [mode, curve, halfWidth] : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode << " half width " << halfWidth);
    testing::TempDir dir;
    // Has to come before Write, which takes the smoothed curves from `result`.
    Recompute(halfWidth);
    // `curve` goes into the export only. The reference below is always built with curve 0, so a
    // derivative reaching the file would show as different values.
    const std::vector<std::string> paths = Write(dir, testing::ExportAs(mode, curve, halfWidth));
    // The fixture's StO2 lacks measurements in both layouts.
    EXPECT_GT(ExpectValuesOfTheCsv(loaded, testing::ExportAs(mode, 0, halfWidth), paths), 0u);
  }
}

TEST_F(SnirfExportTest, MuscleValuesAndTheStO2Rule) {
  loaded.deviceKind = DeviceKind::Muscle;
  for (int d = 0; d < loaded.count(); ++d) {
    Recording& ds = loaded.recordings[d];
    for (Curve from : {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35}) {
      // The muscle curves stand in the same order from OxHb on as the deep brain curves do from
      // index 0, so adding the index of OxHb maps one to the other. StO2 is not copied, because
      // both devices use the same curve for it.
      const Curve to = static_cast<Curve>(CurveIndex(from) + CurveIndex(Curve::OxHb));
      ds.curve[CurveIndex(to)] = ds.curve[CurveIndex(from)];
      ds.levels.offset[CurveIndex(to)] = ds.levels.offset[CurveIndex(from)];
    }
    // Hides the brain curves, which still hold their data; left present, they could be mistaken
    // for channels of the muscle device.
    ds.curvePresent = {0, 0, 0, 0, 0, 1, 1, 1, 1};
  }
  Recompute(0);
  testing::TempDir dir;
  const std::vector<std::string> paths = Write(dir, testing::ExportAs(1, 0, 0));
  // No gaps at all: besides B's -3, A's 0 and -1 must come out as numbers as well.
  EXPECT_EQ(ExpectValuesOfTheCsv(loaded, testing::ExportAs(1, 0, 0), paths), 0u);
  // The muscle instrument's StO2 of -3 is a value (no gap), written without B's level offset;
  // one detector at 30 mm.
  const H5File file(paths.at(1));
  const ReadGroup b = ReadNirs(file, "/nirs");
  ASSERT_EQ(b.channels.size(), 4u);
  EXPECT_EQ(b.channels[3].label, "StO2");
  EXPECT_EQ(b.channels[3].values[1], -3);
  EXPECT_EQ(file.Doubles("/nirs/probe/detectorPos2D"), (std::vector<double>{30, 0}));
}

// ---- The command ----------------------------------------------------------------------------

class SavePrompts : public testing::RecordingPrompts {
 public:
  std::optional<std::string> ChooseSaveFile(std::u16string_view filter,
                                            std::u16string_view) override {
    filters.push_back(ToUtf8(filter));
    return chosen;
  }
  std::optional<std::string> ChooseFolder() override { return folder; }
  // Left empty, this is a user who cancels the dialog; the same holds for `folder`.
  std::optional<std::string> chosen;
  std::optional<std::string> folder;
  // Gains an entry each time the save dialog is opened, so an empty list proves that only the
  // folder dialog was used.
  std::vector<std::string> filters;
};

TEST(SnirfPathFor, AddsTheExtensionOnlyWhenNoneWasTyped) {
  // An extension is a dot inside the last path part, and not its first character. A dot in a
  // folder name therefore does not count, with either kind of slash. An extension the user typed
  // is kept even if it is .h5 or in capitals.
  const std::pair<const char*, const char*> cases[] = {{"/d/out", "/d/out.snirf"},
                                                       {"/d/out.snirf", "/d/out.snirf"},
                                                       {"/d/out.SNIRF", "/d/out.SNIRF"},
                                                       {"/d/out.h5", "/d/out.h5"},
                                                       {"/d.x/out", "/d.x/out.snirf"},
                                                       {"/d/.hidden", "/d/.hidden.snirf"},
                                                       {"C:\\d.x\\out", "C:\\d.x\\out.snirf"}};
  for (const auto& [chosen, written] : cases) EXPECT_EQ(SnirfPathFor(chosen), written) << chosen;
}

TEST_F(SnirfExportTest, CommandWritesTheChosenPathAndNeverOverwrites) {
  testing::TempDir dir;
  SavePrompts prompts;
  prompts.chosen = dir.Path("out");
  const std::string path = dir.Path("out.snirf");
  Recompute(2);  // as the window does for combo 1015 at width 2
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(2, 0, 0)), path);
  EXPECT_EQ(prompts.filters, std::vector<std::string>{"SNIRFファイル(*.snirf)"});
  // Smoothing is in effect (half width 2), so the user is asked whether the output should carry
  // it. The exports below with the first combo at 0 show no such question.
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"移動平均を出力データに反映しますか？"});
  // Smoothed as answered: the values of the result file with half width 2.
  ExpectValuesOfTheCsv(loaded, testing::ExportAs(0, 0, 2), {path});
  // Time and size are taken before the second export, so an overwrite with different content or at
  // a later time would be noticed.
  const auto before = std::filesystem::last_write_time(path);
  const auto size = std::filesystem::file_size(path);
  prompts.messages.clear();
  // With the derivative shown, the user is told first that the standard curves are written.
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 0, 1)), "");
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{
                "SNIRFファイルには微分データを出力できません。標準のデータを出力します。",
                path + " は存在します。ファイル名を変更して下さい。"}));
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
  EXPECT_EQ(std::filesystem::file_size(path), size);
  prompts.chosen = dir.Path("derivative.snirf");
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 0, 1)),
            dir.Path("derivative.snirf"));
  // The test last called Recompute with width 2, yet this file has to match half width 0: the
  // written values follow the choices passed in, not the state the window left behind.
  ExpectValuesOfTheCsv(loaded, testing::ExportAs(0, 0, 0), {dir.Path("derivative.snirf")});
  // Cancelling the dialog returns an empty string without a message. The smoothing question does
  // not appear either, although half width 2 is chosen, so it must come after the dialog.
  prompts.chosen.reset();
  prompts.messages.clear();
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(2, 0, 0)), "");
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SnirfExportTest, ComparisonCommandWritesAFilePerRecordingIntoTheFolderOrNone) {
  testing::TempDir dir;
  SavePrompts prompts;
  prompts.folder = dir.Path("runs");
  std::filesystem::create_directory(*prompts.folder);
  const std::vector<std::string> paths = {dir.Path("runs/a.snirf"), dir.Path("runs/b.snirf"),
                                          dir.Path("runs/c.snirf")};
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 1, 0)), *prompts.folder);
  EXPECT_TRUE(prompts.filters.empty());  // a folder, no save dialog
  ExpectValuesOfTheCsv(loaded, testing::ExportAs(1, 0, 0), paths);
  // One target exists: refused by name, nothing written.
  std::filesystem::remove(paths[0]);
  std::filesystem::remove(paths[2]);
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 1, 0)), "");
  // Only b.snirf exists at this point, and a.snirf would be written before it. That a.snirf is
  // still absent shows that the targets are checked together before the first one is written.
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{paths[1] + " は存在します。ファイル名を変更して下さい。"});
  EXPECT_FALSE(std::filesystem::exists(paths[0]));
  // A failed write leaves none of the batch behind.
  std::filesystem::remove(paths[1]);
  prompts.messages.clear();
  const std::string written = testing::UnderFileSizeLimit(
      1000, [&] { return ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 1, 0)); });
  EXPECT_EQ(written, "");
  // The message names the folder and not the file that failed, as the whole batch is withdrawn.
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"ファイルの書き込みに失敗しました。" + *prompts.folder});
  EXPECT_TRUE(std::filesystem::is_empty(*prompts.folder));
}

TEST_F(SnirfExportTest, FailedWriteLeavesNoFileAndSaysSo) {
  testing::TempDir dir;
  SavePrompts prompts;
  prompts.chosen = dir.Path("full.snirf");
  const std::string written = testing::UnderFileSizeLimit(
      1000, [&] { return ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 0, 0)); });
  EXPECT_EQ(written, "");
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"ファイルの書き込みに失敗しました。" +
                                                       dir.Path("full.snirf")});
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
  // The parent folder does not exist, and the export fails the same way instead of creating it.
  prompts.chosen = dir.Path("missing/x.snirf");
  EXPECT_EQ(ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 0, 0)), "");
  // back() is used because the message of the first failure is still in the list.
  EXPECT_EQ(prompts.messages.back(),
            "ファイルの書き込みに失敗しました。" + dir.Path("missing/x.snirf"));
}

// Memory running out while an export is built: a clear message, no file and no temporary file,
// and the loaded recordings as they were.
TEST_F(SnirfExportTest, OutOfMemoryInAnExportSaysSoAndLeavesNoFile) {
  if (!testing::AllocationLimitAvailable()) GTEST_SKIP() << "no allocation limit here";
  using Export =
      std::string (*)(Prompts&, const LoadedSet&, AnalysisResult&, const AnalysisChoices&);
  // Both exporters have the same signature, so one loop holds them to the same message and the
  // same clean-up.
  const std::pair<const char*, Export> exports[] = {{"x.snirf", ExportSnirf}, {"x.csv", ExportCsv}};
  const int32_t count = loaded.count();
  for (const auto& [name, write] : exports) {
    testing::TempDir dir;
    SavePrompts prompts;
    prompts.chosen = dir.Path(name);
    // The prompts and the path are prepared before the limit is set, so the failure falls inside
    // the export and not in the test's own set-up.
    testing::FailAllocationsAbove(1024);
    const std::string written = write(prompts, loaded, result, ChoicesFromCombos(0, 0, 0));
    // Lifted before the checks, because building the expected strings and reporting a failure need
    // memory themselves.
    testing::AllowAllAllocations();
    EXPECT_EQ(written, "") << name;
    EXPECT_EQ(prompts.messages,
              std::vector<std::string>{"メモリが不足しているため書き込みできません。\nファイル名 " +
                                       dir.Path(name)})
        << name;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path(""))) << name;
    EXPECT_EQ(loaded.count(), count) << name;
  }
}

// The same in comparison mode, which writes a file per recording into a folder: the folder is
// named and stays empty.
TEST_F(SnirfExportTest, OutOfMemoryInAComparisonExportLeavesTheFolderEmpty) {
  if (!testing::AllocationLimitAvailable()) GTEST_SKIP() << "no allocation limit here";
  testing::TempDir dir;
  SavePrompts prompts;
  // One message for the whole batch, naming the folder, as with a failed write in this mode.
  prompts.folder = dir.Path("runs");
  std::filesystem::create_directory(*prompts.folder);
  testing::FailAllocationsAbove(1024);
  const std::string written = ExportSnirf(prompts, loaded, result, ChoicesFromCombos(0, 1, 0));
  testing::AllowAllAllocations();
  EXPECT_EQ(written, "");
  EXPECT_EQ(prompts.messages,
            std::vector<std::string>{"メモリが不足しているため書き込みできません。\nファイル名 " +
                                     *prompts.folder});
  EXPECT_TRUE(std::filesystem::is_empty(*prompts.folder));
  EXPECT_EQ(loaded.count(), 3);
}

// ---- The community's readers and the batch tool ---------------------------------------------

// Debian's interpreter first: its packages (python3-h5py, python3-mne) live there.
std::string PythonWith(const std::string& module) {
  // Returns the first interpreter that can really import the module; having Python alone is not
  // enough. Only the exit status matters, so its output is thrown away. An empty result makes the
  // calling test skip.
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const std::string candidate = python;
    if (RunCommand(candidate + " -c 'import " + module + "' >/dev/null 2>&1").status == 0) {
      return candidate;
    }
  }
  return {};
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> numbers;
  std::stringstream stream(text);
  // strtod also reads "nan", which is how Python prints a gap.
  for (std::string word; stream >> word;) numbers.push_back(std::strtod(word.c_str(), nullptr));
  return numbers;
}

TEST_F(SnirfExportTest, H5dumpReadsTheFile) {
  if (RunCommand("command -v h5dump >/dev/null 2>&1").status != 0) {
    GTEST_SKIP() << "h5dump not found: install hdf5-tools (scripts/install-deps)";
  }
  testing::TempDir dir;
  const std::string path = Write(dir, testing::ExportAs(0, 0, 0)).at(0);
  // stderr is joined to the output so that a complaint from h5dump appears in the failure message.
  // The "(0):" prefix ties the match to a data value, not to a dataset name that happens to
  // contain the text.
  const CommandRun run = RunCommand(
      "h5dump -d /formatVersion -d /nirs/data2/measurementList2/dataTypeLabel " + path + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("(0): \"1.1\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(0): \"StO2\""), std::string::npos) << run.out;
}

TEST_F(SnirfExportTest, H5pyReadsTheFile) {
  const std::string python = PythonWith("h5py");
  if (python.empty()) GTEST_SKIP() << "python3 with h5py not found: install python3-h5py";
  testing::TempDir dir;
  const std::string path = Write(dir, testing::ExportAs(0, 0, 0)).at(0);
  // The script prints exactly four lines, and the getline calls below rely on their order: version
  // with subjects, labels, string encodings, values. The encodings are gathered in a set over the
  // whole file, so a single "utf-8" means that no string uses another one.
  const std::string script =
      "import h5py, sys\n"
      "f = h5py.File(sys.argv[1], 'r')\n"
      "print(f['formatVersion'][()].decode(), f['nirs/metaDataTags/Subjects'][()].decode())\n"
      "d = f['nirs/data1']\n"
      "print(*[d['measurementList%d/dataTypeLabel' % (k + 1)][()].decode() for k in range(4)])\n"
      "kinds = set()\n"
      "f.visititems(lambda name, o: kinds.add(h5py.check_string_dtype(o.dtype).encoding) if "
      "isinstance(o, h5py.Dataset) and h5py.check_string_dtype(o.dtype) else None)\n"
      "print(*sorted(kinds))\n"
      "print(*[repr(float(v)) for v in d['dataTimeSeries'][:, 0]])\n";
  const std::string scriptPath = dir.Write("read.py", script);
  const CommandRun run = RunCommand(python + " " + scriptPath + " " + path + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  std::stringstream lines(run.out);
  std::string version, labels, encodings, values;
  std::getline(lines, version), std::getline(lines, labels), std::getline(lines, encodings);
  std::getline(lines, values);
  EXPECT_EQ(version, "1.1 被験者A, B");
  EXPECT_EQ(encodings, "utf-8");  // every string declared UTF-8, Japanese names included
  EXPECT_EQ(labels, "HbO HbR HbO HbR");
  // Exact equality works because repr prints a double so that it reads back unchanged. It would
  // fail on NaN, which never equals itself, so a channel without gaps is used.
  EXPECT_EQ(Numbers(values), ReadNirs(H5File(path), "/nirs").channels[0].values);
}

std::string ExportBin() {
  return PALLVANE_EXPORT_BIN;
}

// Two recordings of one instrument; their task starts at rows 5 and 6, numbered mark 1 at row 12.
std::vector<std::string> Recordings(const testing::TempDir& dir, fixture::FixtureOptions options) {
  // The options are a copy, so the loop may change them freely. The recordings get 40 and 50 rows
  // and different seeds; the 50 is what the batch test expects as the length of rec1's time axis.
  std::vector<std::string> paths;
  for (int i = 0; i < 2; ++i) {
    options.rows = 40 + 10 * i;
    options.seed = static_cast<uint32_t>(7 + i);
    options.marks = {{5 + i, "START"}, {25, "END"}, {12, "START1"}};
    paths.push_back(dir.Path("rec" + std::to_string(i) + ".csv"));
    EXPECT_TRUE(fixture::WriteFixture(paths.back(), options));
  }
  return paths;
}

TEST(SnirfBatch, SnirfVerbWritesTheFilesLikeExport) {
  testing::TempDir dir;
  const auto files = Recordings(dir, {});
  const std::string inputs = files[0] + " " + files[1];
  const std::string edits = " --task-start 2=0:0:2 ";
  const std::string runs = dir.Path("runs");
  std::filesystem::create_directory(runs);
  // Both commands get the same mode, smoothing and task start, so their outputs can be compared.
  // Only this one gets the level offset: SNIRF values are written without it, so they must equal a
  // CSV made with no offset at all.
  EXPECT_EQ(RunCommand(ExportBin() + " snirf --mode comparison --smooth 3 --export-smoothed no" +
                       edits + "--level 1:OxHb35=0.5 -o " + runs + " " + inputs + " 2>/dev/null")
                .status,
            0);
  EXPECT_EQ(RunCommand(ExportBin() + " export --mode comparison --smooth 3 --export-smoothed no" +
                       edits + "-o " + dir.Path("c.csv") + " " + inputs + " 2>/dev/null")
                .status,
            0);
  // One file per recording, named after it.
  const H5File file(runs + "/rec0.snirf");
  const CsvTable csv = DataRows(testing::ReadWholeFile(dir.Path("c.csv")));
  // Entry 1's HbO is its column of the result file (the cells that are not empty, in order)
  // without the typed level offset, which is kept as a tag.
  std::vector<std::string> cells, values;
  for (const auto& row : csv.rows) {
    // In the aligned table a recording has empty cells where it has no samples. Dropping them
    // leaves its own samples in order, which is what its SNIRF file holds.
    if (!row.at(csv.column.at("oxhb-35")).empty()) cells.push_back(row[csv.column.at("oxhb-35")]);
  }
  const ReadGroup first = ReadNirs(file, "/nirs");
  // Has to stop the test on failure, since channels[0] is read next.
  ASSERT_FALSE(first.channels.empty());
  for (double value : first.channels[0].values)
    values.push_back(AsCsvValue(first.channels[0], value));
  EXPECT_EQ(values, cells);
  EXPECT_EQ(file.String("/nirs/metaDataTags/LevelOffsets"), "oxhb-35=0.5 mM");
  EXPECT_EQ(ReadNirs(H5File(runs + "/rec1.snirf"), "/nirs").time.size(), 50u);
  // The same messages as export: an existing output is refused.
  const CommandRun again = RunCommand(ExportBin() + " snirf --mode comparison -o " + runs + " " +
                                      inputs + " 2>&1 >/dev/null");
  // Status 1 stands for a run that was refused because of its files, while the checks at the end
  // expect 2 for a command line that is not accepted.
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "MSG: " + runs + "/rec0.snirf は存在します。ファイル名を変更して下さい。\n");
  // A comparison needs an existing folder: a file name is refused for what it is.
  const std::string notFolder = dir.Path("x.snirf");
  // The order of the redirections matters: stderr is pointed at the captured output first, and
  // only then is stdout discarded. The other way round, the messages would vanish too.
  const CommandRun named = RunCommand(ExportBin() + " snirf --mode comparison -o " + notFolder +
                                      " " + inputs + " 2>&1 >/dev/null");
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.out,
            "pallvane-export: comparison mode writes one SNIRF file per recording into the "
            "existing folder given by -o; " +
                notFolder + " is none\n");
  EXPECT_FALSE(std::filesystem::exists(notFolder));
  // A mean file named without an extension gets ".snirf".
  EXPECT_EQ(
      RunCommand(ExportBin() + " snirf -o " + dir.Path("m") + " " + inputs + " 2>/dev/null").status,
      0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("m.snirf")));
  // No derivative for SNIRF, and an output is required.
  EXPECT_EQ(
      RunCommand(ExportBin() + " snirf --curve derivative -o x.snirf " + inputs + " 2>/dev/null")
          .status,
      2);
  EXPECT_EQ(RunCommand(ExportBin() + " snirf " + inputs + " 2>/dev/null").status, 2);
}

TEST(SnirfBatch, MneReadsEveryKindOfMeanFile) {
  const std::string python = PythonWith("mne");
  if (python.empty()) {
    GTEST_SKIP() << "MNE-Python not found: install python3-mne to check that MNE reads the file";
  }
  struct Case {
    const char* name;
    fixture::Instrument instrument;
    bool superficial, sto2;
    // Listed in the order in which MNE returns the channels, because the output rows are matched
    // to these names by position.
    std::vector<const char*> columns;  // the result file's columns of the hbo/hbr channels
    const char* shortFlags;
  };
  const Case cases[] = {
      {"brain",
       fixture::Instrument::Brain,
       true,
       true,
       {"oxhb-35", "dxhb-35", "oxhb-4", "dxhb-4"},
       "0,0,1,1"},
      {"brain without superficial channel or StO2",
       fixture::Instrument::Brain,
       false,
       false,
       {"oxhb-35", "dxhb-35"},
       "0,0"},
      {"muscle", fixture::Instrument::Muscle, false, true, {"oxhb", "dxhb"}, "0,0"},
      {"muscle without StO2", fixture::Instrument::Muscle, false, false, {"oxhb", "dxhb"}, "0,0"}};
  // The first three lines are the channel types, the short-channel flags and the events, followed
  // by one line of values per channel. Onsets are turned into sample numbers and rounded, so the
  // expected events do not depend on the last digits of a time in seconds.
  const std::string script =
      "import sys, warnings, mne\n"
      "from mne.preprocessing.nirs import short_channels\n"
      "warnings.simplefilter('ignore')\n"
      "raw = mne.io.read_raw_snirf(sys.argv[1], verbose='error')\n"
      "print(*raw.get_channel_types(), sep=',')\n"
      "print(*[int(s) for s in short_channels(raw.info)], sep=',')\n"
      "sfreq = raw.info['sfreq']\n"
      "print(*['%s@%d' % (a['description'], round(a['onset'] * sfreq)) for a in "
      "raw.annotations], sep=',')\n"
      "for row in raw.get_data():\n"
      "    print(*[repr(float(v)) for v in row])\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fixture::FixtureOptions options;
    options.instrument = c.instrument;
    options.superficial = c.superficial;
    options.sto2 = c.sto2;
    options.subject = "被験者A";
    const auto files = Recordings(dir, options);
    const std::string inputs = " " + files[0] + " " + files[1] + " 2>/dev/null";
    // SNIRF and CSV are made from the same inputs with the same defaults, which lets the CSV serve
    // as the reference for what MNE reads.
    ASSERT_EQ(RunCommand(ExportBin() + " snirf -o " + dir.Path("m.snirf") + inputs).status, 0);
    ASSERT_EQ(RunCommand(ExportBin() + " export -o " + dir.Path("m.csv") + inputs).status, 0);
    const CommandRun run = RunCommand(python + " " + dir.Write("read_mne.py", script) + " " +
                                      dir.Path("m.snirf") + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    std::stringstream lines(run.out);
    std::string types, shorts, events;
    std::getline(lines, types), std::getline(lines, shorts), std::getline(lines, events);
    // HbT and StO2 are not among the types even where the recording has them: the reader is
    // expected to deliver only the HbO and HbR channels of data1.
    EXPECT_EQ(types, c.columns.size() == 4 ? "hbo,hbr,hbo,hbr" : "hbo,hbr");
    EXPECT_EQ(shorts, c.shortFlags);
    const CsvTable csv = DataRows(testing::ReadWholeFile(dir.Path("m.csv")));
    // Finds the CSV row of the task start. If there is none, the count ends at the number of rows
    // and the check below fails instead of the loop running over the end.
    size_t start = 0;
    while (start < csv.rows.size() && csv.rows[start].at(0) != "START") ++start;
    // The task on the task start's sample, and the numbered marks of both recordings, all
    // moved to the first sample of their second (rows 5, 6 to row 5 and row 12 to row 10).
    EXPECT_EQ(start, 5u);
    // Both recordings start their task on row 5 after the move, so neither is shifted against the
    // other and their two marks fall on the same sample. Both stay in the list; equal marks are
    // not merged.
    EXPECT_EQ(events, "task@5,1@10,1@10");
    // A comparison export: each recording's file opens too, its marks on its own samples.
    const std::string runs = dir.Path("runs");
    std::filesystem::create_directory(runs);
    ASSERT_EQ(RunCommand(ExportBin() + " snirf --mode comparison -o " + runs + inputs).status, 0);
    // Reuses the script file written for the mean file above; the temporary folder still holds it.
    const CommandRun one =
        RunCommand(python + " " + dir.Path("read_mne.py") + " " + runs + "/rec1.snirf 2>&1");
    ASSERT_EQ(one.status, 0) << one.out;
    // A stream of its own, because `lines` still stands before the mean file's value rows, which
    // the loop below reads.
    std::stringstream oneLines(one.out);
    std::string oneTypes, oneShorts, oneEvents;
    std::getline(oneLines, oneTypes), std::getline(oneLines, oneShorts);
    std::getline(oneLines, oneEvents);
    EXPECT_EQ(oneTypes, types);
    EXPECT_EQ(oneEvents, "task@5,1@10");
    for (const char* name : c.columns) {
      std::string line;
      std::getline(lines, line);
      const std::vector<double> values = Numbers(line);
      // The lengths must agree before the rows are indexed together, and a mismatch ends the test
      // here.
      ASSERT_EQ(values.size(), csv.rows.size()) << name;
      for (size_t r = 0; r < values.size(); ++r) {
        // Molar in the file: 1000 times the result file's millimolar.
        EXPECT_EQ(AsCsvValue(static_cast<float>(values[r] * 1000)),
                  csv.rows[r].at(csv.column.at(name)))
            << name << " " << r;
      }
    }
  }
}

}  // namespace
}  // namespace pallvane
