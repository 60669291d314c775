// Writing a new file so that it is either complete or absent, and never replaces another file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pallvane {

// Whether a non-directory entry of that name exists.
bool FileExists(const std::string& path);

// Writes the bytes to a temporary file beside `path` and links it into place only when every
// byte was written and flushed. Fails (and leaves nothing behind) when `path` exists.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// Writes the file at `path` in the same way for writers that need to open it themselves: `fill`
// gets the temporary file's descriptor and name and returns whether it wrote everything.
using FileFiller = std::function<bool(int fd, const std::string& tempPath)>;
bool WriteNewFileWith(const std::string& path, const FileFiller& fill);

}  // namespace pallvane
