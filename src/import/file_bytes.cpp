#include "import/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pallvane {

namespace {

// Whether the descriptor is a regular file, made blocking again for the reads.
bool IsReadableRegularFile(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int flags = ::fcntl(descriptor, F_GETFL);
  return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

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
      bytes_(std::move(other.bytes_)),
      atEnd_(other.atEnd_) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    bytes_ = std::move(other.bytes_);
    atEnd_ = other.atEnd_;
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

bool FileBytes::ReadMore(size_t size) {
  if (atEnd_) return true;
  if (descriptor_ < 0) return false;
  const size_t kept = bytes_.size();
  bytes_.resize(kept + size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(descriptor_, bytes_.data() + kept + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes_.resize(kept + got);
      Close();
      return false;
    }
    if (n == 0) {
      atEnd_ = true;
      Close();
      break;
    }
    got += static_cast<size_t>(n);
  }
  bytes_.resize(kept + got);
  return true;
}

bool FileBytes::ReadRest() {
  struct stat info {};
  const bool sized = descriptor_ >= 0 && ::fstat(descriptor_, &info) == 0 && info.st_size > 0;
  const size_t expected = sized ? static_cast<size_t>(info.st_size) : 0;
  // One read of the announced size, then steps until the end (a file may still grow); the room
  // reserved for the first step keeps the bytes from moving.
  constexpr size_t kStep = 64 * 1024;
  if (expected > bytes_.size()) {
    bytes_.reserve(expected + kStep);
    if (!ReadMore(expected - bytes_.size())) return false;
  }
  while (!atEnd_) {
    if (!ReadMore(kStep)) return false;
  }
  return true;
}

void FileBytes::Release() {
  Close();
  std::string().swap(bytes_);
}

}  // namespace pallvane
