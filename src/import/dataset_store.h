// The loaded recordings: 32 slots filled from 0 upwards, and the four per-dataset string tables.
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
inline constexpr int kSlotCount = 32;    // a comparison-result file may fill up to here
inline constexpr int kMaxMarks = 64;
inline constexpr int kInitialSlotCapacity = 32768;
inline constexpr int kDigitCount = 9;  // numbered marks carry the digits 1..9

struct Dataset {
  int32_t sampleCount = 0;
  int32_t capacity = kInitialSlotCapacity;
  bool allocated = false;
  int32_t intervalMs = 0;
  std::vector<int32_t> time;                          // [capacity], whole seconds
  std::array<std::vector<float>, kCurveCount> curve;  // [capacity] each
  std::array<int32_t, kCurveCount> curvePresent{};    // 0/1
  int32_t taskStartIndex = 0;
  int32_t taskStartTime = 0;
  int32_t taskEndIndex = 0;  // 0: no task end
  int32_t taskEndTime = 0;
  int32_t resetCount = 0;
  std::array<int32_t, kMaxMarks> resetIndex{};
  std::array<int32_t, kMaxMarks> alignedResetPos{};  // written by the analysis for the selection
  std::array<int32_t, kDigitCount> numberedMarkCount{};  // [d-1] for digit d
  std::array<std::array<int32_t, kMaxMarks>, kDigitCount> numberedMarkIndex{};
  std::u16string subjectName;    // at most 31 UTF-16 units
  std::u16string startDateTime;  // at most 31 UTF-16 units
  // Owned by the analysis (comparison series and level offsets).
  std::array<std::vector<float>, kCurveCount> comparisonCurve;  // [capacity] each
  std::array<float, kCurveCount> levelOffset{};
  std::array<std::u16string, kCurveCount> levelText;
};

// The four string tables, one entry per dataset in list order.
struct DatasetTables {
  std::vector<std::u16string> listLines;    // the visible list
  std::vector<std::u16string> entryText;    // list line without its number
  std::vector<std::u16string> displayName;  // file name (or "name データ j")
  std::vector<std::u16string> sourcePath;   // full path, for the duplicate check
};

struct DatasetStore {
  int32_t datasetCount = 0;
  DeviceKind deviceKind = DeviceKind::Brain;
  int32_t derivativeData = 0;
  int32_t selectedIndex = 0;
  std::array<Dataset, kSlotCount> slots;
  DatasetTables tables;

  // The set-wide interval is the interval of slot 0.
  int32_t& sharedIntervalMs() { return slots[0].intervalMs; }
  int32_t sharedIntervalMs() const { return slots[0].intervalMs; }
};

// Clears the header values and mark tables of a slot before a read.
void PrepareSlot(Dataset& slot);

// Makes the slot's 19 arrays at least n long by the capacity rule.
void EnsureSlotArrays(Dataset& slot, int32_t n);

// Makes the slot's arrays hold at least `need` elements by the capacity rule, keeping their
// contents (a comparison series may reach beyond the capacity its reader chose).
void GrowSlotArrays(Dataset& slot, int32_t need);

// Reallocates all 19 arrays of a slot with exactly `capacity` elements (zero-filled).
void ReallocateSlotArrays(Dataset& slot, int32_t capacity);

// Copies n samples, from index `from` of the working buffers, into the slot (arrays must be
// ensured) and resets the level values.
void CommitSlot(Dataset& slot, int32_t n, const std::vector<int32_t>& time,
                const std::array<std::vector<float>, kCurveCount>& curves,
                const std::u16string& subjectName, const std::u16string& startDateTime,
                int32_t from = 0);

// Sets every levelOffset to 0 and every levelText to "0.0".
void ResetLevels(Dataset& slot);

// The list texts: the name padded to 25 units, then "タスク開始時間" and the task start h:m:s.
std::u16string PaddedDisplayName(const std::u16string& displayName);
std::u16string EntryText(const std::u16string& displayName, int32_t taskStartTime);
std::u16string ListLine(int number, const std::u16string& entryText);

}  // namespace pallvane
