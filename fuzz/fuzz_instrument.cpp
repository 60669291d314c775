// The instrument file: the encoding sniffer, both decoders, the kind detection, the sort keys
// of a whole and of a cut beginning, and the instrument reader.
#include <string>

#include "fuzz/reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pallvane;
  const std::string_view bytes = fuzz::BytesOf(data, size);
  std::u16string chunk;
  DecodeCodePageChunk(bytes.substr(0, 129), chunk);
  for (const FileEncoding encoding : {FileEncoding::UnicodeText, FileEncoding::CodePageText}) {
    DetectFileKind(bytes, encoding);
    ReadSortKeys(bytes, encoding, true);
    ReadSortKeys(bytes.substr(0, bytes.size() / 2), encoding, false);
  }
  fuzz::ReadWithBothDecoders(bytes, FileKind::Measurement);
  return 0;
}
