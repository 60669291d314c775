// Feeds arbitrary bytes through detection, the sort keys, the instrument reader, both result
// readers, the SNIRF reader (and so the HDF5 library's parser) and the settings reader, with both
// decoders, for an empty set and for a set the bytes must fit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/settings.h"
#include "import/batch_reader.h"
#include "import/file_kind.h"
#include "import/snirf_reader.h"
#include "import/text_source.h"

namespace {

using pallvane::FileEncoding;
using pallvane::FileKind;

// PALLVANE_FUZZ_SNIRF=0 leaves the SNIRF reader out: HDF5 1.10 itself can spend more than the
// timeout on some broken global heaps (fuzz/open-findings), which a short run must not stop at.
bool FuzzSnirf() {
  static const bool fuzz = [] {
    const char* setting = std::getenv("PALLVANE_FUZZ_SNIRF");
    return setting == nullptr || std::string_view(setting) != "0";
  }();
  return fuzz;
}

void ReadWith(std::string_view bytes, FileEncoding encoding, int room) {
  pallvane::DetectFileKind(bytes, encoding);
  pallvane::ReadSortKeys(bytes, encoding, true);
  pallvane::ReadSortKeys(bytes.substr(0, bytes.size() / 2), encoding, false);
  for (const FileKind kind : {FileKind::Measurement, FileKind::AveragedResult,
                              FileKind::ComparisonResult, FileKind::Snirf}) {
    if (kind == FileKind::Snirf && !FuzzSnirf()) continue;
    const pallvane::ReadOutcome first = pallvane::ReadRecordingFile(bytes, encoding, kind, {});
    // A set that a first successful read made, which the same bytes then join again.
    pallvane::SetContext later{false, 200, pallvane::DeviceKind::Brain, false, room};
    if (first.ok() && !first.recordings.empty()) {
      later.intervalMs = first.recordings[0].intervalMs;
      later.deviceKind = first.deviceKind;
      later.derivativeData = first.derivativeData;
    }
    const pallvane::ReadOutcome again = pallvane::ReadRecordingFile(bytes, encoding, kind, later);
    // A read for an empty set that fits the later set must give what a read for it gives.
    if (pallvane::FitsSet(first, later) &&
        (!again.ok() || again.recordings.size() != first.recordings.size())) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string chunk;
  pallvane::DecodeCodePageChunk(bytes.substr(0, 129), chunk);
  pallvane::Settings settings;
  pallvane::ApplySettingsBytes(bytes, settings);

  const FileEncoding sniffed = pallvane::SniffEncoding(bytes);
  // The sniffed decoder first, as the load command uses it, then the other one.
  const FileEncoding other =
      sniffed == FileEncoding::UnicodeText ? FileEncoding::CodePageText : FileEncoding::UnicodeText;
  // Near the end of the set, where the recordings of a comparison file are cut.
  const int room = 2 + static_cast<int>(size % (pallvane::kMaxLoaded - 1));
  ReadWith(bytes, sniffed, room);
  ReadWith(bytes, other, room);
  // A long channel asked for by name, which the file may or may not have.
  if (FuzzSnirf()) pallvane::ReadSnirf(bytes, {}, "S1_D2");
  return 0;
}
