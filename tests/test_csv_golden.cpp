// Small result files of every layout family, compared byte for byte with files checked by eye.
// PALLVANE_UPDATE_GOLDEN=1 rewrites them after a deliberate change of the format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "analysis/recompute.h"
#include "output/csv_export.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::SetCurve;

// Two brain recordings of four and five samples; the second has no superficial channel and a
// StO2 gap, its task start one sample later.
void FillBrainSet(LoadedSet& loaded, bool superficial, bool stO2) {
  loaded.deviceKind = DeviceKind::Brain;
  Recording& a = AddDataset(loaded, {0, 1, 2, 3}, 1);
  a.intervalMs = 1000;
  a.name = u"a.csv";
  SetCurve(a, Curve::OxHb35, {0.01f, 0.02f, 0.04f, 0.08f});
  SetCurve(a, Curve::DxHb35, {-0.01f, 0.0f, 0.01f, 0.02f});
  SetCurve(a, Curve::ToHb35, {0.0f, 0.02f, 0.05f, 0.1f});
  if (superficial) {
    SetCurve(a, Curve::OxHb4, {0.001f, 0.002f, 0.003f, 0.004f});
    SetCurve(a, Curve::DxHb4, {0.005f, 0.006f, 0.007f, 0.008f});
  }
  if (stO2) SetCurve(a, Curve::StO2, {60, 61, 62, 63});
  a.taskEndIndex = 3;
  a.taskEndTime = 3;
  a.subjectName = u"A";
  Recording& b = AddDataset(loaded, {10, 11, 12, 13, 14}, 2);
  SetCurve(b, Curve::OxHb35, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  SetCurve(b, Curve::DxHb35, {0.05f, 0.05f, 0.05f, 0.05f, 0.05f});
  SetCurve(b, Curve::ToHb35, {0.15f, 0.25f, 0.35f, 0.45f, 0.55f});
  if (stO2) SetCurve(b, Curve::StO2, {70, 0, 72, 73, 74});
  b.levels.offset[CurveIndex(Curve::OxHb35)] = 0.5f;
  b.subjectName = u"B";
  b.startDateTime = u"2026/05/12 10:30";
  b.name = u"b.csv";
}

void FillMuscleSet(LoadedSet& loaded) {
  loaded.deviceKind = DeviceKind::Muscle;
  Recording& a = AddDataset(loaded, {0, 0, 1, 1}, 2);
  a.intervalMs = 500;
  a.name = u"m.csv";
  SetCurve(a, Curve::OxHb, {1, 2, 3, 4});
  SetCurve(a, Curve::DxHb, {0.5f, 0.5f, 0.5f, 0.5f});
  SetCurve(a, Curve::ToHb, {1.5f, 2.5f, 3.5f, 4.5f});
  SetCurve(a, Curve::StO2, {50, -5, 55, 56});
}

struct GoldenCase {
  const char* file;
  const char* set;    // "brain", "brain-plain", "muscle"
  int mode;           // 1 comparison
  int curve;          // 1 derivative
  int32_t halfWidth;  // of the recompute, and written
};

TEST(CsvGolden, EveryLayoutFamily) {
  const GoldenCase cases[] = {
      {"mean_brain.csv", "brain", 0, 0, 0},
      {"mean_brain_plain.csv", "brain-plain", 0, 0, 0},
      {"mean_muscle.csv", "muscle", 0, 0, 0},
      {"comparison_brain.csv", "brain", 1, 0, 0},
      {"comparison_muscle.csv", "muscle", 1, 0, 0},
      {"mean_brain_derivative.csv", "brain", 0, 1, 0},
      {"mean_brain_derivative_smoothed.csv", "brain", 0, 1, 1},
      {"comparison_brain_derivative_smoothed.csv", "brain", 1, 1, 1},
  };
  const bool update = std::getenv("PALLVANE_UPDATE_GOLDEN") != nullptr;
  for (const auto& c : cases) {
    LoadedSet loaded;
    const std::string set = c.set;
    if (set == "muscle") {
      FillMuscleSet(loaded);
    } else {
      FillBrainSet(loaded, set == "brain", set == "brain");
    }
    AnalysisResult result;
    RecomputeAnalysis(loaded, result, loaded.count() - 1, true, c.halfWidth);
    ComputeMeanCurves(loaded, result);
    const AnalysisChoices choices = testing::ExportAs(c.mode, c.curve, c.halfWidth);
    const std::string text = FormatResultCsv(loaded, result, choices);
    const std::string path = std::string(PALLVANE_TEST_DATA) + "/golden/" + c.file;
    if (update) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, testing::ReadWholeFile(path)) << c.file;
    // The export streams the file in pieces: small ones give the same bytes.
    std::string streamed;
    size_t pieces = 0;
    const auto sink = [&](std::string_view piece) {
      streamed += piece;
      return ++pieces > 0;
    };
    EXPECT_TRUE(WriteResultCsv(loaded, result, choices, sink, 64)) << c.file;
    EXPECT_GT(pieces, 2u) << c.file;
    EXPECT_EQ(streamed, text) << c.file;
  }
}

}  // namespace
}  // namespace pallvane
