// What kind of file some bytes hold, and the header values that order a batch of files.
#pragma once

#include <cstdint>
#include <string_view>

#include "import/text_source.h"

namespace pallvane {

struct SortKeys {
  int32_t year = -1;
  int32_t monthDay = -1;    // month * 100 + day
  int32_t hourMinute = -1;  // hour * 100 + minute
  int32_t fileNumber = 0;
  int32_t channel = -1;
};

struct KindResult {
  FileKind kind = FileKind::Unknown;
  const char16_t* failure = nullptr;  // the message when the first line says no kind
};

// Decides the kind from the HDF5 signature or else the first line.
KindResult DetectFileKind(ByteInput& input, FileEncoding encoding);
KindResult DetectFileKind(std::string_view bytes, FileEncoding encoding);

struct SortKeysResult {
  int found = 0;          // how many of year, monthDay, hourMinute, channel were read
  bool refused = false;   // the first line ended without naming a kind of file
  bool complete = false;  // line 3 ended, or the text ended: more bytes would change nothing
  SortKeys keys;
};

// Reads the recording date, time and channel from the first four lines. `atEnd` says whether
// `bytes` is the whole file or only its beginning. A SNIRF file gives no keys and is never refused
// here.
SortKeysResult ReadSortKeys(std::string_view bytes, FileEncoding encoding, bool atEnd);

}  // namespace pallvane
