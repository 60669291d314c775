// The comparison result file reader.
#include "fuzz/reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input's length also picks the later set's room, from 2 to kMaxLoaded.
  pallvane::fuzz::ReadWithBothDecoders(pallvane::fuzz::BytesOf(data, size),
                                       pallvane::FileKind::ComparisonResult);
  return 0;
}
