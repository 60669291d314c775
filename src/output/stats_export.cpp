/*
 * Builds a CSV of count, mean, SD and SE per curve, one row per result sample. Text gathers in one
 * buffer, handed to the sink in whole rows. Header and rows loop over the same curve list, which
 * keeps their columns aligned.
 */
#include "output/stats_export.h"

#include "analysis/spread.h"
#include "output/number_format.h"

namespace pallvane {

namespace {

constexpr char kLineEnd[] = "\r\n";

void AppendHeader(std::string& out, const std::vector<Curve>& curves) {
  out += "START/END,時間,No";
  for (const Curve curve : curves) {
    for (const char* what : {" 件数", " 平均", " SD", " SE"})
      ((out += ',') += HeaderName(curve)) += what;
  }
  out += kLineEnd;
}

void AppendCurveFields(std::string& out, const LoadedSet& loaded, const AnalysisResult& result,
                       const AnalysisChoices& standard, Curve curve, int32_t k) {
  const SpreadAt spread = SpreadOf(result, curve, k);
  out += ',' + std::to_string(spread.count) + ',';
  const auto mean = ExportedMeanValue(loaded, result, standard, curve, k);
  // A missing value leaves its field empty, but the commas are still written so later columns do
  // not shift.
  if (spread.count >= 1 && mean) AppendScientific(out, *mean);
  out += ',';
  if (spread.defined()) AppendScientific(out, spread.sd);
  out += ',';
  if (spread.defined()) AppendScientific(out, spread.se);
}

}  // namespace

std::string StatsPathFor(const std::string& csvPath) {
  for (const char* suffix : {".csv", ".CSV"}) {
    // Keeps the suffix's case: "a.CSV" gives "a_stats.CSV", while "a.Csv" matches neither and
    // gives "a.Csv_stats.csv".
    if (csvPath.ends_with(suffix)) return csvPath.substr(0, csvPath.size() - 4) + "_stats" + suffix;
  }
  return csvPath + "_stats.csv";
}

bool WriteStatisticsCsv(const LoadedSet& loaded, const AnalysisResult& result,
                        const AnalysisChoices& choices, const CsvSink& sink, size_t chunkBytes) {
  AnalysisChoices standard = choices;
  standard.curve = CurveMode::Standard;
  const std::vector<Curve> curves = ExportedCurves(loaded, result);
  // UTF-8 byte order mark, which must stay the first bytes of the output.
  std::string out = "\xEF\xBB\xBF";
  AppendStatisticsOptionsLine(out, choices.statistics);
  AppendHeader(out, curves);
  for (int32_t k = 0; k < result.resultLength; ++k) {
    AppendRowStart(out, loaded, result, standard, k);
    out.pop_back();  // the row start ends with a comma; each curve field begins with one
    for (const Curve curve : curves) AppendCurveFields(out, loaded, result, standard, curve, k);
    out += kLineEnd;
    if (out.size() >= chunkBytes) {
      if (!sink(out)) return false;
      out.clear();
    }
  }
  // Sends the remainder below chunkBytes; empty when the last row has just been flushed.
  return out.empty() || sink(out);
}

}  // namespace pallvane
