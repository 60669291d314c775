// Shared helpers for the HDF5 C library: identifiers closed once, errors kept quiet, and one lock
// for every caller, since the library may be built without thread safety and files are read on
// worker threads.
#pragma once

#include <hdf5.h>

#include <cstddef>
#include <mutex>

namespace pallvane {

// Closes an HDF5 identifier once.
class H5Handle {
 public:
  H5Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~H5Handle() { Close(); }
  H5Handle(H5Handle&& other) noexcept : id_(other.id_), close_(other.close_) {
    other.id_ = H5I_INVALID_HID;
  }
  H5Handle(const H5Handle&) = delete;
  H5Handle& operator=(const H5Handle&) = delete;

  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }
  // False when closing failed (for a file: its final flush).
  bool Close() {
    const bool closed = id_ >= 0 && close_(id_) >= 0;
    id_ = H5I_INVALID_HID;
    return closed;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// A data transfer list for a read or write that converts `values` elements of at most
// `elementBytes` each, or a negative identifier. The library's own default allocates and
// zero-fills a 1 MiB conversion buffer for every such call, which costs far more than the strings
// and scalars of a SNIRF file. The list is shared and stays open: callers hold an `Hdf5Session`
// and never close it.
hid_t TransferListFor(size_t values, size_t elementBytes);

// Closes the library with the transfer lists it holds for callers; the next call starts it again.
// For checks that a caller left nothing inside it: where something is, the library prints
// "HDF5: infinite loop closing library".
void CloseHdf5Library();

// Holds the library for one caller at a time and silences its error stack meanwhile: callers
// report failures themselves.
class Hdf5Session {
 public:
  Hdf5Session();
  ~Hdf5Session();
  Hdf5Session(const Hdf5Session&) = delete;
  Hdf5Session& operator=(const Hdf5Session&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> lock_;
  H5E_auto2_t function_ = nullptr;
  void* data_ = nullptr;
};

}  // namespace pallvane
