// Feeds arbitrary bytes, written to a file, through detection, the sort keys, the instrument
// reader and both result readers with both decoders, into slot 0 and into a later slot.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "import/file_kind.h"
#include "import/measurement_reader.h"
#include "import/result_readers.h"
#include "import/text_source.h"
#include "make_fixture/silent_prompts.h"

namespace {

// One file per process, so parallel fuzzing jobs do not share it.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/pallvane_fuzz_" + std::to_string(getpid()) + ".csv";
  }();
  return path;
}

void RemoveInput() {
  std::remove(InputPath().c_str());
}

bool WriteInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void ReadWith(pallvane::FileEncoding encoding, int laterSlot) {
  static pallvane::DatasetStore store;  // reused, as the program reuses its store
  pallvane::fixture::SilentPrompts prompts;
  const std::string& path = InputPath();
  pallvane::DetectFileKind(prompts, path, encoding);
  pallvane::ReadSortKeys(prompts, path, encoding);
  // A successful read into slot 0 sets the interval and kind a later slot is checked against.
  pallvane::ReadMeasurementFile(prompts, store, path, encoding, 0);
  pallvane::ReadMeasurementFile(prompts, store, path, encoding, laterSlot);
  pallvane::ModeCombos combos;
  pallvane::ReadAveragedResultFile(prompts, store, combos, path, encoding, 0);
  pallvane::ReadAveragedResultFile(prompts, store, combos, path, encoding, laterSlot);
  pallvane::ReadComparisonResultFile(prompts, store, combos, path, encoding, 0);
  // Near the end of the slots, where the recordings of a file are cut.
  pallvane::ReadComparisonResultFile(prompts, store, combos, path, encoding, 30);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(RemoveInput);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) std::abort();  // a full disk would hide every finding

  std::u16string chunk;
  pallvane::DecodeCodePageChunk(
      std::string_view(reinterpret_cast<const char*>(data), size < 129 ? size : 129), chunk);

  const auto sniffed = pallvane::SniffEncoding(InputPath());
  if (!sniffed) std::abort();
  // The sniffed decoder first, as the load command uses it, then the other one.
  const auto other = *sniffed == pallvane::FileEncoding::UnicodeText
                         ? pallvane::FileEncoding::CodePageText
                         : pallvane::FileEncoding::UnicodeText;
  const int laterSlot = 1 + static_cast<int>(size % (pallvane::kMaxDatasets - 1));
  ReadWith(*sniffed, laterSlot);
  ReadWith(other, laterSlot);
  return 0;
}
