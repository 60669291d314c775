// Writing a file so that it is either complete or absent: a new file that never replaces another
// one, or a replacement that is complete or leaves the old file as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace pallvane {

// Writes all the bytes to the descriptor, going on after short writes; false on an error.
bool WriteAll(int fd, std::string_view bytes);

// Whether a non-directory entry of that name exists (a symlink counts, wherever it points).
bool FileExists(const std::string& path);

// Writes the bytes to a temporary file beside `path` and links it into place only when every
// byte was written and flushed. Fails (and leaves nothing behind) when `path` exists.
bool WriteNewFile(const std::string& path, std::string_view bytes);

// Writes the bytes to a temporary file beside `path` that replaces the file at `path` (or is
// renamed to it) only when every byte was written and flushed.
bool ReplaceFile(const std::string& path, std::string_view bytes);

// The temporary files are named ".pallvane-" and six random characters, created exclusively
// (never through an existing name or symlink) and locked while written. Before each write the
// ones a killed run left in the folder are removed: those of this user that no live writer
// locks (where locks do not work: untouched for an hour).
void RemoveStaleTempFiles(const std::string& folder);

// Writes the file at `path` in the same way for writers that need to open it themselves: `fill`
// gets the temporary file's descriptor and name and returns whether it wrote everything.
using FileFiller = std::function<bool(int fd, const std::string& tempPath)>;
bool WriteNewFileWith(const std::string& path, const FileFiller& fill);

// A set of new files, all in place or none: each is filled into a temporary file of its own, one
// after another, and only when all are complete are they linked into place (a file already placed
// is removed again when a later one cannot be). Returns the index of the first file that could not
// be written or placed, or the count of files when all are in place. Only a kill between two links
// can leave part of the set.
struct NewFile {
  std::string path;
  FileFiller fill;
};
size_t WriteNewFilesWith(std::span<const NewFile> files);

}  // namespace pallvane
