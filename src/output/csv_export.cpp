/*
 * Writes an analysed set as UTF-8 CSV, either one averaged column per curve or, for a comparison,
 * one column per recording within each curve. ExportCsv asks for the target, recomputes the mean
 * (and the spread when a statistics file goes with it), then streams the rows to new files.
 * WriteResultCsv builds a Layout once and hands it to the header and row writers. They agree on
 * columns only by the commas they emit, so a change to one needs the matching change in the
 * others. Cell values come from the Exported... functions, where nullopt becomes an empty field.
 */
#include "output/csv_export.h"

#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "analysis/comparison.h"
#include "analysis/recompute.h"
#include "analysis/series_read.h"
#include "analysis/smoothing.h"
#include "analysis/spread.h"
#include "output/number_format.h"
#include "output/safe_file.h"
#include "output/stats_export.h"
#include "text/translation.h"
#include "text/utf.h"

namespace pallvane {

namespace {

constexpr char kLineEnd[] = "\r\n";
// FormatS puts the file's path in place of %s, so a translation has to keep it for the path to
// show.
constexpr char16_t kWriteFailed[] = PALLVANE_TR("Messages", "ファイルの書き込みに失敗しました。%s");
constexpr char16_t kOutOfMemoryWriting[] =
    PALLVANE_TR("Messages", "メモリが不足しているため書き込みできません。\nファイル名 %s");
constexpr char16_t kFileExists[] =
    PALLVANE_TR("Messages", "%s は存在します。ファイル名を変更して下さい。");
constexpr char16_t kApplySmoothing[] =
    PALLVANE_TR("Messages", "移動平均を出力データに反映しますか？");

// The curves written, in column order, and which optional columns the set has.
struct Layout {
  bool brain = true;
  bool comparison = false;
  bool hasSuperficial = false;
  bool hasStO2 = false;
  // The number of columns a curve takes in a comparison.
  int32_t datasetCount = 0;
  AnalysisChoices choices;
  std::vector<Curve> leadingCurves;  // the haemoglobin curves before the unit column

  bool Derivative() const { return choices.derivative(); }

  // Reads brain and hasSuperficial, so both must be set first. The order chosen here is the column
  // order of the header and of the data rows alike.
  void ChooseLeadingCurves() {
    if (!brain) {
      leadingCurves = {Curve::OxHb, Curve::DxHb, Curve::ToHb};
      return;
    }
    leadingCurves = {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35};
    if (hasSuperficial) leadingCurves.insert(leadingCurves.end(), {Curve::OxHb4, Curve::DxHb4});
  }
  // A set that is not brain gets the StO2 column even without StO2 values; a brain set gets it
  // only when the result holds some.
  bool WritesStO2() const { return !brain || hasStO2; }
};

void AppendText(std::string& out, std::u16string_view text) {
  out += ToUtf8(text);
}

// Line 1 and the dataset rows.
void AppendDatasetTable(std::string& out, const LoadedSet& loaded, const Layout& layout) {
  out += layout.comparison ? ",比較ファイル,タスク開始時間," : ",加算ファイル,タスク開始時間,";
  std::vector<Curve> levelCurves;
  if (layout.comparison) {
    levelCurves = layout.brain
                      ? std::vector<Curve>{Curve::OxHb35, Curve::DxHb35, Curve::ToHb35}
                      : std::vector<Curve>{Curve::OxHb, Curve::DxHb, Curve::ToHb, Curve::StO2};
    if (layout.brain && layout.hasStO2) levelCurves.push_back(Curve::StO2);
    if (layout.brain && layout.hasSuperficial) {
      levelCurves.insert(levelCurves.end(), {Curve::OxHb4, Curve::DxHb4});
    }
    // The rows leave the field under this heading empty; the offsets follow it, one under each
    // curve name.
    out += "レベル調整,";
    for (Curve c : levelCurves) (out += c == Curve::ToHb35 ? "tohb-35" : HeaderName(c)) += ',';
    out += "タスク終了時間,";
  }
  out += ",被験者,測定開始日時";
  out += kLineEnd;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const Recording& ds = loaded.recordings[static_cast<size_t>(d)];
    out += std::to_string(d + 1) + ",";
    AppendText(out, ds.name);
    out += ',';
    AppendClock(out, ds.taskStartTime);
    out += ',';
    if (layout.comparison) {
      for (Curve c : levelCurves) {
        // The comma comes before the value: the first one closes the empty field under the level
        // heading, so the offsets land under their curve names.
        out += ',';
        AppendFixed5(out, ds.levels.offset[CurveIndex(c)]);
      }
      out += ',';
      // An end counts only when it lies after the start; otherwise the clock is written for 0,
      // which keeps the later columns in place.
      const bool hasEnd = ds.taskEndIndex > 0 && ds.taskStartIndex < ds.taskEndIndex;
      AppendClock(out, hasEnd ? ds.taskEndTime : 0);
      out += ',';
    }
    out += ',';
    AppendText(out, ds.subjectName);
    out += ',';
    std::u16string_view start = ds.startDateTime;
    // The code page reader keeps a CR that stands before a LF, so the date can end in one; left
    // in, it would add a second CR to this row's line end.
    if (!start.empty() && start.back() == u'\r') start.remove_suffix(1);
    AppendText(out, start);
    out += kLineEnd;
  }
}

// The half width is the one in the layout's choices, which ExportCsv has already set to 0 if the
// user declined smoothing, so the row tells what the data rows really hold.
void AppendSettingsRows(std::string& out, const LoadedSet& loaded, const Layout& layout) {
  out += "測定間隔," + std::to_string(loaded.sharedIntervalMs()) + ",[ms]" + kLineEnd;
  out += "移動平均(半値幅),";
  const int32_t halfWidth = layout.choices.halfWidth;
  out += halfWidth > 0 ? std::to_string(halfWidth) : "なし";
  out += layout.Derivative() ? ",データ,微分" : ",データ,標準";
  out += kLineEnd;
}

// Names the first of datasetCount columns and leaves the other headings empty: with 3 recordings
// "oxhb-35" gives "oxhb-35,,,". The max keeps a count of 0 from turning -1 into a huge size_t.
void AppendBlock(std::string& out, const char* name, const Layout& layout) {
  (out += name) += ',';
  out.append(static_cast<size_t>(std::max(layout.datasetCount - 1, 0)), ',');
}

void AppendColumnHeader(std::string& out, const Layout& layout) {
  out += "START/END,時間,No,";
  for (Curve c : layout.leadingCurves) {
    if (layout.comparison) {
      AppendBlock(out, HeaderName(c), layout);
    } else {
      (out += HeaderName(c)) += ',';
    }
  }
  out += "[mM],";
  if (layout.WritesStO2()) {
    if (layout.comparison) {
      AppendBlock(out, "StO2", layout);
      out += "[%],";
    } else {
      out += "StO2,[%]";
    }
  }
  out += kLineEnd;
}

// The row on which END is written: the latest task end among the recordings once their starts are
// moved to alignIndex. With alignIndex 100, a start at 120 and an end at 320 give row 300.
// Recordings without an end are passed over, and 0 means that none has one.
int32_t TaskEndPosition(const LoadedSet& loaded, const AnalysisResult& result) {
  int32_t position = 0;
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const Recording& ds = loaded.recordings[static_cast<size_t>(d)];
    if (ds.taskEndIndex > 0) {
      position = std::max(position, ds.taskEndIndex - ds.taskStartIndex + result.alignIndex);
    }
  }
  return position;
}

// Fills the START/END, time and No fields. START wins when both marks fall on one row, and a
// comparison gets no END, as its recordings' end times stand in the dataset table instead.
void AppendRowPrefix(std::string& out, const AnalysisResult& result, const Layout& layout,
                     int32_t k, int32_t taskEndPos) {
  if (k == result.alignIndex) {
    out += "START";
  } else if (!layout.comparison && taskEndPos > 0 && k == taskEndPos) {
    out += "END";
  }
  out += ',';
  // Time counts from the first row, not from the task start. The sign is written apart so that
  // AppendClock gets a value that is not negative.
  const int32_t t = result.resultTime[static_cast<size_t>(k)] - result.resultTime[0];
  if (t < 0) out += '-';
  AppendClock(out, t < 0 ? -t : t);
  out += "," + std::to_string(k + 1) + ",";
}

// A missing value still gets its comma, so later columns don't shift. For a brain set with StO2
// and no superficial curves the part after the prefix reads "a,b,c,,d,": three curves, the empty
// [mM] field, StO2 and the empty [%] field.
void AppendMeanRow(std::string& out, const LoadedSet& loaded, const AnalysisResult& result,
                   const Layout& layout, int32_t k) {
  const auto append = [&](Curve c) {
    if (const auto value = ExportedMeanValue(loaded, result, layout.choices, c, k)) {
      AppendScientific(out, *value);
    }
  };
  for (Curve c : layout.leadingCurves) {
    append(c);
    out += ',';
  }
  if (layout.WritesStO2()) {
    out += ',';
    append(Curve::StO2);
    if (layout.brain) out += ',';
  }
}

// Writes one field per recording, empty where that recording has no sample on row k, to match the
// width AppendBlock reserves.
void AppendComparisonBlock(std::string& out, const LoadedSet& loaded, const AnalysisResult& result,
                           const Layout& layout, Curve curve, int32_t k) {
  for (int32_t d = 0; d < loaded.count(); ++d) {
    const auto value = ExportedComparisonValue(loaded, result, layout.choices, d, curve, k);
    if (value) AppendScientific(out, *value);
    out += ',';
  }
}

// With two recordings of a brain set with StO2 and no superficial curves this gives
// "a1,a2,b1,b2,c1,c2,,s1,s2,,", where the lone empty field after c2 stands under [mM].
void AppendComparisonRow(std::string& out, const LoadedSet& loaded, const AnalysisResult& result,
                         const Layout& layout, int32_t k) {
  for (Curve c : layout.leadingCurves) AppendComparisonBlock(out, loaded, result, layout, c, k);
  out += ',';
  if (layout.WritesStO2()) {
    AppendComparisonBlock(out, loaded, result, layout, Curve::StO2, k);
    if (layout.brain) out += ',';
  }
}

Layout MakeLayout(const LoadedSet& loaded, const AnalysisResult& result,
                  const AnalysisChoices& choices) {
  Layout layout;
  layout.brain = loaded.deviceKind == DeviceKind::Brain;
  layout.comparison = choices.comparison();
  layout.hasSuperficial = HasSuperficial(result);
  layout.hasStO2 = HasStO2(result);
  layout.datasetCount = loaded.count();
  layout.choices = choices;
  // Comes after the flags above, which decide the curves.
  layout.ChooseLeadingCurves();
  return layout;
}

}  // namespace

// kNames is indexed by CurveIndex, so its order must follow that index.
const char* HeaderName(Curve curve) {
  static constexpr const char* kNames[kCurveCount] = {
      "oxhb-35", "dxhb-35", "tohb-35", "oxhb-4", "dxhb-4", "oxhb", "dxhb", "tohb", "StO2"};
  return kNames[CurveIndex(curve)];
}

// Adds no line at all when no statistics option is chosen, so the column header then moves up by
// one row.
void AppendStatisticsOptionsLine(std::string& out, const StatisticsChoices& statistics) {
  if (!statistics.any()) return;
  out += "解析オプション,バンド:";
  constexpr const char* kBands[] = {"なし", "SD", "SE"};
  // The band's numeric value is the index here, so the enum and this table must keep the same
  // order.
  out += kBands[static_cast<int>(statistics.band)];
  out += ",ベースライン:";
  if (statistics.baseline.on) {
    AppendShortest(out, statistics.baseline.fromSeconds);
    out += "～";
    AppendShortest(out, statistics.baseline.toSeconds);
    out += " s";
    if (statistics.baseline.stO2) out += " StO2 を含む";
  } else {
    out += "なし";
  }
  out += ",バンドパス:";
  if (statistics.bandPass.on) {
    AppendShortest(out, statistics.bandPass.lowHz);
    out += "～";
    AppendShortest(out, statistics.bandPass.highHz);
    out += " Hz 次数 " + std::to_string(statistics.bandPass.order) + " 移動平均の前";
  } else {
    out += "なし";
  }
  out += kLineEnd;
}

// Gives other writers the same first three fields as the result file. AppendRowPrefix reads only
// the comparison flag of the layout, so the rest can keep its defaults. The task end is searched
// anew on each call.
void AppendRowStart(std::string& out, const LoadedSet& loaded, const AnalysisResult& result,
                    const AnalysisChoices& choices, int32_t k) {
  Layout layout;
  layout.comparison = choices.comparison();
  AppendRowPrefix(out, result, layout, k, TaskEndPosition(loaded, result));
}

std::vector<Curve> ExportedCurves(const LoadedSet& loaded, const AnalysisResult& result) {
  // Default choices will do, since the curve list depends only on the device kind and on what the
  // result holds.
  const Layout layout = MakeLayout(loaded, result, {});
  std::vector<Curve> curves = layout.leadingCurves;
  if (layout.WritesStO2()) curves.push_back(Curve::StO2);
  return curves;
}

// Reads the smoothed mean when a half width is set, else the plain one, so the caller must have
// computed the series it asks for. The source spans result positions 0 to resultLength - 1.
std::optional<float> ExportedMeanValue(const LoadedSet& loaded, const AnalysisResult& result,
                                       const AnalysisChoices& choices, Curve curve, int32_t k) {
  const auto& series = choices.halfWidth > 0 ? result.smoothMean : result.meanCurve;
  const SeriesSource source{series[CurveIndex(curve)], choices.derivative(),
                            choices.halfWidth,         0,
                            result.resultLength - 1,   ShownGaps(loaded, curve)};
  return FileValueAt(source, k);
}

// Row k maps to the recording's own sample i by lining up the task starts: with alignIndex 100 and
// a start at 80, row 0 is sample -20, which doesn't exist and gives nullopt, and row 20 is sample
// 0.
std::optional<float> ExportedComparisonValue(const LoadedSet& loaded, const AnalysisResult& result,
                                             const AnalysisChoices& choices, int32_t d, Curve curve,
                                             int32_t k) {
  const Recording& ds = loaded[d];
  const int32_t n = ds.sampleCount();
  const int32_t i = ds.taskStartIndex + k - result.alignIndex;
  // A derivative has one value fewer than there are samples.
  if (i < 0 || i >= (choices.derivative() ? n - 1 : n)) return std::nullopt;
  const int c = CurveIndex(curve);
  // Unsmoothed, the recording's own samples at i; smoothed, its comparison series at k, which
  // holds the level offset already.
  const bool own = choices.halfWidth == 0;
  // The bounds are in the index the source is read with: samples 0 to n - 1 for the recording's
  // own curve, result rows for the comparison series. With alignIndex 100 and a start at 120 the
  // recording begins at row -20.
  const int32_t first = own ? 0 : result.alignIndex - ds.taskStartIndex;
  const std::span<const float> values =
      own ? std::span<const float>(ds.curve[c]) : result.comparison[static_cast<size_t>(d)][c];
  const SeriesSource source{values, choices.derivative(), choices.halfWidth,
                            first,  first + n - 1,        ShownGaps(loaded, curve)};
  const int32_t j = own ? i : k;
  if (source.gaps && IsGap(source, j)) return FileGapValue(source.gaps);
  const float value = ValueAt(source, j);
  // Raw samples still lack the level offset, so it is added here; a constant offset drops out of a
  // derivative.
  return own && !choices.derivative() ? value + ds.levels.offset[c] : value;
}

// Hands the text to the sink in pieces of at least chunkBytes, except perhaps the last, cut only
// between rows. Returns false at the first piece the sink refuses and writes nothing more.
bool WriteResultCsv(const LoadedSet& loaded, const AnalysisResult& result,
                    const AnalysisChoices& choices, const CsvSink& sink, size_t chunkBytes) {
  const Layout layout = MakeLayout(loaded, result, choices);
  std::string out = "\xEF\xBB\xBF";
  // The room beyond chunkBytes takes the row that crosses the limit, so the buffer seldom has to
  // grow.
  out.reserve(chunkBytes + 64 * 1024);
  AppendDatasetTable(out, loaded, layout);
  AppendSettingsRows(out, loaded, layout);
  AppendStatisticsOptionsLine(out, choices.statistics);
  AppendColumnHeader(out, layout);
  const int32_t rows = result.resultLength - (layout.Derivative() ? 1 : 0);
  const int32_t taskEndPos = TaskEndPosition(loaded, result);
  for (int32_t k = 0; k < rows; ++k) {
    AppendRowPrefix(out, result, layout, k, taskEndPos);
    if (layout.comparison) {
      AppendComparisonRow(out, loaded, result, layout, k);
    } else {
      AppendMeanRow(out, loaded, result, layout, k);
    }
    out += kLineEnd;
    if (out.size() >= chunkBytes) {
      if (!sink(out)) return false;
      out.clear();
    }
  }
  // Covers a set whose rows never filled a chunk, and skips the sink when the last row has just
  // emptied the buffer.
  return out.empty() || sink(out);
}

std::string FormatResultCsv(const LoadedSet& loaded, const AnalysisResult& result,
                            const AnalysisChoices& choices) {
  std::string text;
  WriteResultCsv(loaded, result, choices, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

// Looks at the file name only, so a folder called "x.csv" doesn't count. The suffix must come
// after the first character: "run" becomes "run.csv" and ".csv" becomes ".csv.csv", while
// "run.CSV" is kept.
std::string CsvPathFor(const std::string& chosen) {
  const size_t slash = chosen.find_last_of("/\\");
  const std::string_view name =
      std::string_view(chosen).substr(slash == std::string::npos ? 0 : slash + 1);
  for (const char* suffix : {".csv", ".CSV"}) {
    const size_t at = name.find(suffix);
    if (at != std::string_view::npos && at > 0) return chosen;
  }
  return chosen + ".csv";
}

// Returns nullopt when the user cancels or the file exists, so an existing file is never chosen
// for overwriting. The target's half width stays 0, meaning unsmoothed, unless smoothing is shown
// and the user says yes.
std::optional<ExportTarget> ChooseExportTarget(Prompts& prompts, const ExportDialog& dialog,
                                               int32_t halfWidth) {
  const auto chosen = prompts.ChooseSaveFile(dialog.filterName, dialog.pattern);
  if (!chosen) return std::nullopt;
  // The existence check below must see the final path, with the suffix already added.
  ExportTarget target{dialog.pathFor ? dialog.pathFor(*chosen) : *chosen, 0};
  const bool exists = FileExists(target.path);
  if (halfWidth >= 1 &&
      prompts.ShowMessage(Tr(kApplySmoothing), u"", MessageButtons::YesNo) == MessageResult::Yes) {
    target.halfWidth = halfWidth;
  }
  if (exists) {
    prompts.Tell(FormatS(Tr(kFileExists), FromUtf8(target.path)));
    return std::nullopt;
  }
  return target;
}

// Passes on the export's result: the path when written, or an empty string after telling the user
// of the failure.
std::string ReportExportWrite(Prompts& prompts, const std::string& path, bool written) {
  if (written) return path;
  prompts.Tell(FormatS(Tr(kWriteFailed), FromUtf8(path)));
  return {};
}

std::string ReportExportOutOfMemory(Prompts& prompts, const std::string& path) {
  prompts.Tell(FormatS(Tr(kOutOfMemoryWriting), FromUtf8(path)));
  return {};
}

// Returns the path of the result file, or an empty string when the set is empty, the user cancels,
// a file exists already, or writing fails. It updates the curves in `result` as a side effect.
std::string ExportCsv(Prompts& prompts, const LoadedSet& loadedSet, AnalysisResult& result,
                      const AnalysisChoices& shown) {
  // The recordings as the analysis read them: baseline-corrected and filtered when chosen.
  const LoadedSet& loaded = AnalysisInput(loadedSet, result.prepared);
  if (loaded.count() == 0) return {};
  const auto target = ChooseExportTarget(
      prompts, {Tr(PALLVANE_TR("Window", "CSVファイル(*.csv)")), u"*.csv", CsvPathFor},
      shown.halfWidth);
  if (!target) return {};
  AnalysisChoices choices = shown;
  // From here on the user's answer decides on smoothing, not what is shown on screen.
  choices.halfWidth = target->halfWidth;
  // The statistics file beside it is new too, or neither is written.
  const std::string statsPath = choices.spread() ? StatsPathFor(target->path) : "";
  if (!statsPath.empty() && FileExists(statsPath)) {
    prompts.Tell(FormatS(Tr(kFileExists), FromUtf8(statsPath)));
    return {};
  }
  try {
    // Both steps read `loaded`, the prepared recordings, and the mean must come first because the
    // spread is taken about it.
    ComputeMeanCurves(loaded, result);
    if (!statsPath.empty()) ComputeSpread(loaded, result);  // of the mean just computed
    // Streamed to the file: a large set never has its whole file in memory.
    const auto streamTo = [](int fd) {
      return [fd](std::string_view piece) { return WriteAll(fd, piece); };
    };
    // The callbacks hold references to locals of this function, so the list must not outlive the
    // call.
    std::vector<NewFile> files{{target->path, [&](int fd, const std::string&) {
                                  return WriteResultCsv(loaded, result, choices, streamTo(fd));
                                }}};
    if (!statsPath.empty()) {
      files.push_back({statsPath, [&](int fd, const std::string&) {
                         return WriteStatisticsCsv(loaded, result, choices, streamTo(fd));
                       }});
    }
    // An index below files.size() names the file that failed, whose path goes into the message.
    const size_t failed = WriteNewFilesWith(files);
    if (failed < files.size()) return ReportExportWrite(prompts, files[failed].path, false);
    return target->path;
  } catch (const std::bad_alloc&) {
    return ReportExportOutOfMemory(prompts, target->path);
  }
}

}  // namespace pallvane
