// What a reader makes of a file's bytes: recordings, or the message that refuses the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/recording.h"
#include "import/text_source.h"

namespace pallvane {

// What the loaded set has decided that a new file must fit.
struct SetContext {
  bool empty = true;  // the file becomes the first of the set and decides the rest
  int32_t intervalMs = 0;
  DeviceKind deviceKind = DeviceKind::Brain;
  bool derivativeData = false;
  int room = kMaxLoaded;  // recordings a comparison-result file may still add

  friend bool operator==(const SetContext&, const SetContext&) = default;

  static SetContext Of(const LoadedSet& loaded) {
    if (loaded.recordings.empty()) return {};
    return {false, loaded.sharedIntervalMs(), loaded.deviceKind, loaded.derivativeData,
            kMaxLoaded - loaded.count()};
  }
};

// The mode combos a result file switches, whether it loads or not.
struct ModeHints {
  bool selectComparison = false;     // a comparison-result file was opened
  bool selectStandardCurve = false;  // the file holds derivative values already
};

struct ReadOutcome {
  std::vector<Recording> recordings;  // empty when refused
  const char16_t* failure = nullptr;  // the message of a refusal
  ModeHints hints;
  // What the file decides for a set it is the first of.
  DeviceKind deviceKind = DeviceKind::Brain;
  bool derivativeData = false;

  // What tells whether a read made for an empty set also holds for another set (FitsSet).
  std::vector<int32_t> intervalsRead;      // every interval the file states, in order
  std::optional<DeviceKind> kindOfCurves;  // the kind its curve columns name
  int declaredRecordings = 1;              // comparison files: the recordings it lists
  bool checksDerivative = false;           // result files must match the set's derivative state
  // SNIRF: the long channels the file offers ("S1_D1", ...), the one read first.
  std::vector<std::string> snirfChannels;

  bool ok() const { return failure == nullptr; }
};

// Whether a successful read made for an empty set gives exactly what a read for `context` would:
// then the file need not be read again for it.
bool FitsSet(const ReadOutcome& outcome, const SetContext& context);

}  // namespace pallvane
