#include "cli/input_files.h"

#include <cstdio>

namespace pallvane::cli {

void ReportUnopenableFiles(const std::vector<std::string>& files) {
  for (const std::string& path : files) {
    // Opened as the load opens it, so exactly the files it drops are named.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file) {
      std::fclose(file);
    } else {
      std::fprintf(stderr, "pallvane-export: cannot open %s\n", path.c_str());
    }
  }
}

}  // namespace pallvane::cli
