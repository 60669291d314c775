#include "cli/load_check.h"

#include <algorithm>
#include <cstdio>

#include "text/utf.h"

namespace pallvane::cli {

bool AllFilesLoaded(const DatasetStore& store, const std::vector<std::string>& files) {
  // The list holds each loaded file's path as it was given, once per recording it gave.
  const std::vector<std::u16string>& listed = store.tables.sourcePath;
  bool all = true;
  for (const std::string& file : files) {
    if (std::find(listed.begin(), listed.end(), FromUtf8(file)) != listed.end()) continue;
    std::fprintf(stderr, "pallvane-export: not loaded: %s\n", file.c_str());
    all = false;
  }
  return all;
}

}  // namespace pallvane::cli
