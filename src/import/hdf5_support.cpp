#include "import/hdf5_support.h"

#include <algorithm>

namespace pallvane {

namespace {

std::recursive_mutex& LibraryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

H5Handle TransferListFor(size_t values, size_t elementBytes) {
  constexpr size_t kLibraryDefault = 1 << 20;  // larger data are converted in pieces of this size
  // An element may take more bytes in the file than in memory (a variable-length string takes
  // 16 there), and a buffer too small for one element fails the call.
  constexpr size_t kSmallest = 256;
  const size_t element = std::max<size_t>(elementBytes, 1);
  const size_t data = values > kLibraryDefault / element ? kLibraryDefault : values * element;
  H5Handle list(H5Pcreate(H5P_DATASET_XFER), H5Pclose);
  if (list.ok() &&
      H5Pset_buffer(list.get(), std::max({data, element, kSmallest}), nullptr, nullptr) < 0) {
    list.Close();
  }
  return list;
}

Hdf5Session::Hdf5Session() : lock_(LibraryMutex()) {
  H5Eget_auto2(H5E_DEFAULT, &function_, &data_);
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

Hdf5Session::~Hdf5Session() {
  H5Eset_auto2(H5E_DEFAULT, function_, data_);
}

}  // namespace pallvane
