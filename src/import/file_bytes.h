// A file read from its start to its end a window at a time, and read again from its start when
// a reader needs a second pass.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "import/byte_input.h"

namespace pallvane {

// Bytes read from a file, with room beyond them that is left unfilled until a read fills it
// (filling a string's room with zeros first took a tenth of the time of reading a small file).
class ReadWindow {
 public:
  ReadWindow() = default;
  ReadWindow(ReadWindow&& other) noexcept { *this = std::move(other); }
  ReadWindow& operator=(ReadWindow&& other) noexcept;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  std::string_view view() const { return {bytes_.get(), size_}; }
  // The room after the bytes, at least `room` long; the bytes are kept.
  char* Room(size_t room);
  // Takes `count` bytes written to the room as part of the window.
  void Extend(size_t count) { size_ += count; }
  // At least `capacity` bytes of room in all, to spare later reads a move.
  void Reserve(size_t capacity);
  void DropFront(size_t count);
  void Clear() { size_ = 0; }
  void Free();

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class FileBytes final : public ByteInput {
 public:
  // Nothing when the file cannot be opened. A folder, FIFO or device opens, but its first read
  // fails: only regular files are read.
  static std::optional<FileBytes> Open(const std::string& path);
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() override;

  std::string_view Peek(size_t size) override;
  void Skip(size_t size) override;
  void Rewind() override;
  bool failed() const override { return failed_; }

  // Frees the bytes read so far; the file stays open, to be read again from its start.
  void FreeWindow();
  // Closes the file and frees the bytes.
  void Release();

 private:
  explicit FileBytes(int descriptor) : descriptor_(descriptor) {}
  void Close();
  // Appends at least `needed` more bytes of the file to the window, fewer at its end.
  void ReadMore(size_t needed);

  int descriptor_ = -1;
  ReadWindow window_;       // bytes of the file from windowStart_ on
  size_t windowStart_ = 0;  // the file offset of window_[0]
  size_t announced_ = 0;    // the file's size when last asked (0: not asked, or none stated)
  size_t position_ = 0;     // the next byte, in window_
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace pallvane
