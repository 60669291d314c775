// The settings file reader.
#include "app/settings.h"
#include "fuzz/reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made anew on each call, so no input starts from values an earlier one applied.
  pallvane::Settings settings;
  pallvane::ApplySettingsBytes(pallvane::fuzz::BytesOf(data, size), settings);
  return 0;
}
