// Checks on the input files of pallvane-export.
#pragma once

#include <string>
#include <vector>

namespace pallvane::cli {

// Writes "pallvane-export: cannot open FILE" to standard error for each file that cannot be
// opened for reading. The load drops such a file without a word, which in a batch would hide a
// mistyped name.
void ReportUnopenableFiles(const std::vector<std::string>& files);

}  // namespace pallvane::cli
