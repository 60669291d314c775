// A recording as a reader returns it, and the ordered set of loaded recordings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pallvane {

// The nine curves; every per-curve table uses this order.
enum class Curve : int { OxHb35, DxHb35, ToHb35, OxHb4, DxHb4, OxHb, DxHb, ToHb, StO2 };
inline constexpr int kCurveCount = 9;
inline constexpr int CurveIndex(Curve c) {
  return static_cast<int>(c);
}

enum class DeviceKind { Brain, Muscle };  // Brain: instrument Vq27, Muscle: Vq28

inline constexpr int kMaxDatasets = 30;  // the load command stops here
inline constexpr int kMaxLoaded = 32;    // a comparison-result file may fill up to here
inline constexpr int kMaxMarks = 64;
inline constexpr int kDigitCount = 9;  // numbered marks carry the digits 1..9

using CurveBuffers = std::array<std::vector<float>, kCurveCount>;

// Task start and end, RESET marks and numbered marks, as sample indices of the recording.
struct RecordingMarks {
  int32_t taskStartIndex = 0;
  int32_t taskStartTime = 0;
  int32_t taskEndIndex = 0;  // 0: no task end
  int32_t taskEndTime = 0;
  int32_t resetCount = 0;
  std::array<int32_t, kMaxMarks> resetIndex{};
  std::array<int32_t, kDigitCount> numberedMarkCount{};  // [d-1] for digit d
  std::array<std::array<int32_t, kMaxMarks>, kDigitCount> numberedMarkIndex{};
  bool taskStartUnmarked = false;  // no START mark: the task start stands at the first sample
};

// The user's level offsets of a recording's comparison curves, with the texts typed for them.
struct LevelAdjustment {
  std::array<float, kCurveCount> offset{};
  std::array<std::u16string, kCurveCount> text = DefaultTexts();

  static std::array<std::u16string, kCurveCount> DefaultTexts() {
    std::array<std::u16string, kCurveCount> texts;
    texts.fill(u"0.0");
    return texts;
  }
};

struct Recording : RecordingMarks {
  std::u16string name;     // file name, or "name データ j" for a recording of a comparison file
  std::string sourcePath;  // the path as given, compared byte by byte for duplicates
  int32_t intervalMs = 0;
  std::vector<int32_t> time;                        // whole seconds, one per sample
  CurveBuffers curve;                               // one value per sample each; 0 where absent
  std::array<int32_t, kCurveCount> curvePresent{};  // 0/1
  std::u16string subjectName;                       // at most 31 UTF-16 units
  std::u16string startDateTime;                     // at most 31 UTF-16 units
  LevelAdjustment levels;  // the user's, reset whenever the recording is loaded

  int32_t sampleCount() const { return static_cast<int32_t>(time.size()); }
};

// The loaded recordings in list order, and what the first of them decided for the whole set.
struct LoadedSet {
  std::vector<Recording> recordings;
  DeviceKind deviceKind = DeviceKind::Brain;
  bool derivativeData = false;  // the set holds derivative values read from a result file
  // StO2 is baseline-corrected (a prepared set only): where it has no measurement it holds the
  // analysis' no-measurement mark, not a value of 0 or below.
  bool stO2Corrected = false;

  int32_t count() const { return static_cast<int32_t>(recordings.size()); }
  // The set-wide interval is the interval of the first recording.
  int32_t sharedIntervalMs() const { return recordings.empty() ? 0 : recordings[0].intervalMs; }
  const Recording& operator[](int32_t d) const { return recordings[static_cast<size_t>(d)]; }
  Recording& operator[](int32_t d) { return recordings[static_cast<size_t>(d)]; }
};

// The list texts: the name padded to 25 units, then "タスク開始時間" and the task start h:m:s.
std::u16string PaddedDisplayName(const std::u16string& displayName);
std::u16string EntryText(const std::u16string& displayName, int32_t taskStartTime);
std::u16string ListLine(int number, const std::u16string& entryText);

// The visible list line of recording d.
std::u16string ListLineOf(const LoadedSet& loaded, int32_t d);

}  // namespace pallvane
