// What kind of file a path holds, and the header values that order a batch of files.
#pragma once

#include <cstdint>
#include <string>

#include "import/text_source.h"
#include "platform/prompts.h"

namespace pallvane {

struct SortKeys {
  int32_t year = -1;
  int32_t monthDay = -1;    // month * 100 + day
  int32_t hourMinute = -1;  // hour * 100 + minute
  int32_t fileNumber = 0;
  int32_t channel = -1;
};

// Decides the kind from the first line; shows its own messages and returns Unknown on failure.
FileKind DetectFileKind(Prompts& prompts, const std::string& path, FileEncoding encoding);

struct SortKeysResult {
  int found = 0;  // how many of year, monthDay, hourMinute, channel were read
  SortKeys keys;
};

// Reads the recording date, time and channel from the first four lines.
SortKeysResult ReadSortKeys(Prompts& prompts, const std::string& path, FileEncoding encoding);

}  // namespace pallvane
