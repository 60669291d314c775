#include "output/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace pallvane {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat info;
  // The name itself: a symlink, also one that points nowhere, takes the name as a file does.
  return ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

namespace {

constexpr char kTempPrefix[] = ".pallvane-";
constexpr size_t kTempRandomLength = 6;  // the XXXXXX of mkstemp
// Where file locks do not work, a temporary file untouched this long is taken as abandoned.
constexpr time_t kAbandonedAfterSeconds = 3600;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Puts the finished temporary file at `path` without replacing a file that is there.
bool PlaceNewFile(const std::string& temp, const std::string& path) {
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  // File systems without hard links: rename, after checking once more that the name is free.
  const bool noLinks = errno == EPERM || errno == ENOTSUP || errno == ENOSYS;
  return noLinks && !FileExists(path) && ::rename(temp.c_str(), path.c_str()) == 0;
}

bool ReplaceWith(const std::string& temp, const std::string& path) {
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The prefix and the six letters and digits mkostemp puts in place of XXXXXX: a file the program
// writes under its final name always has an extension, so it never looks like this.
bool IsTempName(std::string_view name) {
  constexpr size_t kPrefixLength = std::size(kTempPrefix) - 1;
  if (name.size() != kPrefixLength + kTempRandomLength || !name.starts_with(kTempPrefix)) {
    return false;
  }
  const std::string_view random = name.substr(kPrefixLength);
  return std::all_of(random.begin(), random.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// No live writer holds the file's lock (a killed writer's lock is gone with it); where locks do
// not work, the file is old.
bool IsAbandoned(int fd, const struct stat& info) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  return std::time(nullptr) - info.st_mtime >= kAbandonedAfterSeconds;
}

// Creates a temporary file of this program in `folder`, locked for as long as it stays open.
// mkostemp creates with O_EXCL, so neither an existing file nor a symlink is ever opened.
int CreateLockedTemp(const std::string& folder, std::string& temp) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    temp = folder + "/" + kTempPrefix + std::string(kTempRandomLength, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Without locks (an error here) the age rule of IsAbandoned protects the file.
    ::flock(fd, LOCK_EX);
    // A cleaner that locked the new file first has removed its name: take another one.
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_nlink > 0) return fd;
    ::close(fd);
  }
  return -1;
}

// Gives the finished temporary file its final name; the temporary name is gone when it succeeds.
using PlaceFile = bool (*)(const std::string& temp, const std::string& path);

// The locked temporary file of one file being written, beside its final name. The lock lives on
// as long as a copy of the descriptor is open: it is kept until the file has its final name, so
// that no cleaner takes it in between. What is not placed is removed when this ends, also when an
// exception (out of memory while filling) ends it. The caller sweeps the folder first
// (RemoveStaleTempFiles).
class PendingFile {
 public:
  explicit PendingFile(const std::string& path) : path_(path) {
    fd_ = CreateLockedTemp(FolderOf(path), temp_);
    made_ = fd_ >= 0;
    if (made_) lockFd_ = ::dup(fd_);
  }
  ~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (made_ && !placed_) ::unlink(temp_.c_str());
    if (lockFd_ >= 0) ::close(lockFd_);
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Fills the temporary file and flushes it to the disk; false where any of it failed.
  bool Fill(const FileFiller& fill) {
    if (fd_ < 0 || lockFd_ < 0) return false;
    // fsync through this descriptor also covers what `fill` wrote through another one.
    const bool written =
        ::fchmod(fd_, 0666 & ~CurrentUmask()) == 0 && fill(fd_, temp_) && ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return written && closed;
  }

  bool Place(PlaceFile place) {
    placed_ = place(temp_, path_);
    return placed_;
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  int lockFd_ = -1;
  bool made_ = false;  // the temporary file exists
  bool placed_ = false;
};

bool WriteThroughTemp(const std::string& path, const FileFiller& fill, PlaceFile place) {
  RemoveStaleTempFiles(FolderOf(path));
  PendingFile file(path);
  return file.Fill(fill) && file.Place(place);
}

}  // namespace

void RemoveStaleTempFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (!IsTempName(name)) continue;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info, atName;
    // Only regular files of this user, and the one still at that name.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        IsAbandoned(fd, info) && ::fstatat(dirFd, name, &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
        atName.st_ino == info.st_ino && atName.st_dev == info.st_dev) {
      ::unlinkat(dirFd, name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
  return WriteNewFileWith(path,
                          [bytes](int fd, const std::string&) { return WriteAll(fd, bytes); });
}

bool WriteNewFileWith(const std::string& path, const FileFiller& fill) {
  // A hard link never replaces an existing file, unlike rename.
  return WriteThroughTemp(path, fill, PlaceNewFile);
}

size_t WriteNewFilesWith(std::span<const NewFile> files) {
  // Every file complete in its temporary file first, so that a failure (or a kill) leaves none of
  // the set under its final name.
  // Each folder is swept once: the set's own temporary files are locked, so no sweep would take
  // them, but one read of a folder is enough.
  std::vector<std::string> swept;
  for (const NewFile& file : files) {
    std::string folder = FolderOf(file.path);
    if (std::find(swept.begin(), swept.end(), folder) != swept.end()) continue;
    RemoveStaleTempFiles(folder);
    swept.push_back(std::move(folder));
  }
  std::vector<std::unique_ptr<PendingFile>> pending;
  for (size_t k = 0; k < files.size(); ++k) {
    pending.push_back(std::make_unique<PendingFile>(files[k].path));
    if (!pending.back()->Fill(files[k].fill)) return k;
  }
  for (size_t k = 0; k < pending.size(); ++k) {
    if (pending[k]->Place(PlaceNewFile)) continue;
    // Files already placed are this call's own new links: taken back.
    for (size_t j = 0; j < k; ++j) ::unlink(pending[j]->path().c_str());
    return k;
  }
  return files.size();
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  return WriteThroughTemp(
      path, [bytes](int fd, const std::string&) { return WriteAll(fd, bytes); }, ReplaceWith);
}

}  // namespace pallvane
