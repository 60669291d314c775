// A file read once from its start to its end, in as many steps as the reader needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pallvane {

class FileBytes {
 public:
  // Nothing when the file cannot be opened. A folder, FIFO or device opens, but its first read
  // fails: only regular files are read.
  static std::optional<FileBytes> Open(const std::string& path);
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  // Reads up to `size` more bytes; false when the read fails (a failing disk, a folder).
  bool ReadMore(size_t size);
  // Reads what is left of the file; false when the read fails.
  bool ReadRest();
  // Closes the file and frees the bytes.
  void Release();

  std::string_view bytes() const { return bytes_; }
  bool atEnd() const { return atEnd_; }

 private:
  explicit FileBytes(int descriptor) : descriptor_(descriptor) {}
  void Close();

  int descriptor_ = -1;
  std::string bytes_;
  bool atEnd_ = false;
};

}  // namespace pallvane
