/*
 * Builds filtered and baseline-corrected copies of the loaded recordings and reports which of them
 * a step had to leave alone. PrepareRecordings matches each loaded recording to a copy kept from
 * the previous call by a source key, moves the matches over, and hands the rest to
 * PrepareInParallel, which runs Prepare on several threads. Prepare applies the band pass before
 * the baseline, and each step returns a PrepareSkip stored at the recording's index. PrepareNotes
 * later turns those skips into text, so it describes the latest PrepareRecordings call. The loaded
 * set is only read.
 */
#include "analysis/preprocess.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <span>
#include <system_error>
#include <thread>
#include <variant>

#include "analysis/band_pass.h"
#include "analysis/float_lanes.h"
#include "analysis/series_read.h"
#include "text/translation.h"
#include "text/utf.h"

namespace pallvane {

namespace {

constexpr char16_t kBaselineSkipped[] = PALLVANE_TR(
    "Messages", "ベースライン区間のデータが不足しているため、次のデータは補正していません。");
constexpr char16_t kStO2BaselineSkipped[] = PALLVANE_TR(
    "Messages",
    "ベースライン区間の StO2 の測定値が不足しているため、次のデータの StO2 は補正していません。");
constexpr char16_t kBandPassTooShort[] = PALLVANE_TR(
    "Messages", "データ点数が不足しているため、次のデータにはバンドパスフィルタをかけていません。");
constexpr char16_t kBandPassSkipped[] =
    PALLVANE_TR("Messages", "次のデータにはバンドパスフィルタをかけていません。");

// The curves the two steps change: every curve but StO2, whose gap rule reads its level (the
// baseline correction corrects StO2 by a rule of its own when asked).
bool Preprocessed(const Recording& recording, int k) {
  return k != CurveIndex(Curve::StO2) && recording.curvePresent[static_cast<size_t>(k)] != 0;
}

// Each value minus `level`, in double, rounded back to float; four at a time.
void SubtractLevel(std::span<float> series, double level) {
  // The tail loop below also subtracts in double and rounds once, so a value's result does not
  // depend on whether it fell into a full group or the remainder.
  constexpr auto kStep = static_cast<size_t>(kLanes);
  size_t i = 0;
  for (; i + kStep <= series.size(); i += kStep) {
    const DoubleLanes wide =
        __builtin_convertvector(LoadLanes(series.data() + i), DoubleLanes) - level;
    StoreLanes(__builtin_convertvector(wide, FloatLanes), series.data() + i);
  }
  for (; i < series.size(); ++i) series[i] = static_cast<float>(series[i] - level);
}

// The key identifies the samples by the address of the time stamps and does not compare curve
// values. Names and other marks are left out on purpose: RefreshDescription carries those over
// without a rebuild.
PreparedRecordings::Source SourceOf(const Recording& recording) {
  return {recording.time.data(), recording.sampleCount(), recording.taskStartIndex,
          recording.intervalMs, recording.sourcePath};
}

PrepareSkip BandPass(Recording& recording, const BandPassChoice& choice) {
  const auto designed = BandPassFilterFor(choice, recording.intervalMs);
  const auto* found = std::get_if<TransferFunction>(&designed);
  if (found == nullptr) return PrepareSkip::EdgesOutOfRange;
  const TransferFunction& filter = *found;
  // The two-way filter extends the series at its ends by the pad length and needs more samples
  // than that: with a pad length of 12, 12 samples are skipped and 13 are filtered.
  if (recording.sampleCount() <= FiltFiltPadLength(filter)) return PrepareSkip::TooFewSamples;
  // The spans point into the recording's own curves, so one FiltFilt call filters them all in
  // place.
  std::vector<std::span<float>> series;
  for (int k = 0; k < kCurveCount; ++k) {
    if (!Preprocessed(recording, k)) continue;
    series.emplace_back(recording.curve[static_cast<size_t>(k)].data(),
                        static_cast<size_t>(recording.sampleCount()));
  }
  FiltFilt(filter, series);
  return PrepareSkip::None;
}

// The copy of `source` the analysis reads, with the curves filtered and corrected.
Recording Prepare(const Recording& source, const StatisticsChoices& choices, bool stO2Gaps,
                  PrepareSkip& baseline, PrepareSkip& bandPass) {
  Recording copy = source;
  // The band pass comes first so that the baseline mean is taken from the filtered curve;
  // filtering afterwards could move the window's mean away from 0 again. A skipped band pass does
  // not keep the baseline from being corrected.
  bandPass = choices.bandPass.on ? BandPass(copy, choices.bandPass) : PrepareSkip::None;
  baseline =
      choices.baseline.on ? CorrectBaseline(copy, choices.baseline, stO2Gaps) : PrepareSkip::None;
  return copy;
}

// What the user may change without a rebuild: names, marks other than the task start, levels.
void RefreshDescription(const Recording& source, Recording& copy) {
  // The cast assigns only the RecordingMarks part, which leaves the prepared curves alone. The
  // task start cannot differ here, because it is part of the matched key.
  static_cast<RecordingMarks&>(copy) = source;
  copy.name = source.name;
  copy.subjectName = source.subjectName;
  copy.startDateTime = source.startDateTime;
  copy.levels = source.levels;
}

// Builds the copies of the recordings `indices` on up to as many threads as the machine has; each
// thread takes the next recording nobody has taken, so a thread the system holds back leaves its
// share to the others, and writes only the slots it took.
void PrepareInParallel(const LoadedSet& loaded, const StatisticsChoices& stats,
                       const std::vector<size_t>& indices, PreparedRecordings& prepared) {
  std::atomic<size_t> next{0};
  const auto prepareNext = [&] {
    // The atomic increment hands out each position once, so no two threads write the same slot.
    // The vectors in `prepared` must already have their final size.
    for (size_t i = next++; i < indices.size(); i = next++) {
      const size_t d = indices[i];
      prepared.set.recordings[d] =
          Prepare(loaded.recordings[d], stats, AveragingGaps(loaded, Curve::StO2).active,
                  prepared.baselineSkips[d], prepared.bandPassSkips[d]);
    }
  };
  constexpr unsigned kMaxThreads = 8;
  // hardware_concurrency may return 0, hence the lower bound of 1. Three recordings on a 16-thread
  // machine give min(8, 3) = 3: two started threads and the calling one.
  const size_t threads = std::min<size_t>(
      {std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads), indices.size()});
  // Declared after `next` and `prepareNext`, so destroyed before them: if an exception leaves this
  // function, the destructors of these futures wait for the threads still using both.
  std::vector<std::future<void>> others;
  for (size_t started = 1; started < threads; ++started) {
    try {
      others.push_back(std::async(std::launch::async, prepareNext));
    } catch (const std::system_error&) {
      break;  // no further thread to be had: the ones running take the rest
    }
  }
  prepareNext();
  for (std::future<void>& other : others) other.get();  // passes on a bad_alloc of a thread
}

// Puts a line break before each name, so the result can directly follow a heading; it is empty
// when no recording has `reason`.
std::u16string NamesOf(const PreparedRecordings& prepared, const std::vector<PrepareSkip>& skips,
                       PrepareSkip reason) {
  std::u16string names;
  for (size_t d = 0; d < skips.size(); ++d) {
    if (skips[d] == reason) names += u"\n" + prepared.set.recordings[d].name;
  }
  return names;
}

}  // namespace

PrepareSkip CorrectBaseline(Recording& recording, const BaselineChoice& baseline, bool stO2Gaps) {
  const bool stO2 = baseline.stO2 && recording.curvePresent[CurveIndex(Curve::StO2)] != 0;
  auto& stO2Series = recording.curve[CurveIndex(Curve::StO2)];
  const GapRule stO2Rule{stO2Gaps, kNoMeasurement};
  if (stO2 && stO2Gaps) {
    // Must precede the subtraction, after which the sign no longer tells a gap from a reading:
    // with a level of 60, a measured 55 becomes -5. NaN also fails the comparison and becomes the
    // mark.
    for (float& value : stO2Series) value = value > 0.0f ? value : kNoMeasurement;
  }
  // Written as a negated less-than so that a NaN bound is refused too.
  if (recording.intervalMs <= 0 || !(baseline.fromSeconds < baseline.toSeconds)) {
    return PrepareSkip::TooFewSamples;
  }
  const double perSecond = 1000.0 / static_cast<double>(recording.intervalMs);
  // Samples i with fromSeconds <= (i - taskStart) * interval < toSeconds.
  const auto first = static_cast<int64_t>(std::ceil(baseline.fromSeconds * perSecond));
  const auto end = static_cast<int64_t>(std::ceil(baseline.toSeconds * perSecond));
  const int64_t start = recording.taskStartIndex;
  // The window is cut to the existing samples. At 100 ms, -5 s to 0 s gives first = -50 and end =
  // 0; with the task start at sample 30, lo = 0 and hi = 30.
  const int64_t lo = std::max<int64_t>(start + first, 0);
  const int64_t hi = std::min<int64_t>(start + end, recording.sampleCount());
  // Coverage is measured against the uncut window: of 50 wanted samples, 30 suffice and 20 do not.
  // The test for more than 0 refuses a window outside the recording, and one so narrow that both
  // bounds round up to the same sample, which would otherwise divide by zero.
  const auto enough = [wanted = static_cast<double>(end - first)](int64_t samples) {
    return samples > 0 && static_cast<double>(samples) >= kMinBaselineCoverage * wanted;
  };
  if (!enough(hi - lo)) return PrepareSkip::TooFewSamples;
  for (int k = 0; k < kCurveCount; ++k) {
    if (!Preprocessed(recording, k)) continue;
    auto& series = recording.curve[static_cast<size_t>(k)];
    double sum = 0.0;
    for (int64_t i = lo; i < hi; ++i) sum += series[static_cast<size_t>(i)];
    SubtractLevel(series, sum / static_cast<double>(hi - lo));
  }
  if (!stO2) return PrepareSkip::None;
  double sum = 0.0;
  int64_t measured = 0;
  for (int64_t i = lo; i < hi; ++i) {
    const float value = stO2Series[static_cast<size_t>(i)];
    if (!stO2Rule.Measured(value)) continue;
    sum += value;
    ++measured;
  }
  // The haemoglobin curves are already corrected at this point, so this result concerns StO2
  // alone.
  if (!enough(measured)) return PrepareSkip::TooFewStO2Samples;
  SubtractLevel(stO2Series, sum / static_cast<double>(measured));  // the mark stays the mark
  return PrepareSkip::None;
}

const LoadedSet& PrepareRecordings(const LoadedSet& loaded, const AnalysisChoices& choices,
                                   PreparedRecordings& prepared) {
  if (!choices.preprocesses()) {
    // Clearing also resets `active`, which makes AnalysisInput return the loaded set, and releases
    // the old copies.
    prepared = {};
    return loaded;
  }
  const StatisticsChoices& stats = choices.statistics;
  // Only these two choices affect the copies. This must be evaluated before the new choices are
  // stored at the end.
  const bool sameChoices =
      prepared.active && prepared.baseline == stats.baseline && prepared.bandPass == stats.bandPass;
  const auto count = static_cast<size_t>(loaded.count());
  std::vector<Recording> kept = std::move(prepared.set.recordings);
  std::vector<PreparedRecordings::Source> keptSources = std::move(prepared.sources);
  const std::vector<PrepareSkip> keptBaselineSkips = std::move(prepared.baselineSkips);
  const std::vector<PrepareSkip> keptBandPassSkips = std::move(prepared.bandPassSkips);
  prepared.set = {{}, loaded.deviceKind, loaded.derivativeData, stats.correctsStO2()};
  prepared.set.recordings.resize(count);
  prepared.sources.resize(count);
  prepared.baselineSkips.resize(count);
  prepared.bandPassSkips.resize(count);
  std::vector<size_t> rebuild;
  for (size_t d = 0; d < count; ++d) {
    const Recording& source = loaded.recordings[d];
    const PreparedRecordings::Source key = SourceOf(source);
    // A recording keeps its place when nothing before it was removed; look there first.
    size_t found = kept.size();
    if (sameChoices) {
      for (size_t j = 0; j < keptSources.size(); ++j) {
        // Starts at the recording's own index and wraps around: with three kept copies, d = 1
        // tries 1, 2, 0.
        const size_t at = (d + j) % keptSources.size();
        // Null marks an entry already moved from. The explicit test matters when the key's own
        // pointer is null, as it may be for a recording without samples; such a recording is
        // always rebuilt.
        if (keptSources[at] == key && keptSources[at].data != nullptr) {
          found = at;
          break;
        }
      }
    }
    if (found < kept.size()) {
      prepared.set.recordings[d] = std::move(kept[found]);
      keptSources[found].data = nullptr;  // taken
      prepared.baselineSkips[d] = keptBaselineSkips[found];
      prepared.bandPassSkips[d] = keptBandPassSkips[found];
      RefreshDescription(source, prepared.set.recordings[d]);
    } else {
      // Only noted here; the rebuilds run together once every reusable copy has been moved into
      // place.
      rebuild.push_back(d);
    }
    prepared.sources[d] = key;
  }
  PrepareInParallel(loaded, stats, rebuild, prepared);
  prepared.baseline = stats.baseline;
  prepared.bandPass = stats.bandPass;
  prepared.active = true;
  return prepared.set;
}

std::u16string PrepareNotes(const PreparedRecordings& prepared) {
  if (!prepared.active) return {};
  std::u16string notes;
  const auto add = [&notes](std::u16string_view text, const std::u16string& names) {
    if (names.empty()) return;
    if (!notes.empty()) notes += u"\n\n";
    (notes += text) += names;
  };
  add(Tr(kBaselineSkipped), NamesOf(prepared, prepared.baselineSkips, PrepareSkip::TooFewSamples));
  add(Tr(kStO2BaselineSkipped),
      NamesOf(prepared, prepared.baselineSkips, PrepareSkip::TooFewStO2Samples));
  add(Tr(kBandPassTooShort), NamesOf(prepared, prepared.bandPassSkips, PrepareSkip::TooFewSamples));
  // The problem text is worded for the first affected recording's interval. NamesOf already lists
  // every affected recording, so the loop stops after one note.
  for (size_t d = 0; d < prepared.bandPassSkips.size(); ++d) {
    if (prepared.bandPassSkips[d] != PrepareSkip::EdgesOutOfRange) continue;
    const auto problem =
        BandPassProblem(prepared.bandPass, prepared.set.recordings[d].intervalMs).value_or(u"");
    add(problem + u"\n" + std::u16string(Tr(kBandPassSkipped)),
        NamesOf(prepared, prepared.bandPassSkips, PrepareSkip::EdgesOutOfRange));
    break;
  }
  return notes;
}

}  // namespace pallvane
