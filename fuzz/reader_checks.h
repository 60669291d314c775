// What every reader target checks: the bytes read with the decoder the load command sniffs and
// with the other one, for an empty set and again for a set a first read made, which a read for
// the empty set must give the same recordings as wherever FitsSet says it fits.
#pragma once

#include <cstdint>
#include <string_view>

#include "import/batch_reader.h"
#include "import/file_kind.h"
#include "import/read_outcome.h"
#include "import/text_source.h"

namespace pallvane::fuzz {

// The recording `readFor` gives for a set that `first`, a read for the empty set, made (its room
// near the end of the set, where a comparison file's recordings are cut); traps where FitsSet says
// the first read holds for that set and the second disagrees. `size` picks the room.
template <typename ReadFor>
void CheckRecordingForSetOf(size_t size, const ReadOutcome& first, ReadFor readFor) {
  SetContext later{false, 200, DeviceKind::Brain, false,
                   2 + static_cast<int>(size % (kMaxLoaded - 1))};
  if (first.ok() && !first.recordings.empty()) {
    later.intervalMs = first.recordings[0].intervalMs;
    later.deviceKind = first.deviceKind;
    later.derivativeData = first.derivativeData;
  }
  const ReadOutcome again = readFor(later);
  if (FitsSet(first, later) && (!again.ok() || again.recordings.size() != first.recordings.size()))
    __builtin_trap();
}

// Reads `bytes` again for a set, as above.
inline void CheckReadForSetOf(std::string_view bytes, FileEncoding encoding, FileKind kind,
                              const ReadOutcome& first) {
  CheckRecordingForSetOf(bytes.size(), first, [&](const SetContext& later) {
    return ReadRecordingFile(bytes, encoding, kind, later);
  });
}

inline void ReadForBothSets(std::string_view bytes, FileEncoding encoding, FileKind kind) {
  CheckReadForSetOf(bytes, encoding, kind, ReadRecordingFile(bytes, encoding, kind, {}));
}

// The sniffed decoder first, as the load command uses it, then the other one.
inline void ReadWithBothDecoders(std::string_view bytes, FileKind kind) {
  const FileEncoding sniffed = SniffEncoding(bytes);
  const FileEncoding other =
      sniffed == FileEncoding::UnicodeText ? FileEncoding::CodePageText : FileEncoding::UnicodeText;
  for (const FileEncoding encoding : {sniffed, other}) ReadForBothSets(bytes, encoding, kind);
}

inline std::string_view BytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace pallvane::fuzz
