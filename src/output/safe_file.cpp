#include "output/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pallvane {

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Puts the finished temporary file at `path` without replacing a file that is there.
bool PlaceFile(const std::string& temp, const std::string& path) {
  if (::link(temp.c_str(), path.c_str()) == 0) return true;
  // File systems without hard links: rename, after checking once more that the name is free.
  const bool noLinks = errno == EPERM || errno == ENOTSUP || errno == ENOSYS;
  return noLinks && !FileExists(path) && ::rename(temp.c_str(), path.c_str()) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  return WriteNewFileWith(path,
                          [bytes](int fd, const std::string&) { return WriteAll(fd, bytes); });
}

bool WriteNewFileWith(const std::string& path, const FileFiller& fill) {
  std::string temp = FolderOf(path) + "/.pallvane-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // fsync through this descriptor also covers what `fill` wrote through another one.
  const bool written =
      ::fchmod(fd, 0666 & ~CurrentUmask()) == 0 && fill(fd, temp) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // A hard link never replaces an existing file, unlike rename.
  const bool placed = written && closed && PlaceFile(temp, path);
  ::unlink(temp.c_str());
  return placed;
}

}  // namespace pallvane
