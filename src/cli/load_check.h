// The --strict check of pallvane-export: did every file named on the command line load?
#pragma once

#include <string>
#include <vector>

#include "import/recording.h"

namespace pallvane::cli {

// True when each of `files` is the source of a listed recording. Names each file that is not on
// standard error. A file named twice counts as loaded: its first naming loaded it.
bool AllFilesLoaded(const LoadedSet& loaded, const std::vector<std::string>& files);

}  // namespace pallvane::cli
