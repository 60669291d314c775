#include "cli/input_files.h"

#include <cstdio>

#include "import/file_bytes.h"

namespace pallvane::cli {

void ReportUnopenableFiles(const std::vector<std::string>& files) {
  for (const std::string& path : files) {
    // Opened as the load opens it, so exactly the files it drops are named (and a FIFO does not
    // block here).
    if (!FileBytes::Open(path)) {
      std::fprintf(stderr, "pallvane-export: cannot open %s\n", path.c_str());
    }
  }
}

}  // namespace pallvane::cli
