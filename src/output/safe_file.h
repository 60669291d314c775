// Writing a new file so that it is either complete or absent, and never replaces another file.
#pragma once

#include <string>
#include <string_view>

namespace pallvane {

// Whether a non-directory entry of that name exists.
bool FileExists(const std::string& path);

// Writes the bytes to a temporary file beside `path` and links it into place only when every
// byte was written and flushed. Fails (and leaves nothing behind) when `path` exists.
bool WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace pallvane
