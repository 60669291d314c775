// The block statistics: the spread of the recordings around their mean, the zero-phase band-pass
// and the baseline correction, against values computed independently with NumPy and SciPy
// (tests/data/block_statistics/make_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/band_pass.h"
#include "analysis/preprocess.h"
#include "analysis/recompute.h"
#include "analysis/spread.h"
#include "test_analysis_support.h"

namespace pallvane {
namespace {

using testing::AddDataset;
using testing::Seconds;
using testing::SetCurve;

std::ifstream OpenReference(const std::string& name) {
  std::ifstream in(std::string(PALLVANE_TEST_DATA) + "/block_statistics/" + name);
  EXPECT_TRUE(in) << name;
  return in;
}

template <typename T>
std::vector<T> ReadValues(std::istringstream& line) {
  std::vector<T> values;
  for (T v; line >> v;) values.push_back(v);
  return values;
}

struct Expected {
  int curve = 0;
  int32_t position = 0;
  int32_t count = 0;
  double mean = 0, sd = 0, se = 0;
};

// The recordings of a reference file (spread_reference.txt, baseline_reference.txt) as a loaded
// brain set named r0, r1, ..., the expected statistics, and the recordings it names as left
// uncorrected ("r3 samples").
void ReadSpreadReference(LoadedSet& loaded, std::vector<Expected>& expected,
                         const std::string& name = "spread_reference.txt",
                         std::vector<std::string>* skipped = nullptr) {
  std::ifstream in = OpenReference(name);
  loaded.deviceKind = DeviceKind::Brain;
  Recording* recording = nullptr;
  for (std::string text; std::getline(in, text);) {
    std::istringstream line(text);
    std::string tag;
    line >> tag;
    if (tag == "recording") {
      int32_t n = 0, start = 0;
      line >> n >> start;
      recording = &AddDataset(loaded, Seconds(n), start);
      recording->intervalMs = 100;
      recording->name = u"r" + FromUtf8(std::to_string(loaded.count() - 1));
    } else if (tag == "skipped" && skipped != nullptr) {
      int r = 0;
      std::string reason;
      line >> r >> reason;
      skipped->push_back("r" + std::to_string(r) + " " + reason);
    } else if (tag == "curve") {
      int k = 0;
      line >> k;
      SetCurve(*recording, static_cast<Curve>(k), ReadValues<float>(line));
    } else if (tag == "expect") {
      Expected e;
      std::string sd, se;
      line >> e.curve >> e.position >> e.count >> e.mean >> sd >> se;
      e.sd = sd == "nan" ? NAN : std::stod(sd);
      e.se = se == "nan" ? NAN : std::stod(se);
      expected.push_back(e);
    }
  }
}

AnalysisChoices WithBand(SpreadBand band) {
  AnalysisChoices choices;
  choices.statistics.band = band;
  return choices;
}

TEST(Spread, CountMeanSdAndSeMatchNumPyAtEveryPosition) {
  LoadedSet loaded;
  std::vector<Expected> expected;
  ReadSpreadReference(loaded, expected);
  ASSERT_GT(expected.size(), 100u);
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, WithBand(SpreadBand::StandardDeviation));
  ComputeMeanCurves(loaded, result);  // the unsmoothed mean, as the exports read it
  int32_t undefined = 0;
  for (const Expected& e : expected) {
    const auto curve = static_cast<Curve>(e.curve);
    SCOPED_TRACE("curve " + std::to_string(e.curve) + " position " + std::to_string(e.position));
    const SpreadAt spread = SpreadOf(result, curve, e.position);
    ASSERT_EQ(spread.count, e.count);
    const double scale = std::max(1.0, std::abs(e.mean));
    EXPECT_NEAR(result.meanCurve[e.curve][e.position], e.mean, 2e-6 * scale);
    EXPECT_EQ(spread.defined(), !std::isnan(e.sd));
    if (spread.defined()) {
      EXPECT_NEAR(spread.sd, e.sd, 1e-5 * scale);
      EXPECT_NEAR(spread.se, e.se, 1e-5 * scale);
    } else {
      ++undefined;
    }
  }
  EXPECT_GT(undefined, 0);  // the reference reaches positions covered by fewer than two
}

// StO2 corrected with the other curves: its values of 0 or below stay no measurement through the
// correction, the mean, the spread and the moving average, and the windows cut at the first
// sample or short of measured StO2 values are handled as NumPy's reference handles them.
TEST(Baseline, CorrectedStO2MatchesNumPyWithoutItsNoMeasurementValues) {
  LoadedSet loaded;
  std::vector<Expected> expected;
  std::vector<std::string> skipped;
  ReadSpreadReference(loaded, expected, "baseline_reference.txt", &skipped);
  ASSERT_GT(expected.size(), 50u);
  EXPECT_EQ(skipped, (std::vector<std::string>{"r2 sto2", "r3 samples"}));
  AnalysisChoices choices = WithBand(SpreadBand::StandardDeviation);
  choices.statistics.baseline = {true, -1.0, 0.0, true};
  choices.halfWidth = 2;
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, choices);
  EXPECT_EQ(ToUtf8(PrepareNotes(result.prepared)),
            "ベースライン区間のデータが不足しているため、次のデータは補正していません。\nr3\n\n"
            "ベースライン区間の StO2 の測定値が不足しているため、次のデータの StO2 "
            "は補正していません。\nr2");
  const LoadedSet& input = AnalysisInput(loaded, result.prepared);
  ASSERT_TRUE(input.stO2Corrected);
  const std::vector<float> smoothed = result.smoothMean[testing::kStO2];
  ComputeMeanCurves(input, result);  // the unsmoothed mean, as the exports read it
  int32_t negative = 0, uncovered = 0;
  for (const Expected& e : expected) {
    const auto curve = static_cast<Curve>(e.curve);
    SCOPED_TRACE("curve " + std::to_string(e.curve) + " position " + std::to_string(e.position));
    const SpreadAt spread = SpreadOf(result, curve, e.position);
    ASSERT_EQ(spread.count, e.count);
    const float mean = result.meanCurve[e.curve][e.position];
    if (e.count == 0) {
      EXPECT_EQ(mean, kNoMeasurement);
      EXPECT_EQ(smoothed[e.position], kNoMeasurement);
      ++uncovered;
      continue;
    }
    EXPECT_NEAR(mean, e.mean, 2e-6 * std::max(1.0, std::abs(e.mean)));
    if (curve == Curve::StO2) {
      EXPECT_GT(smoothed[e.position], kNoMeasurement);
    }
    negative += curve == Curve::StO2 && e.mean <= 0.0 ? 1 : 0;
    EXPECT_EQ(spread.defined(), !std::isnan(e.sd));
    if (spread.defined()) {
      EXPECT_NEAR(spread.sd, e.sd, 1e-5 * std::max(1.0, std::abs(e.sd)));
    }
  }
  EXPECT_GT(negative, 5);   // corrected StO2 means of 0 or below are measurements
  EXPECT_GT(uncovered, 0);  // and positions without any measured StO2 stay without
}

TEST(Spread, KeptOnlyWhileABandIsChosen) {
  LoadedSet loaded;
  std::vector<Expected> expected;
  ReadSpreadReference(loaded, expected);
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, WithBand(SpreadBand::StandardError));
  EXPECT_FALSE(result.spreadSd[0].empty());
  RecomputeAnalysis(loaded, result, 0, true, AnalysisChoices{});
  for (const auto& series : result.spreadSd) EXPECT_TRUE(series.empty());
}

struct FilterCase {
  int32_t order = 0;
  double low = 0, high = 0;
  int32_t intervalMs = 0;
  std::vector<double> b, a, y;
  std::vector<float> x;
};

std::vector<FilterCase> ReadFilterCases() {
  std::ifstream in = OpenReference("band_pass_reference.txt");
  std::vector<FilterCase> cases;
  for (std::string text; std::getline(in, text);) {
    std::istringstream line(text);
    std::string tag;
    line >> tag;
    if (tag == "case") {
      FilterCase& c = cases.emplace_back();
      line >> c.order >> c.low >> c.high >> c.intervalMs;
    } else if (tag == "b") {
      cases.back().b = ReadValues<double>(line);
    } else if (tag == "a") {
      cases.back().a = ReadValues<double>(line);
    } else if (tag == "x") {
      cases.back().x = ReadValues<float>(line);
    } else if (tag == "y") {
      cases.back().y = ReadValues<double>(line);
    }
  }
  return cases;
}

double LargestMagnitude(const std::vector<double>& values) {
  double largest = 0.0;
  for (double v : values) largest = std::max(largest, std::abs(v));
  return largest;
}

TEST(BandPass, DesignAndZeroPhaseFilterMatchSciPyButterAndFiltfilt) {
  const std::vector<FilterCase> cases = ReadFilterCases();
  ASSERT_EQ(cases.size(), 5u);
  for (const FilterCase& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + ", " + std::to_string(c.x.size()) +
                 " samples at " + std::to_string(c.intervalMs) + " ms");
    const TransferFunction f =
        DesignButterworthBandPass(c.order, c.low, c.high, 1000.0 / c.intervalMs);
    ASSERT_EQ(f.b.size(), c.b.size());
    ASSERT_EQ(f.a.size(), c.a.size());
    for (size_t i = 0; i < c.b.size(); ++i)
      EXPECT_NEAR(f.b[i], c.b[i], 1e-12 * LargestMagnitude(c.b));
    for (size_t i = 0; i < c.a.size(); ++i)
      EXPECT_NEAR(f.a[i], c.a[i], 1e-12 * LargestMagnitude(c.a));
    ASSERT_GT(static_cast<int32_t>(c.x.size()), FiltFiltPadLength(f));
    std::vector<float> y(c.x.size());
    FiltFilt(f, c.x, y);
    // The transfer-function form of a narrow low band is ill-conditioned: SciPy and this code
    // round its coefficients alike, but not identically.
    const double tolerance = 5e-6 * LargestMagnitude(c.y);
    for (size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(y[i], c.y[i], tolerance) << "sample " << i;
  }
}

// Series filtered together (side by side in groups, the last group part full) come out exactly as
// each filtered alone, for every order.
TEST(BandPass, SeriesFilteredTogetherMatchEachFilteredAlone) {
  constexpr size_t kSamples = 402;  // not a multiple of the four values moved at once
  for (int32_t order = kMinBandPassOrder; order <= kMaxBandPassOrder; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    const TransferFunction f = DesignButterworthBandPass(order, 0.05, 1.5, 10.0);
    for (size_t count : {size_t{1}, size_t{4}, size_t{7}}) {
      std::vector<std::vector<float>> together(count, std::vector<float>(kSamples));
      for (size_t s = 0; s < count; ++s) {
        for (size_t i = 0; i < kSamples; ++i) {
          together[s][i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i * (s + 1))) +
                                              0.1 * static_cast<double>(s));
        }
      }
      std::vector<std::vector<float>> alone = together;
      std::vector<std::span<float>> spans(together.begin(), together.end());
      FiltFilt(f, spans);
      for (size_t s = 0; s < count; ++s) {
        FiltFilt(f, alone[s], alone[s]);
        EXPECT_EQ(together[s], alone[s]) << count << " series, series " << s;
        EXPECT_NE(together[s][kSamples / 2], 0.0f);
      }
    }
  }
}

TEST(BandPass, EdgesAndOrderAreCheckedAgainstTheSamplingRate) {
  struct Case {
    const char* name;
    BandPassChoice choice;
    int32_t intervalMs;
    const char* message;  // "" when accepted
  };
  const Case cases[] = {
      {"defaults at 10 Hz", {true, 0.01, 0.5, 3}, 100, ""},
      {"upper edge just below Nyquist", {true, 0.01, 4.99, 3}, 100, ""},
      {"upper edge at Nyquist",
       {true, 0.01, 5.0, 3},
       100,
       "バンドパスフィルタの上限周波数はサンプリング周波数の半分(5 Hz)より小さくして下さい。"},
      {"upper edge above Nyquist at 2.5 Hz",
       {true, 0.01, 1.5, 3},
       400,
       "バンドパスフィルタの上限周波数はサンプリング周波数の半分(1.25 Hz)より小さくして下さい。"},
      {"lower edge zero",
       {true, 0.0, 0.5, 3},
       100,
       "バンドパスフィルタの下限周波数は0より大きく、上限周波数より小さくして下さい。"},
      {"edges swapped",
       {true, 0.5, 0.01, 3},
       100,
       "バンドパスフィルタの下限周波数は0より大きく、上限周波数より小さくして下さい。"},
      {"order zero",
       {true, 0.01, 0.5, 0},
       100,
       "バンドパスフィルタの次数は1から8の整数で指定して下さい。"},
      {"order nine",
       {true, 0.01, 0.5, 9},
       100,
       "バンドパスフィルタの次数は1から8の整数で指定して下さい。"},
      {"interval unknown",
       {true, 0.01, 0.5, 3},
       0,
       "測定間隔が不明なため、バンドパスフィルタをかけられません。"},
      {"order 5 far below the sampling rate", {true, 0.01, 0.2, 5}, 200, ""},
      {"order 6 far below the sampling rate",
       {true, 0.01, 0.2, 6},
       200,
       "この次数と周波数ではバンドパスフィルタが不安定になります。次数を下げるか、下限周波数を上げ"
       "て下さい。"},
      {"order 8 at a wider band", {true, 0.05, 0.5, 8}, 200, ""},
  };
  for (const Case& c : cases) {
    const auto problem = BandPassProblem(c.choice, c.intervalMs);
    EXPECT_EQ(problem ? ToUtf8(*problem) : "", c.message) << c.name;
  }
}

// Every band-pass the check accepts filters a long series into numbers: the transfer-function
// form of a high order far below the sampling rate, whose output grew to inf and NaN, is refused
// instead. Over every order and a grid of edges at 5 Hz, where both happen.
TEST(BandPass, EveryAcceptedFilterGivesNumbers) {
  const std::vector<float> x = testing::RandomWalk(20000, 0.01f, 21);
  int accepted = 0, refused = 0;
  for (int32_t order = kMinBandPassOrder; order <= kMaxBandPassOrder; ++order) {
    for (const double low : {0.005, 0.01, 0.02, 0.05, 0.1}) {
      for (const double high : {0.2, 0.5, 1.0}) {
        const BandPassChoice choice{true, low, high, order};
        if (BandPassProblem(choice, 200)) {
          ++refused;
          continue;
        }
        ++accepted;
        std::vector<float> y(x.size());
        FiltFilt(DesignButterworthBandPass(order, low, high, 5.0), x, y);
        EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v); }))
            << "order " << order << ", " << low << " to " << high << " Hz";
      }
    }
  }
  EXPECT_GT(accepted, 60);
  EXPECT_GT(refused, 5);
}

// Samples at 1 s: a recording of `n` values `level + i`, task start at `start`.
Recording& AddRamp(LoadedSet& loaded, int32_t n, int32_t start, float level) {
  Recording& r = AddDataset(loaded, Seconds(n), start);
  r.intervalMs = 1000;
  r.name = u"ramp" + std::u16string(1, static_cast<char16_t>(u'0' + loaded.count()));
  std::vector<float> ramp(static_cast<size_t>(n)), saturation(static_cast<size_t>(n), 60.0f);
  for (int32_t i = 0; i < n; ++i) ramp[static_cast<size_t>(i)] = level + static_cast<float>(i);
  for (const Curve c : {Curve::OxHb35, Curve::DxHb35, Curve::ToHb35}) SetCurve(r, c, ramp);
  SetCurve(r, Curve::StO2, saturation);
  return r;
}

TEST(Baseline, WindowBeforeTheTaskStartIsSubtractedUnlessTooFewSamplesLieInIt) {
  struct Case {
    const char* name;
    int32_t taskStart;
    double from, to;
    bool corrected;
    float level;  // the mean subtracted: of level + i over the samples in the window
  };
  // Ramps 10 + i over 30 samples; window [from, to) seconds relative to the task start.
  const Case cases[] = {
      {"inside the recording", 20, -10.0, 0.0, true, 10.0f + 14.5f},
      {"cut at the first sample, 6 of 10 there", 6, -10.0, 0.0, true, 10.0f + 2.5f},
      {"cut at the first sample, half there", 5, -10.0, 0.0, true, 10.0f + 2.0f},
      {"cut at the first sample, 4 of 10 there", 4, -10.0, 0.0, false, 0.0f},
      {"entirely before the first sample", 0, -10.0, 0.0, false, 0.0f},
      {"after the task start", 0, 2.0, 4.0, true, 10.0f + 2.5f},
      {"empty window", 20, -5.0, -5.0, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedSet loaded;
    Recording& r = AddRamp(loaded, 30, c.taskStart, 10.0f);
    EXPECT_EQ(CorrectBaseline(r, {true, c.from, c.to}, true),
              c.corrected ? PrepareSkip::None : PrepareSkip::TooFewSamples);
    const float shift = c.corrected ? c.level : 0.0f;
    for (int32_t i : {0, 17, 29}) {
      EXPECT_FLOAT_EQ(r.curve[testing::kOxHb35][i], 10.0f + static_cast<float>(i) - shift);
    }
    EXPECT_EQ(r.curve[testing::kStO2][3], 60.0f);  // StO2 keeps its level
  }
}

AnalysisChoices WithPreprocessing(bool baseline, bool bandPass) {
  AnalysisChoices choices;
  choices.statistics.baseline = {baseline, -10.0, 0.0};
  choices.statistics.bandPass = {bandPass, 0.01, 0.2, 2};
  return choices;
}

TEST(Preprocess, MeanAndComparisonReadTheCorrectedRecordingsAndNameTheOnesLeftAsTheyWere) {
  LoadedSet loaded;
  AddRamp(loaded, 40, 15, 0.0f);
  AddRamp(loaded, 40, 3, 100.0f);  // 3 of 10 baseline samples: left uncorrected
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, WithPreprocessing(true, false));
  // Recording 1 (0 + i) is corrected by 9.5; recording 2 stays; aligned at 15.
  ComputeMeanCurves(AnalysisInput(loaded, result.prepared), result);
  const int32_t p = 20;  // i = 20 in recording 1, i = 8 in recording 2
  EXPECT_FLOAT_EQ(result.meanCurve[testing::kOxHb35][p], ((20.0f - 9.5f) + 108.0f) / 2.0f);
  EXPECT_FLOAT_EQ(result.meanCurve[testing::kStO2][p], 60.0f);
  EXPECT_EQ(ToUtf8(PrepareNotes(result.prepared)),
            "ベースライン区間のデータが不足しているため、次のデータは補正していません。\nramp2");
  RecomputeAnalysis(loaded, result, 0, true, [] {
    AnalysisChoices c = WithPreprocessing(true, false);
    c.mode = AnalysisMode::Comparison;
    return c;
  }());
  EXPECT_FLOAT_EQ(result.comparison[0][testing::kOxHb35][p], 20.0f - 9.5f);
  EXPECT_FLOAT_EQ(result.comparison[1][testing::kOxHb35][p], 108.0f);
  EXPECT_EQ(loaded[0].curve[testing::kOxHb35][20], 20.0f);  // the loaded data stay as read
}

TEST(Preprocess, RecordingsTooShortForTheFilterAreLeftUnfilteredAndNamed) {
  LoadedSet loaded;
  AddRamp(loaded, 200, 20, 0.0f);
  AddRamp(loaded, 15, 5, 0.0f);  // 15 samples: the order-2 filter pads 15
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, WithPreprocessing(false, true));
  const LoadedSet& input = AnalysisInput(loaded, result.prepared);
  EXPECT_NE(input[0].curve[testing::kOxHb35], loaded[0].curve[testing::kOxHb35]);
  EXPECT_EQ(input[1].curve[testing::kOxHb35], loaded[1].curve[testing::kOxHb35]);
  EXPECT_EQ(input[0].curve[testing::kStO2], loaded[0].curve[testing::kStO2]);  // not filtered
  EXPECT_EQ(
      ToUtf8(PrepareNotes(result.prepared)),
      "データ点数が不足しているため、次のデータにはバンドパスフィルタをかけていません。\nramp2");
}

TEST(Preprocess, EdgesAboveHalfTheSamplingRateLeaveTheRecordingsAsTheyAreWithTheReason) {
  LoadedSet loaded;
  AddRamp(loaded, 200, 20, 0.0f);  // 1 Hz sampling: the upper edge must lie below 0.5 Hz
  AnalysisChoices choices = WithPreprocessing(false, true);
  choices.statistics.bandPass.highHz = 0.5;
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, choices);
  EXPECT_EQ(AnalysisInput(loaded, result.prepared)[0].curve, loaded[0].curve);
  EXPECT_EQ(
      ToUtf8(PrepareNotes(result.prepared)),
      "バンドパスフィルタの上限周波数はサンプリング周波数の半分(0.5 Hz)より小さくして下さい。\n"
      "次のデータにはバンドパスフィルタをかけていません。\nramp1");
}

// The kept copies must always equal a preparation from scratch: after a removal, a task start
// change and a level edit, and with nothing chosen the loaded set is read as it is.
TEST(Preprocess, KeptCopiesFollowTheLoadedSet) {
  LoadedSet loaded;
  for (int d = 0; d < 4; ++d) AddRamp(loaded, 120 + 10 * d, 20 + d, static_cast<float>(d));
  const AnalysisChoices choices = WithPreprocessing(true, true);
  AnalysisResult result;
  RecomputeAnalysis(loaded, result, 0, true, choices);
  loaded.recordings.erase(loaded.recordings.begin() + 1);
  loaded[1].taskStartIndex = 40;
  loaded[2].levels.offset[testing::kOxHb35] = 0.25f;
  RecomputeAnalysis(loaded, result, 0, true, choices);
  PreparedRecordings fresh;
  const LoadedSet& expected = PrepareRecordings(loaded, choices, fresh);
  const LoadedSet& kept = AnalysisInput(loaded, result.prepared);
  ASSERT_EQ(kept.count(), 3);
  for (int32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(kept[d].curve, expected[d].curve) << d;
    EXPECT_EQ(kept[d].taskStartIndex, loaded[d].taskStartIndex) << d;
    EXPECT_EQ(kept[d].levels.offset, loaded[d].levels.offset) << d;
  }
  RecomputeAnalysis(loaded, result, 0, true, AnalysisChoices{});
  EXPECT_EQ(&AnalysisInput(loaded, result.prepared), &loaded);
  EXPECT_EQ(PrepareNotes(result.prepared), u"");
}

}  // namespace
}  // namespace pallvane
