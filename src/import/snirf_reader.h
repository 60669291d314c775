// Reads a SNIRF file (HDF5) of processed haemoglobin data, ours or another program's, into one
// recording.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "import/read_outcome.h"

namespace pallvane {

// Whether the bytes start with the HDF5 signature, kHdf5SignatureSize bytes long.
inline constexpr size_t kHdf5SignatureSize = 8;
bool HasHdf5Signature(std::string_view bytes);

// The first /nirs group as one recording: the long channel named `channel` ("S1_D1"; the first
// long channel when empty or absent) on the deep (or muscle) curves, a short channel (at most
// 10 mm) of the same source on the superficial curves, HbT computed where absent, values in mM.
// Stimuli "START"/"task" give the task start (their duration the task end), "END" the task end,
// "RESET" RESET marks, "1".."9" numbered marks. Refused with msg::kSnirfUnreadable when the bytes
// are no HDF5 file or hold no haemoglobin data on a regular time axis.
ReadOutcome ReadSnirf(std::string_view bytes, const SetContext& context,
                      std::string_view channel = {});

struct SnirfContent;

// A SNIRF file read once, from which ReadSnirf's recording for any set and channel is made
// without reading the file again (the HDF5 library's work costs far more than the rest).
class SnirfFile {
 public:
  explicit SnirfFile(std::string_view bytes);
  ~SnirfFile();
  SnirfFile(const SnirfFile&) = delete;
  SnirfFile& operator=(const SnirfFile&) = delete;

  // What ReadSnirf(bytes, context, channel) gives.
  ReadOutcome RecordingFor(const SetContext& context, std::string_view channel = {}) const;

 private:
  std::unique_ptr<const SnirfContent> content_;
};

}  // namespace pallvane
