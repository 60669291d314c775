// The bytes of an HDF5 file image, read directly. HDF5 1.10 follows many of a file's addresses and
// sizes without checking them against the file; a reader asks this class first, and the library
// only goes where the answer allows. Variable-length strings are read from here, never through
// the library, which has allocated beyond the image or spent minutes inside its heap code on a
// broken global heap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pallvane {

// The largest values the reader takes: a number (a long double takes 16 bytes) and a fixed-length
// string. A dataset of a larger type is never opened.
constexpr uint64_t kMaxNumberBytes = 16;
constexpr uint64_t kMaxStringBytes = 1 << 16;

class Hdf5Image {
 public:
  // The image of `bytes` (which must outlive it) as its superblock, at the start, describes it;
  // nothing where that superblock is not one the library opens: cut short, of a version it does
  // not know, or with addresses or lengths of no size or of more than 8 bytes.
  static std::optional<Hdf5Image> Read(std::string_view bytes);

  // Whether what the library loads from the superblock while it opens the file lies inside the
  // image: the root group's object header, and the driver information block that a version 0 or
  // 1 superblock may name, with the size it claims. The library allocates that size, up to
  // 4 GiB, before reading the block, and a root header it fails to load keeps memory it never
  // frees.
  bool OpensSafely() const;

  // Whether every local heap the image holds lies inside it with its data. HDF5 1.10 allocates
  // the size a local heap claims and, when that fails, reads through a null buffer.
  bool LocalHeapsFit() const;

  // Whether the links of the group whose object header is at `header` can be looked up safely:
  // an old-style group's symbol table must name a B-tree and a local heap that lie in the image,
  // and the heap must share no byte with another group's. A group with new-style links passes;
  // one whose header is unknown fails. A group that fails marks the image broken.
  bool LinksFit(std::optional<uint64_t> header);
  // Whether a group has failed `LinksFit`: no part of such an image is taken for the file.
  bool broken() const { return broken_; }

  // Whether the object header at `header`, with its continuation chunks, lies in the image.
  bool HeaderFits(uint64_t header) const;
  // Whether the dataset whose object header is at `header` may be opened: the header fits, its
  // type is a number or a string of a size the reader takes, its chunks (if any) are smaller than
  // 4 GiB, and it names no external files (the library decodes their names without bounds).
  bool DatasetOpensSafely(uint64_t header) const;

  // A scalar variable-length string: the text its reference (length, global heap collection,
  // object index) names, up to its first NUL as the library hands it out; nothing where any part
  // lies outside the image. The reference is stored at `offset`, or for a compact dataset in its
  // object header at `header`.
  std::optional<std::string> ContiguousString(uint64_t offset) const;
  std::optional<std::string> CompactString(uint64_t header) const;

 private:
  // What the superblock states: the sizes of the file's addresses and lengths, where the file ends
  // and where the objects the library loads while opening the file lie.
  struct Superblock {
    uint64_t version = 0;
    size_t addressSize = 8;
    size_t lengthSize = 8;
    uint64_t end = 0;
    std::optional<uint64_t> root;    // the root group's object header; nothing where undefined
    std::optional<uint64_t> driver;  // the driver information block (versions 0 and 1)
  };
  struct Range {  // [begin, end) of the image
    uint64_t begin = 0;
    uint64_t end = 0;
  };

  Hdf5Image(std::string_view bytes, const Superblock& superblock)
      : bytes_(bytes), superblock_(superblock) {}
  static std::optional<Superblock> SuperblockOf(std::string_view bytes);

  // A variable-length string's reference: length, collection address, object index.
  uint64_t ReferenceSize() const { return 4 + superblock_.addressSize + 4; }
  std::string_view Bytes(uint64_t at, uint64_t n) const;
  static std::optional<uint64_t> NumberAt(std::string_view bytes, uint64_t at, size_t width);
  std::optional<uint64_t> NumberAt(uint64_t at, size_t width) const {
    return NumberAt(bytes_, at, width);
  }
  bool SignatureAt(uint64_t at, std::string_view signature) const;
  uint64_t OffsetOf(std::string_view part) const;
  std::optional<std::string_view> HeapObject(uint64_t address, uint64_t index) const;
  std::optional<Range> HeapData(uint64_t at) const;
  bool HeapFreeListEnds(uint64_t at) const;
  bool HeapStandsAlone(uint64_t at);
  bool GroupTreeFits(uint64_t root) const;
  bool TableFits(std::string_view table);
  // Calls visit(type, flags, data) for each message of the header at `header`.
  template <class Visit>
  bool VisitMessages(uint64_t header, Visit visit) const;
  bool InSharedTableWithoutOne(uint64_t flags, std::string_view data) const;
  bool ChunkFits(std::string_view layout, std::optional<uint64_t> valueBytes) const;
  std::optional<std::string_view> MessageData(uint64_t header, uint64_t type) const;
  std::optional<std::string_view> CompactData(uint64_t header) const;
  std::optional<std::string> VariableString(std::string_view reference) const;

  std::string_view bytes_;
  Superblock superblock_;
  // The local heaps of the groups whose links have been checked, with the bytes their headers and
  // data take.
  std::vector<std::pair<uint64_t, std::array<Range, 2>>> groupHeaps_;
  bool broken_ = false;
};

}  // namespace pallvane
