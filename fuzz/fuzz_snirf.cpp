// The SNIRF reader, and through it the HDF5 library's parser on a file image built from bytes.
// Each read opens the image anew, which costs the library far more than the text readers cost,
// so a file is read again only where the load command reads it again.
#include "fuzz/reader_checks.h"
#include "import/snirf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pallvane;
  const std::string_view bytes = fuzz::BytesOf(data, size);
  const ReadOutcome first = ReadSnirf(bytes, {}, {});
  // A file the empty set refuses is refused by every set.
  if (!first.ok()) return 0;
  fuzz::CheckReadForSetOf(bytes, FileEncoding::UnicodeText, FileKind::Snirf, first);
  // The channel the user picks where the file offers several.
  if (first.snirfChannels.size() > 1) ReadSnirf(bytes, {}, first.snirfChannels.back());
  return 0;
}
