#include "import/hdf5_support.h"

#include <algorithm>
#include <array>
#include <bit>

namespace pallvane {

namespace {

std::recursive_mutex& LibraryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Every file the library opens or creates allocates and zero-fills its metadata cache, a 512 KiB
// structure. Beyond the library's default limit of 64 KiB for one list of structures it goes back
// to the system after each file and returns as fresh pages, a page fault per 4 KiB: the per-list
// limit is raised to hold it. The other lists keep the library's defaults.
bool KeepMetadataCacheBetweenFiles() {
  constexpr int kStructuresAll = 4 << 20, kStructuresPerList = 1 << 20;
  constexpr int kArraysAll = 4 << 20, kArraysPerList = 256 << 10;
  constexpr int kBlocksAll = 16 << 20, kBlocksPerList = 1 << 20;
  return H5set_free_list_limits(kStructuresAll, kStructuresPerList, kArraysAll, kArraysPerList,
                                kBlocksAll, kBlocksPerList) >= 0;
}

// One list per power of two, made on first use: a file has hundreds of small datasets, and making
// a list costs the library more than reading a scalar.
std::array<hid_t, 64>& TransferLists() {
  static std::array<hid_t, 64> lists = [] {
    std::array<hid_t, 64> none;
    none.fill(H5I_INVALID_HID);
    return none;
  }();
  return lists;
}

}  // namespace

hid_t TransferListFor(size_t values, size_t elementBytes) {
  constexpr size_t kLibraryDefault = 1 << 20;  // larger data are converted in pieces of this size
  // An element may take more bytes in the file than in memory (a variable-length string takes
  // 16 there), and a buffer too small for one element fails the call.
  constexpr size_t kSmallest = 256;
  const size_t element = std::max<size_t>(elementBytes, 1);
  const size_t data = values > kLibraryDefault / element ? kLibraryDefault : values * element;
  const size_t buffer = std::bit_ceil(std::max({data, element, kSmallest}));
  hid_t& list = TransferLists()[static_cast<size_t>(std::countr_zero(buffer))];
  if (list < 0) {
    list = H5Pcreate(H5P_DATASET_XFER);
    if (list >= 0 && H5Pset_buffer(list, buffer, nullptr, nullptr) < 0) {
      H5Pclose(list);
      list = H5I_INVALID_HID;
    }
  }
  return list;
}

void CloseHdf5Library() {
  const std::lock_guard lock(LibraryMutex());
  for (hid_t& list : TransferLists()) {
    if (list >= 0) H5Pclose(list);
    list = H5I_INVALID_HID;
  }
  H5close();
}

Hdf5Session::Hdf5Session() : lock_(LibraryMutex()) {
  static const bool listsSet = KeepMetadataCacheBetweenFiles();
  static_cast<void>(listsSet);
  H5Eget_auto2(H5E_DEFAULT, &function_, &data_);
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

Hdf5Session::~Hdf5Session() {
  H5Eset_auto2(H5E_DEFAULT, function_, data_);
}

}  // namespace pallvane
