#include "cli/load_check.h"

#include <algorithm>
#include <cstdio>

namespace pallvane::cli {

bool AllFilesLoaded(const LoadedSet& loaded, const std::vector<std::string>& files) {
  // Each recording keeps the path of its file as it was given.
  bool all = true;
  for (const std::string& file : files) {
    const auto fromFile = [&](const Recording& r) { return r.sourcePath == file; };
    if (std::any_of(loaded.recordings.begin(), loaded.recordings.end(), fromFile)) continue;
    std::fprintf(stderr, "pallvane-export: not loaded: %s\n", file.c_str());
    all = false;
  }
  return all;
}

}  // namespace pallvane::cli
