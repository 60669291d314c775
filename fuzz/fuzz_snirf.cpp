// The SNIRF reader, and through it the HDF5 library's parser on a file image built from bytes.
// The file is read once; the recordings for another set and for another channel are made from
// what was read, as they are wherever the program reads a file for several sets.
#include "fuzz/hdf5_close_check.h"
#include "fuzz/reader_checks.h"
#include "import/snirf_reader.h"

namespace {

void ReadTheFile(const uint8_t* data, size_t size) {
  using namespace pallvane;
  const SnirfFile file(fuzz::BytesOf(data, size));
  const ReadOutcome first = file.RecordingFor({});
  // A file the empty set refuses is refused by every set.
  if (!first.ok()) return;
  fuzz::CheckRecordingForSetOf(
      size, first, [&file](const SetContext& later) { return file.RecordingFor(later); });
  // The channel the user picks where the file offers several.
  if (first.snirfChannels.size() > 1) file.RecordingFor({}, first.snirfChannels.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadTheFile(data, size);
  pallvane::fuzz::CheckHdf5ClosesWhenAsked();
  return 0;
}
