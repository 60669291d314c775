#include "import/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace pallvane {

namespace {

constexpr size_t kReadStep = 64 * 1024;

// Whether the descriptor is a regular file, made blocking again for the reads.
bool IsReadableRegularFile(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int flags = ::fcntl(descriptor, F_GETFL);
  return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The size the file states, or 0 where it states none.
size_t AnnouncedSize(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size)
                                                             : 0;
}

}  // namespace

ReadWindow& ReadWindow::operator=(ReadWindow&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

char* ReadWindow::Room(size_t room) {
  if (capacity_ - size_ < room) Reserve(std::max(size_ + room, 2 * capacity_));
  return bytes_.get() + size_;
}

void ReadWindow::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  std::copy_n(bytes_.get(), size_, bytes.get());
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

void ReadWindow::DropFront(size_t count) {
  std::copy(bytes_.get() + count, bytes_.get() + size_, bytes_.get());
  size_ -= count;
}

void ReadWindow::Free() {
  *this = ReadWindow();
}

std::optional<FileBytes> FileBytes::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return std::nullopt;
  FileBytes file(descriptor);
  // Only regular files are read: a FIFO may never end, a device such as /dev/zero never does.
  // Such a file fails at its first read, as a file that cannot be read does.
  if (!IsReadableRegularFile(descriptor)) file.Close();
  return file;
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      window_(std::move(other.window_)),
      windowStart_(other.windowStart_),
      announced_(other.announced_),
      position_(other.position_),
      atEnd_(other.atEnd_),
      failed_(other.failed_) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    window_ = std::move(other.window_);
    windowStart_ = other.windowStart_;
    announced_ = other.announced_;
    position_ = other.position_;
    atEnd_ = other.atEnd_;
    failed_ = other.failed_;
  }
  return *this;
}

FileBytes::~FileBytes() {
  Close();
}

void FileBytes::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::string_view FileBytes::Peek(size_t size) {
  const size_t held = window_.size() - position_;
  if (held < size && !atEnd_ && !failed_) {
    // What was taken leaves the window before it grows, so the window stays near `size`.
    window_.DropFront(position_);
    windowStart_ += position_;
    position_ = 0;
    ReadMore(size - held);
  }
  return window_.view().substr(position_, size);
}

void FileBytes::Skip(size_t size) {
  position_ += std::min(size, window_.size() - position_);
}

void FileBytes::Rewind() {
  if (windowStart_ == 0) {
    position_ = 0;
    return;
  }
  window_.Clear();
  windowStart_ = 0;
  position_ = 0;
  atEnd_ = false;
  if (descriptor_ < 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) failed_ = true;
}

void FileBytes::ReadMore(size_t needed) {
  if (descriptor_ < 0) {
    failed_ = true;
    return;
  }
  // The reads are sized by what the file announces, though it may still grow: a large read once,
  // and no read beyond its end (and the byte that shows the end), so a small file takes little
  // room. The file is asked again only once the reads reach what it announced.
  const size_t held = windowStart_ + window_.size();
  if (held >= announced_) announced_ = AnnouncedSize(descriptor_);
  if (needed > kReadStep && announced_ > held) {
    window_.Reserve(std::min(needed, announced_ - windowStart_) + kReadStep);
  }
  while (needed > 0) {
    // At least a step at a time: a reader that peeks a few bytes at a time costs few reads.
    const size_t kept = window_.size();
    size_t step = std::max(std::min(needed, window_.capacity() - kept), kReadStep);
    // Up to the announced end and the byte that shows it; once past it the file has grown, and
    // its length is unknown.
    const size_t reached = windowStart_ + kept;
    if (announced_ > 0 && reached <= announced_) step = std::min(step, announced_ - reached + 1);
    const ssize_t n = ::read(descriptor_, window_.Room(step), step);
    const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
    window_.Extend(got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return;
    }
    if (n == 0) {
      atEnd_ = true;
      return;
    }
    needed -= std::min(got, needed);
  }
}

void FileBytes::FreeWindow() {
  window_.Free();
  windowStart_ = 1;  // not the file's start: the next Rewind reads it again
  position_ = 0;
  Rewind();
}

void FileBytes::Release() {
  Close();
  window_.Free();
}

}  // namespace pallvane
