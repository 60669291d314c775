// An input after which the HDF5 library cannot close (it lost an object while failing part-way)
// shows only as "HDF5: infinite loop closing library" when the run ends, with no way back to the
// input. With PALLVANE_FUZZ_CLOSE_HDF5 set in the environment, the targets that use the library
// close it after every input and trap where it cannot close, so that the input is kept like any
// other crash. Closing it costs the SNIRF target three quarters of its speed: off by default.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "import/hdf5_support.h"

namespace pallvane::fuzz {

// Closes the library and reads what it printed meanwhile.
inline bool Hdf5ClosesCleanly() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int capture = memfd_create("hdf5-close", MFD_CLOEXEC);
  if (saved < 0 || capture < 0 || dup2(capture, STDERR_FILENO) < 0) __builtin_trap();
  CloseHdf5Library();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  char printed[512] = {};
  const ssize_t got = pread(capture, printed, sizeof printed - 1, 0);
  close(capture);
  if (got <= 0) return true;
  std::fputs(printed, stderr);
  return std::strstr(printed, "infinite loop closing library") == nullptr;
}

inline void CheckHdf5ClosesWhenAsked() {
  static const bool asked = std::getenv("PALLVANE_FUZZ_CLOSE_HDF5") != nullptr;
  if (asked && !Hdf5ClosesCleanly()) __builtin_trap();
}

}  // namespace pallvane::fuzz
