#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "analysis/recompute.h"
#include "import/file_kind.h"
#include "import/hdf5_support.h"
#include "import/load_command.h"
#include "import/messages.h"
#include "import/snirf_reader.h"
#include "make_fixture/fixture_writer.h"
#include "output/snirf_export.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::CommandRun;
using testing::RunCommand;

std::string ReadBytes(const std::string& path) {
  std::stringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

std::string ExportBin() {
  return PALLVANE_EXPORT_BIN;
}

// The dump without the names, which differ between the two files. A task end time without a
// task end is what an END mark before a later START left behind; it means nothing and is
// not kept.
std::string DumpWithoutNames(const std::string& path) {
  const CommandRun run = RunCommand(ExportBin() + " dump --samples " + path + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  static const std::regex names(R"RE("(listLine|displayName|sourcePath)":"([^"\\]|\\.)*",?)RE");
  static const std::regex staleEnd(R"RE(("taskEndIndex":0,"taskEndTime":)\d+)RE");
  return std::regex_replace(std::regex_replace(run.out, names, ""), staleEnd, "$010");
}

// The bytes of a SNIRF file of one recording read from instrument bytes.
std::string SnirfOfInstrumentFile(const std::string& bytes) {
  ReadOutcome read = ReadRecordingFile(bytes, SniffEncoding(bytes), FileKind::Measurement, {});
  EXPECT_TRUE(read.ok());
  LoadedSet loaded;
  loaded.deviceKind = read.deviceKind;
  loaded.recordings = std::move(read.recordings);
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, 0);
  ComputeMeanCurves(loaded, result);
  return SnirfFileImage(BuildSnirfSeries(loaded, result, testing::ExportAs(1, 0, 0)).at(0))
      .value_or("");
}

TEST(SnirfImport, InstrumentFilesComeBackAsTheyWere) {
  struct Case {
    const char* name;
    fixture::Instrument instrument;
    bool superficial, sto2;
    int randomMarks;
  };
  const Case cases[] = {
      {"brain", fixture::Instrument::Brain, true, true, 12},
      {"brain without superficial channel or StO2", fixture::Instrument::Brain, false, false, 5},
      {"muscle", fixture::Instrument::Muscle, false, true, 9},
      {"muscle without StO2, no marks", fixture::Instrument::Muscle, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fixture::FixtureOptions options;
    options.instrument = c.instrument;
    options.superficial = c.superficial;
    options.sto2 = c.sto2;
    options.rows = 120;
    options.randomMarks = c.randomMarks;
    options.seed = 3;
    options.subject = "被験者A";
    const std::string csv = dir.Write("rec.csv", fixture::MakeFixture(options));
    const std::string snirf = dir.Write("rec.snirf", SnirfOfInstrumentFile(ReadBytes(csv)));
    const std::string expected = DumpWithoutNames(csv);
    EXPECT_NE(expected.find("\"curve\":[["), std::string::npos) << expected.substr(0, 400);
    EXPECT_EQ(DumpWithoutNames(snirf), expected);
  }
}

// ---- Files of other programs, built with h5py ---------------------------------------------

std::string PythonWithH5py() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (RunCommand(std::string(python) + " -c 'import h5py' >/dev/null 2>&1").status == 0) {
      return python;
    }
  }
  return {};
}

// A probe in cm: S1-D1 30 mm, S1-D2 8 mm (short), S2-D1 70 mm; 50 samples at 200 ms from 5 s;
// haemoglobin in uM, column j holding (j + 1) / 2 + i / 100 at sample i.
constexpr char kOtherProgramScript[] = R"PY(
import h5py, numpy as np, sys
kind = sys.argv[2]
f = h5py.File(sys.argv[1], 'w')
f['formatVersion'] = '1.0'
n = f.create_group('nirs')
def put(path, value):
    # kind "compact": strings stored in their object headers, as some writers keep small data.
    if kind != 'compact':
        n[path] = value
        return
    parent, name = path.rsplit('/', 1)
    layout = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
    layout.set_layout(h5py.h5d.COMPACT)
    text = h5py.h5t.py_create(h5py.string_dtype('utf-8'), logical=True)
    scalar = h5py.h5s.create(h5py.h5s.SCALAR)
    h5py.Dataset(h5py.h5d.create(n.require_group(parent).id, name.encode(), text, scalar,
                                 dcpl=layout))[()] = value
tags = {'SubjectID': 'P7', 'MeasurementDate': '2025-03-04', 'MeasurementTime': '14:05:06.5Z',
        'LengthUnit': 'cm', 'TimeUnit': 's', 'FrequencyUnit': 'Hz'}
for k, v in tags.items():
    put('metaDataTags/' + k, v)
n['probe/wavelengths'] = np.array([760.0, 850.0])
n['probe/sourcePos3D'] = np.array([[0.0, 0.0, 0.0], [10.0, 0.0, 0.0]])
n['probe/detectorPos3D'] = np.array([[3.0, 0.0, 0.0], [0.0, 0.8, 0.0]])
T = 50
n['data1/time'] = 5.0 + 0.2 * np.arange(T)
channels = [(1, 1, 'HbO'), (1, 1, 'HbR'), (1, 2, 'HbO'), (1, 2, 'HbR'), (2, 1, 'HbO'), (2, 1, 'HbR')]
data_type = 99999
if kind == 'raw':
    channels = [(1, 1, ''), (1, 1, '')]
    data_type = 1
n['data1/dataTimeSeries'] = np.array([[(j + 1) / 2 + i / 100 for j in range(len(channels))]
                                      for i in range(T)])
for j, (s, d, label) in enumerate(channels):
    m = n.create_group('data1/measurementList%d' % (j + 1))
    m['sourceIndex'] = s
    m['detectorIndex'] = d
    m['wavelengthIndex'] = 1 + j % 2
    m['dataType'] = data_type
    if label:
        put('data1/measurementList%d/dataTypeLabel' % (j + 1), label)
        put('data1/measurementList%d/dataUnit' % (j + 1), 'uM')
stims = [('Rest', [[5.2, 1, 1]]), ('task', [[6.0, 2.0, 1]]), ('2', [[7.0, 0, 1], [5.6, 0, 1]]),
         ('Button', [[8.0, 0, 1]])]
for k, (name, rows) in enumerate(stims):
    put('stim%d/name' % (k + 1), name)
    n['stim%d/data' % (k + 1)] = np.array(rows, dtype=float)
)PY";

class OtherProgramFile : public ::testing::Test {
 protected:
  void SetUp() override {
    python = PythonWithH5py();
    if (python.empty()) GTEST_SKIP() << "python3 with h5py not found: install python3-h5py";
  }
  std::string Make(const std::string& kind) const {
    const std::string path = dir.Path(kind + ".snirf");
    const CommandRun run = RunCommand(python + " " + dir.Write("make.py", kOtherProgramScript) +
                                      " " + path + " " + kind + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    return path;
  }

  std::string python;
  testing::TempDir dir;
};

float Expected(int column, int sample) {
  return static_cast<float>(((column + 1) / 2.0 + sample / 100.0) * 1e-3);
}

TEST_F(OtherProgramFile, LoadsTheChosenChannelsInMillimolarWithTheirMarks) {
  const std::string bytes = ReadBytes(Make("hb"));
  struct Case {
    const char* channel;
    int deepColumn;
  };
  // Strings in their object headers (compact) read as those stored apart.
  const std::string compact = ReadBytes(Make("compact"));
  for (const Case& c : {Case{"", 0}, Case{"S2_D1", 4}, Case{"S1_D2", 0}}) {
    SCOPED_TRACE(c.channel);  // a short channel is no choice for the deep curves
    ASSERT_EQ(ReadSnirf(compact, {}, c.channel).recordings.size(), 1u);
    EXPECT_EQ(ReadSnirf(compact, {}, c.channel).recordings[0].subjectName, u"P7");
    const ReadOutcome read = ReadSnirf(bytes, {}, c.channel);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.recordings.size(), 1u);
    const Recording& r = read.recordings[0];
    EXPECT_EQ(read.deviceKind, DeviceKind::Brain);
    EXPECT_EQ(r.intervalMs, 200);
    ASSERT_EQ(r.sampleCount(), 50);
    EXPECT_EQ(r.time[4], 0);
    EXPECT_EQ(r.time[5], 1);
    EXPECT_EQ(r.time[49], 9);
    EXPECT_EQ(r.curvePresent, (std::array<int32_t, kCurveCount>{1, 1, 1, 1, 1, 0, 0, 0, 0}));
    for (int i : {0, 17, 49}) {
      const auto at = [&](Curve curve) { return r.curve[CurveIndex(curve)][i]; };
      EXPECT_FLOAT_EQ(at(Curve::OxHb35), Expected(c.deepColumn, i)) << i;
      EXPECT_FLOAT_EQ(at(Curve::DxHb35), Expected(c.deepColumn + 1, i)) << i;
      EXPECT_FLOAT_EQ(at(Curve::ToHb35), at(Curve::OxHb35) + at(Curve::DxHb35)) << i;
      EXPECT_FLOAT_EQ(at(Curve::OxHb4), Expected(2, i)) << i;  // the one short channel
      EXPECT_FLOAT_EQ(at(Curve::DxHb4), Expected(3, i)) << i;
    }
    // "task" at 6 s for 2 s; digit 2 at 5.6 s and 7 s; "Rest" and "Button" mean nothing here.
    EXPECT_FALSE(r.taskStartUnmarked);
    EXPECT_EQ(r.taskStartIndex, 5);
    EXPECT_EQ(r.taskEndIndex, 15);
    EXPECT_EQ(r.numberedMarkCount[1], 2);
    EXPECT_EQ(r.numberedMarkIndex[1][0], 3);
    EXPECT_EQ(r.numberedMarkIndex[1][1], 10);
    EXPECT_EQ(r.resetCount, 0);
    EXPECT_EQ(r.subjectName, u"P7");
    EXPECT_EQ(r.startDateTime, u"202503/0414:05:06");
  }
}

TEST_F(OtherProgramFile, JoinsASetOnlyAtItsInterval) {
  const std::string bytes = ReadBytes(Make("hb"));
  const SetContext brain200{false, 200, DeviceKind::Brain, false, 10};
  EXPECT_TRUE(ReadSnirf(bytes, brain200).ok());
  const SetContext brain100{false, 100, DeviceKind::Brain, false, 10};
  EXPECT_EQ(ReadSnirf(bytes, brain100).failure, msg::kIntervalMismatch);
  // Without a stated instrument it joins a muscle set on the muscle curves.
  const ReadOutcome muscle = ReadSnirf(bytes, {false, 200, DeviceKind::Muscle, false, 10});
  ASSERT_TRUE(muscle.ok());
  EXPECT_EQ(muscle.recordings[0].curvePresent,
            (std::array<int32_t, kCurveCount>{0, 0, 0, 0, 0, 1, 1, 1, 0}));
}

// ---- Refusals, through the load command ---------------------------------------------------

TEST_F(OtherProgramFile, UnusableFilesAreRefusedByName) {
  const std::string good = ReadBytes(Make("hb"));
  const std::string paths[] = {
      Make("raw"),                                                               // intensities only
      dir.Write("broken.snirf", good.substr(0, 8) + std::string(4000, '\x01')),  // signature only
      dir.Write("cut.snirf", good.substr(0, good.size() / 2)),                   // truncated
      dir.Write("text.snirf", "氏名,年齢\n")};                                   // not HDF5 at all
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(paths[i]);
    testing::RecordingPrompts prompts;
    LoadedSet loaded;
    ModeHints hints;
    EXPECT_EQ(LoadAll(prompts, {paths[i]}, loaded, hints), 0);
    EXPECT_EQ(prompts.messages,
              std::vector<std::string>{ToUtf8(FormatS(msg::kSnirfUnreadable, FromUtf8(paths[i])))});
  }
  // Text bytes are no SNIRF file whatever their name.
  EXPECT_FALSE(ReadSnirf(ReadBytes(paths[3]), {}).ok());
}

TEST_F(OtherProgramFile, LoadsBesideInstrumentFilesWithoutAFormatMessage) {
  fixture::FixtureOptions options;
  const std::string csv = dir.Write("rec.csv", fixture::MakeFixture(options));
  testing::RecordingPrompts prompts;
  LoadedSet loaded;
  ModeHints hints;
  EXPECT_EQ(LoadAll(prompts, {Make("hb"), csv}, loaded, hints), 2);
  EXPECT_TRUE(prompts.messages.empty());
  // A SNIRF file sorts by its name, here before the dated instrument file.
  EXPECT_EQ(loaded.recordings[0].name + u" " + loaded.recordings[1].name, u"hb.snirf rec.csv");
}

class ChoosingPrompts : public testing::RecordingPrompts {
 public:
  std::optional<size_t> ChooseItem(std::u16string_view text,
                                   const std::vector<std::u16string>& items) override {
    messages.push_back(ToUtf8(text));
    for (const auto& item : items) offered.push_back(ToUtf8(item));
    return answer;
  }
  std::vector<std::string> offered;
  std::optional<size_t> answer;
};

TEST_F(OtherProgramFile, TheUserPicksOneOfSeveralLongChannelsOnce) {
  const std::string path = Make("hb");
  struct Case {
    const char* name;
    std::optional<size_t> answer;
    int deepColumn;
  };
  const Case cases[] = {{"second picked", 1, 4}, {"first picked", 0, 0}, {"cancelled", {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoosingPrompts prompts;
    prompts.answer = c.answer;
    LoadedSet loaded;
    ModeHints hints;
    ASSERT_EQ(LoadAll(prompts, {path}, loaded, hints), 1);
    EXPECT_EQ(prompts.messages,
              std::vector<std::string>{ToUtf8(FormatS(msg::kChooseSnirfChannel, FromUtf8(path)))});
    EXPECT_EQ(prompts.offered, (std::vector<std::string>{"S1_D1", "S2_D1"}));
    const Recording& r = loaded.recordings[0];
    EXPECT_FLOAT_EQ(r.curve[CurveIndex(Curve::OxHb35)][7], Expected(c.deepColumn, 7));
    EXPECT_FLOAT_EQ(r.curve[CurveIndex(Curve::OxHb4)][7], Expected(2, 7));
  }
}

TEST_F(OtherProgramFile, BatchToolTakesTheNamedChannel) {
  const std::string path = Make("hb");
  const auto dump = [&](const std::string& option) {
    return RunCommand(ExportBin() + " dump --samples " + option + path + " 2>&1");
  };
  const CommandRun first = dump(""), named = dump("--snirf-channel S2_D1 "),
                   unknown = dump("--snirf-channel S9_D9 ");
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(first.out.starts_with("MSG: SNIRFファイルに複数のチャンネルがあります。"))
      << first.out;
  EXPECT_NE(named.out, first.out);
  EXPECT_EQ(unknown.out, first.out);  // a channel the file lacks: the first
  // The same values as the reader gives for that channel.
  const ReadOutcome read = ReadSnirf(ReadBytes(path), {}, "S2_D1");
  char value[32];
  std::snprintf(value, sizeof value, "%.9g",
                static_cast<double>(read.recordings.at(0).curve[CurveIndex(Curve::OxHb35)][0]));
  EXPECT_NE(named.out.find("\"curve\":[[" + std::string(value) + ","), std::string::npos)
      << named.out.substr(0, 600);
}

// ---- Broken files -------------------------------------------------------------------------

// What a read of a broken file did in a child process: whether it ended (an alarm ends a hang)
// with `check` true, and the most memory it held.
struct ChildRead {
  bool ended = false;
  bool checked = false;
  long maxRssKb = 0;
};

ChildRead ReadInChild(const std::string& bytes, bool (*check)(const ReadOutcome&)) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    _exit(check(ReadSnirf(bytes, {})) ? 0 : 1);
  }
  ChildRead read;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return read;
  read.ended = WIFEXITED(status);
  read.checked = read.ended && WEXITSTATUS(status) == 0;
  read.maxRssKb = usage.ru_maxrss;
  return read;
}

// Reads the bytes in a child process, where a library fault cannot take the tests with it, and
// expects the read to end with the SNIRF message.
void ExpectRefusedInChild(const std::string& bytes, const std::string& what) {
  const ChildRead read = ReadInChild(
      bytes, [](const ReadOutcome& outcome) { return outcome.failure == msg::kSnirfUnreadable; });
  EXPECT_TRUE(read.ended) << what << ": the read did not end";
  EXPECT_TRUE(read.checked) << what;
}

// Writes `bytes` at `offset` from every place `pattern` stands in the image; how many it changed.
int ChangeEvery(std::string& image, std::string_view pattern, size_t offset,
                std::string_view bytes) {
  int changed = 0;
  for (size_t at = image.find(pattern); at != std::string::npos;
       at = image.find(pattern, at + 1), ++changed) {
    image.replace(at + offset, bytes.size(), bytes);
  }
  return changed;
}

// Two files found by fuzzing on which the library itself went astray: a global heap it walked
// for minutes (the reader now reads strings from the image and never enters its heap code), and
// a number dataset whose type claims 4 GB per value, which the library allocated and filled to
// convert it (half a minute and 4 GB for a 37 KB file; such a dataset is now no number). The
// first loads what it holds; the second, whose groups also have broken link tables, is refused
// without the cost.
TEST(SnirfBrokenFile, TheLibraryIsNotLedAstray) {
  const ChildRead heap = ReadInChild(
      ReadBytes(PALLVANE_TEST_DATA "/global_heap_loop.snirf"), [](const ReadOutcome& read) {
        return read.ok() && read.recordings.at(0).subjectName == u"被験者A";
      });
  EXPECT_TRUE(heap.ended) << "the read did not end";
  EXPECT_TRUE(heap.checked);
  const ChildRead number =
      ReadInChild(ReadBytes(PALLVANE_TEST_DATA "/number_type_claims_gigabytes.snirf"),
                  [](const ReadOutcome& read) { return read.failure == msg::kSnirfUnreadable; });
  EXPECT_TRUE(number.checked);
  EXPECT_LT(number.maxRssKb, 1024 * 1024);
}

// Fuzzed files with object headers the library fails to load: it kept memory it never freed, and
// printed "HDF5: infinite loop closing library" when the batch tool ended. Such a header is never
// handed to it: the file is refused with the message alone. The last file is an export whose
// dataTimeSeries was given chunks of 4 GiB, as a fuzzed layout message had them.
TEST(SnirfBrokenFile, AHeaderTheLibraryCannotLoadIsNeverHandedToIt) {
  for (const std::string file : {
           "dataset_header_beyond_file.snirf",        // datasets name headers past the file's end
           "continuation_chunk_holds_nothing.snirf",  // a header continues in a chunk of 0 bytes
           "root_header_beyond_file.snirf",  // the root group's header claims 1 GB, loaded on open
           "message_in_missing_shared_table.snirf",  // a message in a table the file lacks: SEGV
           "chunk_of_four_gib.snirf",  // a dataset's chunks claim 4 GiB, which fails on opening
       }) {
    const CommandRun run =
        RunCommand(ExportBin() + " dump " PALLVANE_TEST_DATA "/" + file + " 2>&1");
    EXPECT_EQ(run.status, 1) << file;
    EXPECT_NE(run.out.find("MSG: SNIRFファイルを読み込みできません。"), std::string::npos)
        << file << ": " << run.out;
    EXPECT_EQ(run.out.find("HDF5"), std::string::npos) << file << ": " << run.out;
  }
}

// The library counts a file's addresses from the superblock it found at the start, whatever base
// address the superblock states, and ends the file as much earlier as that base lies later. A
// fuzzed file stating a base of 2 cut the header of its last dataset (the marks): the library
// failed part-way to open it and printed "HDF5: infinite loop closing library" when the batch tool
// ended. The reader checks every header against the same end: the file loads without the marks
// and the library closes cleanly; a base past the end refuses the file.
TEST(SnirfBrokenFile, AStatedBaseAddressEndsTheFileEarlier) {
  fixture::FixtureOptions options;
  const std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  constexpr size_t kVersion = 8, kBaseAddress = 24;  // little-endian, in a version 0 superblock
  ASSERT_EQ(image.at(kVersion), '\0');
  const testing::TempDir dir;
  const auto sampleCount = [](const std::string& dump) {
    static const std::regex count(R"("sampleCount":(\d+))");
    std::smatch match;
    return std::regex_search(dump, match, count) ? std::stoi(match[1]) : -1;
  };
  const int samples =
      sampleCount(RunCommand(ExportBin() + " dump " + dir.Write("a.snirf", image)).out);
  ASSERT_GT(samples, 0);

  const struct {
    const char* name;
    std::string base;
    bool loads;
  } cases[] = {
      {"the last header cut", "\x02", true},
      {"more cut", "\xFF", true},
      {"beyond the end", std::string("\0\xFF", 2), false},
  };
  for (const auto& [name, base, loads] : cases) {
    std::string moved = image;
    moved.replace(kBaseAddress, base.size(), base);
    const std::string path = dir.Write("moved.snirf", moved);
    const CommandRun run = RunCommand(ExportBin() + " dump " + path + " 2>&1");
    EXPECT_EQ(run.out.find("HDF5"), std::string::npos) << name << ": " << run.out;
    EXPECT_EQ(run.status, loads ? 0 : 1) << name << ": " << run.out;
    EXPECT_EQ(sampleCount(run.out), loads ? samples : -1) << name;
  }
}

// A fuzzed integer dataset whose type claimed 4 GB and whose fill value message had become a second
// layout message, which the library takes first: a chunked layout cut short. The library sized
// the chunk with the type, failed part-way to open the dataset (a chunk of 4 GiB or more), and
// printed "HDF5: infinite loop closing library" when the batch tool ended. A number of more than
// 16 bytes (or a string of more than 64 KiB) is no dataset the reader opens, and a chunk is
// reckoned with its type's size, as the library does. Here every integer of an export is made so,
// which leaves no usable measurement.
TEST(SnirfBrokenFile, ANumberTypeOfGigabytesIsNeverOpened) {
  fixture::FixtureOptions options;
  std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  // A datatype message (type 3, 16 bytes) of a signed 32-bit integer, then a fill value message.
  std::string integer("\x03\0\x10\0\x01\0\0\0\x10\x08\0\0\x04\0\0\0\0\0\x20\0\0\0\0\0\x05", 25);
  constexpr size_t kNextMessageType = 24, kSizeTopByte = 15;
  ASSERT_GE(ChangeEvery(image, integer, kSizeTopByte, "\xF9"), 5);
  integer[kSizeTopByte] = '\xF9';
  ASSERT_GE(ChangeEvery(image, integer, kNextMessageType, "\x08"), 5);
  const testing::TempDir dir;
  const CommandRun run =
      RunCommand(ExportBin() + " dump " + dir.Write("integers.snirf", image) + " 2>&1");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("MSG: SNIRFファイルを読み込みできません。"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("HDF5"), std::string::npos) << run.out;
}

// A local heap (the link names of a group) whose data segment claims petabytes, found by fuzzing:
// the library allocated the size it claims and, when that failed, read through a null pointer
// (the batch tool died of SIGSEGV). Such a file is refused; the file it was made from loads.
TEST(SnirfBrokenFile, ALocalHeapOutsideTheFileIsRefused) {
  const ChildRead read = ReadInChild(
      ReadBytes(PALLVANE_TEST_DATA "/local_heap_claims_petabytes.snirf"),
      [](const ReadOutcome& outcome) { return outcome.failure == msg::kSnirfUnreadable; });
  EXPECT_TRUE(read.ended) << "the read did not end";
  EXPECT_TRUE(read.checked);
  fixture::FixtureOptions options;
  EXPECT_TRUE(ReadSnirf(SnirfOfInstrumentFile(fixture::MakeFixture(options)), {}).ok());
}

// A group's symbol table names the B-tree and the local heap of its links; the library follows
// both addresses unchecked. A fuzzed file whose table gave the undefined address as its heap made
// it read through a null pointer. Every group the reader opens is checked first: such files are
// refused, whichever group's table is broken and however.
TEST(SnirfBrokenFile, AGroupsLinkTableOutsideTheFileIsRefused) {
  ExpectRefusedInChild(ReadBytes(PALLVANE_TEST_DATA "/symbol_table_heap_undefined.snirf"),
                       "the fuzzed file");

  fixture::FixtureOptions options;
  const std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  // A symbol table message of a version 1 object header: type 17, 16 bytes, then the addresses.
  const std::string tableMessage("\x11\0\x10\0\0\0\0\0", 8);
  std::vector<size_t> tables;
  for (size_t at = image.find(tableMessage); at != std::string::npos;
       at = image.find(tableMessage, at + 1)) {
    tables.push_back(at + tableMessage.size());
  }
  ASSERT_GE(tables.size(), 5u) << "the groups of the export have symbol tables";
  const auto number = [&](size_t at) {
    uint64_t value = 0;
    for (size_t i = 8; i-- > 0;) value = value << 8 | static_cast<unsigned char>(image[at + i]);
    return value;
  };
  constexpr uint64_t kUndefined = ~uint64_t{0};
  for (const size_t table : tables) {
    const uint64_t heap = number(table + 8);
    const std::pair<const char*, std::pair<size_t, uint64_t>> cases[] = {
        {"heap undefined", {table + 8, kUndefined}},
        {"heap beyond the file", {table + 8, image.size() + 64}},
        {"B-tree undefined", {table, kUndefined}},
        {"B-tree at the heap", {table, heap}},
    };
    for (const auto& [name, change] : cases) {
      std::string broken = image;
      for (size_t i = 0; i < 8; ++i)
        broken[change.first + i] = static_cast<char>(change.second >> (8 * i));
      ExpectRefusedInChild(broken, name + (" at " + std::to_string(table)));
    }
  }
}

// The library converts numbers by the bit fields their type declares, unchecked: a fuzzed file
// whose integer type put its bits beyond its four bytes made it read far outside the value. A
// type whose fields do not fit its bytes is no number, here in every integer of an export.
TEST(SnirfBrokenFile, ANumberTypeWhoseBitsLieOutsideItsBytesIsNoNumber) {
  ExpectRefusedInChild(ReadBytes(PALLVANE_TEST_DATA "/integer_type_bits_outside_value.snirf"),
                       "the fuzzed file");

  fixture::FixtureOptions options;
  std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  // A 4-byte integer type (class 0, version 1), then its bit offset 0 and precision 32.
  const std::string int32Type("\x10\x08\0\0\x04\0\0\0\0\0\x20\0", 12);
  ASSERT_GT(ChangeEvery(image, int32Type, 11, "\x02"), 0);  // 544 bits
  ExpectRefusedInChild(image, "an export with 544-bit integers");
}

// The library keeps a local heap's data in its metadata cache by address: a fuzzed file in which
// two heaps named the same data made it unpin a null entry (SIGSEGV). Heaps that share any byte
// refuse the file, here also an export whose last heap is given the data of the one before.
TEST(SnirfBrokenFile, TwoHeapsSharingTheirDataAreRefused) {
  ExpectRefusedInChild(ReadBytes(PALLVANE_TEST_DATA "/two_heaps_share_their_data.snirf"),
                       "the fuzzed file");

  fixture::FixtureOptions options;
  std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  const std::string heapStart("HEAP\0\0\0\0", 8);
  const size_t last = image.rfind(heapStart);
  const size_t before = image.rfind(heapStart, last - 1);
  ASSERT_NE(before, std::string::npos);
  constexpr size_t kDataAddress = 24;  // after the signature, the data size and the free list
  image.replace(last + kDataAddress, 8, image.substr(before + kDataAddress, 8));
  ExpectRefusedInChild(image, "an export with two heaps on the same data");
}

// A local heap whose list of free blocks leads back to itself, found by fuzzing: the library walked
// it allocating at every step until memory ran out, and the batch tool died of std::bad_alloc.
// Here the first free block of every heap of an export names itself as the next one.
TEST(SnirfBrokenFile, ALocalHeapWhoseFreeListLoopsIsRefused) {
  fixture::FixtureOptions options;
  std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  const std::string heapStart("HEAP\0\0\0\0", 8);
  constexpr size_t kFreeListHead = 16, kDataAddress = 24;  // after the signature and data size
  constexpr uint64_t kNoFreeBlock = 1;
  const auto number = [&image](size_t at) {
    uint64_t value = 0;
    std::memcpy(&value, image.data() + at, sizeof value);
    return value;
  };
  int looped = 0;
  for (size_t at = image.find(heapStart); at != std::string::npos;
       at = image.find(heapStart, at + 1)) {
    const uint64_t head = number(at + kFreeListHead);
    if (head == kNoFreeBlock) continue;
    image.replace(number(at + kDataAddress) + head, sizeof head,
                  std::string_view(reinterpret_cast<const char*>(&head), sizeof head));
    ++looped;
  }
  ASSERT_GT(looped, 0);
  // Where memory runs out the library gives up and the file is refused too, so the memory tells.
  const ChildRead read = ReadInChild(
      image, [](const ReadOutcome& outcome) { return outcome.failure == msg::kSnirfUnreadable; });
  EXPECT_TRUE(read.checked);
  EXPECT_LT(read.maxRssKb, 256 * 1024);
}

// A scalar dataset stored in chunks of one dimension (which the library never writes), found by
// fuzzing: reading its value, the library mapped chunks without end (2.2 GB in 12 s for a 38 KB
// file, then "HDF5: infinite loop closing library"). A chunked dataset whose chunks lack the
// extent's dimensions is absent, and this file, whose data type it was, is refused at once.
TEST(SnirfBrokenFile, AChunkedScalarIsNeverRead) {
  const ChildRead read = ReadInChild(
      ReadBytes(PALLVANE_TEST_DATA "/chunked_scalar_data_type.snirf"),
      [](const ReadOutcome& outcome) { return outcome.failure == msg::kSnirfUnreadable; });
  EXPECT_TRUE(read.checked);
  EXPECT_LT(read.maxRssKb, 256 * 1024);
}

// The library copies a dataset's values from its storage without checking that the storage holds
// them: a fuzzed dataset made compact with no bytes stored made it copy from null (SIGSEGV). A
// dataset stored in one piece or in its header with fewer bytes than its extent needs is absent;
// here every contiguous dataset of an export is made so, and without its data the file is refused.
TEST(SnirfBrokenFile, ADatasetThatStoresLessThanItsExtentIsAbsent) {
  ExpectRefusedInChild(ReadBytes(PALLVANE_TEST_DATA "/compact_dataset_stores_nothing.snirf"),
                       "the fuzzed file");

  fixture::FixtureOptions options;
  std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  // A layout message of a version 1 object header: type 8, 24 bytes, version 3, contiguous.
  const std::string contiguous("\x08\0\x18\0\0\0\0\0\x03\x01", 10);
  // Compact, with no bytes.
  ASSERT_GT(ChangeEvery(image, contiguous, 9, std::string_view("\0\0\0", 3)), 0);
  ExpectRefusedInChild(image, "an export whose datasets store nothing");
}

// The library multiplies a dataset's dimensions without a check for overflow. A fuzzed file whose
// dataTimeSeries of 12 x 4 values had its second dimension made 2^62 + 4 still counted 48 values,
// and the reader took the table for one of 2^62 columns: it read its values at indices that
// wrapped (undefined behaviour, outside the table for other sizes). Such a dataset is absent; this
// file had no other, and is refused.
TEST(SnirfBrokenFile, DimensionsWhoseProductWrapsAreNoDataset) {
  ExpectRefusedInChild(ReadBytes(PALLVANE_TEST_DATA "/columns_wrap_the_value_count.snirf"),
                       "the fuzzed file");
}

// The library copies the member names of compound and enum types without bounds; a fuzzed file
// whose string type became a compound made it read beyond the object header (seen under the
// address sanitizer). A dataset of a type other than a number or a string is absent, and the
// file loads without that string.
TEST(SnirfBrokenFile, ADatasetOfAnotherTypeIsAbsent) {
  const ChildRead read =
      ReadInChild(ReadBytes(PALLVANE_TEST_DATA "/string_type_made_compound.snirf"),
                  [](const ReadOutcome& outcome) { return outcome.ok(); });
  EXPECT_TRUE(read.ended) << "the read did not end";
  EXPECT_TRUE(read.checked);
}

// Strings whose global heap lies partly outside the file are absent: without the labels of its
// columns the file has no haemoglobin, and it is refused.
TEST(SnirfBrokenFile, StringsOutsideTheirHeapAreAbsent) {
  fixture::FixtureOptions options;
  const std::string image = SnirfOfInstrumentFile(fixture::MakeFixture(options));
  const size_t heap = image.find("GCOL");
  ASSERT_NE(heap, std::string::npos);
  ASSERT_TRUE(ReadSnirf(image, {}).ok());
  const auto withNumber = [&](size_t at, uint64_t value) {
    std::string broken = image;
    for (size_t i = 0; i < 8; ++i) broken[at + i] = static_cast<char>(value >> (8 * i));
    return broken;
  };
  std::string unsigned_ = image;
  unsigned_[heap] = 'X';
  const std::pair<const char*, std::string> cases[] = {
      {"no heap signature", unsigned_},
      {"collection beyond the file", withNumber(heap + 8, image.size())},
      {"object beyond its collection", withNumber(heap + 16 + 8, uint64_t{1} << 40)},
      {"object index zero", withNumber(heap + 16, 0)},
  };
  for (const auto& [name, broken] : cases) {
    const ReadOutcome read = ReadSnirf(broken, {});
    EXPECT_EQ(read.failure, msg::kSnirfUnreadable) << name;
  }
}

// The fuzz targets close the library after every input, to find inputs it cannot close. The
// transfer lists the reader and the writer share are then made again: both work as before. (The
// images are compared by what they hold: the library stamps their objects with the time.)
TEST(SnirfImport, ReadsAndWritesAfterTheLibraryWasClosed) {
  fixture::FixtureOptions options;
  const std::string instrument = fixture::MakeFixture(options);
  const std::string image = SnirfOfInstrumentFile(instrument);
  const ReadOutcome before = ReadSnirf(image, {});
  ASSERT_TRUE(before.ok());
  CloseHdf5Library();
  const ReadOutcome read = ReadSnirf(image, {});
  CloseHdf5Library();
  const ReadOutcome written = ReadSnirf(SnirfOfInstrumentFile(instrument), {});
  for (const auto& [what, after] : {std::pair{"read", &read}, {"written", &written}}) {
    ASSERT_TRUE(after->ok()) << what;
    EXPECT_EQ(after->recordings.at(0).curve, before.recordings.at(0).curve) << what;
    EXPECT_EQ(after->recordings.at(0).subjectName, before.recordings.at(0).subjectName) << what;
  }
}

TEST(SnirfFileKind, TheHdf5SignatureDecides) {
  const std::string signature("\x89HDF\r\n\x1a\n", 8);
  const KindResult kind = DetectFileKind(signature + "rest", FileEncoding::CodePageText);
  EXPECT_EQ(kind.kind, FileKind::Snirf);
  EXPECT_EQ(kind.failure, nullptr);
  const SortKeysResult keys = ReadSortKeys(signature, FileEncoding::UnicodeText, false);
  EXPECT_FALSE(keys.refused);
  EXPECT_TRUE(keys.complete);
  EXPECT_EQ(keys.found, 0);
  EXPECT_EQ(DetectFileKind(signature.substr(0, 7), FileEncoding::CodePageText).kind,
            FileKind::Unknown);
}

}  // namespace
}  // namespace pallvane
