#include "import/hdf5_image.h"

#include <algorithm>
#include <vector>

namespace pallvane {

namespace {

// Object header message types.
constexpr uint64_t kDatatypeMessage = 3;
constexpr uint64_t kExternalFilesMessage = 7;
constexpr uint64_t kLayoutMessage = 8;
constexpr uint64_t kContinuationMessage = 16;
constexpr uint64_t kSymbolTableMessage = 17;

// The unsigned little-endian number of the first `width` bytes, at most 8, of `bytes`.
uint64_t LittleEndian(std::string_view bytes, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The size of a value of a datatype message's type, or nothing where the message is too short.
std::optional<uint64_t> TypeSize(std::string_view message) {
  constexpr size_t kSizeField = 4, kSizeBytes = 4;
  if (message.size() < kSizeField + kSizeBytes) return std::nullopt;
  return LittleEndian(message.substr(kSizeField), kSizeBytes);
}

// Whether a datatype message describes a number or a string of no more bytes than the reader
// takes of one. The library copies the member names of compound and enum types without bounds,
// and a fuzzed type made it read beyond the object header; a SNIRF file has no such types. A
// fuzzed number type of 4 GB made the chunks of its dataset claim more than 4 GiB (see ChunkFits).
// A variable-length type counts by its base type.
bool NumberOrStringType(std::string_view message) {
  enum : unsigned { kInteger = 0, kFloat = 1, kString = 3, kVariableLength = 9 };
  constexpr size_t kBaseType = 8;  // a variable-length type's base follows its 8-byte header
  const std::optional<uint64_t> size = TypeSize(message);
  if (!size) return false;
  const unsigned kind = static_cast<unsigned char>(message[0]) & 0x0fu;
  if (kind == kVariableLength) {
    return message.size() > kBaseType && NumberOrStringType(message.substr(kBaseType)) &&
           (static_cast<unsigned char>(message[kBaseType]) & 0x0fu) != kVariableLength;
  }
  return ((kind == kInteger || kind == kFloat) && *size <= kMaxNumberBytes) ||
         (kind == kString && *size <= kMaxStringBytes);
}

}  // namespace

std::optional<Hdf5Image::Superblock> Hdf5Image::SuperblockOf(std::string_view bytes) {
  constexpr uint64_t kVersion = 8;
  Superblock superblock;
  const auto version = NumberAt(bytes, kVersion, 1);
  if (!version || *version > 3) return std::nullopt;
  superblock.version = *version;
  // The sizes of addresses and lengths, then the addresses: base, (free space or superblock
  // extension), end of file, and for versions 0 and 1 the driver block and the root group's
  // entry (the name's offset, then the header's address); for versions 2 and 3 the root group's
  // header. Version 1 extends the fixed fields of version 0 by 4 bytes.
  const bool early = *version <= 1;
  const auto addressSize = NumberAt(bytes, early ? 13 : 9, 1);
  const auto lengthSize = NumberAt(bytes, early ? 14 : 10, 1);
  constexpr uint64_t kMaxSize = 8;
  if (!addressSize || !lengthSize || *addressSize == 0 || *addressSize > kMaxSize ||
      *lengthSize == 0 || *lengthSize > kMaxSize) {
    return std::nullopt;
  }
  superblock.addressSize = static_cast<size_t>(*addressSize);
  superblock.lengthSize = static_cast<size_t>(*lengthSize);
  const uint64_t fields = early ? (*version == 0 ? 24 : 28) : 12;
  const auto address = [&](int n) {
    return NumberAt(bytes, fields + n * *addressSize, *addressSize);
  };
  const auto base = address(0);
  const auto end = address(2);
  const auto root = address(early ? 5 : 3);
  if (!base || !end || !root) return std::nullopt;  // cut short
  const uint64_t undefined =
      *addressSize == kMaxSize ? UINT64_MAX : (uint64_t{1} << 8 * *addressSize) - 1;
  const auto defined = [undefined](std::optional<uint64_t> at) {
    return at == undefined ? std::nullopt : at;
  };
  // The library counts addresses from the superblock it found, at the start of the image, whatever
  // base it states, and ends the file as much earlier as that base lies later.
  if (*end < *base) return std::nullopt;
  superblock.end = *end - *base;
  superblock.root = defined(root);
  if (early) superblock.driver = defined(address(3));
  return superblock;
}

std::optional<Hdf5Image> Hdf5Image::Read(std::string_view bytes) {
  const std::optional<Superblock> superblock = SuperblockOf(bytes);
  if (!superblock) return std::nullopt;
  // The library reads nothing past the end the superblock states.
  return Hdf5Image(bytes.substr(0, std::min<uint64_t>(bytes.size(), superblock->end)), *superblock);
}

bool Hdf5Image::OpensSafely() const {
  const Superblock& s = superblock_;
  if (s.root && !HeaderFits(*s.root)) return false;
  if (!s.driver) return true;
  // The driver block: version, 3 reserved bytes, the information's size (4 bytes), the
  // driver's name (8 bytes), the information.
  constexpr uint64_t kBlockHeader = 16, kInformationSize = 4;
  const uint64_t at = *s.driver;
  if (at > bytes_.size() || bytes_.size() - at < kBlockHeader) return false;
  const auto size = NumberAt(at + 4, kInformationSize);
  return size && *size <= bytes_.size() - at - kBlockHeader;
}

// `n` bytes from `at`, fewer where the image ends.
std::string_view Hdf5Image::Bytes(uint64_t at, uint64_t n) const {
  return bytes_.substr(std::min<uint64_t>(at, bytes_.size()), n);
}

// An unsigned little-endian number of `width` bytes at `at`, or nothing past the image.
std::optional<uint64_t> Hdf5Image::NumberAt(std::string_view bytes, uint64_t at, size_t width) {
  if (width > 8 || at > bytes.size() || bytes.size() - at < width) return std::nullopt;
  return LittleEndian(bytes.substr(at), width);
}

bool Hdf5Image::SignatureAt(uint64_t at, std::string_view signature) const {
  return Bytes(at, signature.size()) == signature;
}

uint64_t Hdf5Image::OffsetOf(std::string_view part) const {
  return static_cast<uint64_t>(part.data() - bytes_.data());
}

// The data of object `index` of the global heap collection at `address`: the collection inside
// the image and every object up to that one inside the collection; nothing otherwise.
std::optional<std::string_view> Hdf5Image::HeapObject(uint64_t address, uint64_t index) const {
  if (!SignatureAt(address, "GCOL")) return std::nullopt;
  const auto collectionSize = NumberAt(address + 8, superblock_.lengthSize);
  if (!collectionSize || *collectionSize > bytes_.size() - address) return std::nullopt;
  const uint64_t end = address + *collectionSize;
  const uint64_t header = 8 + superblock_.lengthSize;  // index, reference count, reserved, size
  for (uint64_t at = address + header; at + header <= end;) {
    const auto objectIndex = NumberAt(at, 2);
    const auto objectSize = NumberAt(at + 8, superblock_.lengthSize);
    if (!objectIndex || *objectIndex == 0) return std::nullopt;  // free space closes it
    if (!objectSize || *objectSize > end - at - header) return std::nullopt;
    if (*objectIndex == index) return bytes_.substr(at + header, *objectSize);
    at += header + (*objectSize + 7) / 8 * 8;
  }
  return std::nullopt;
}

// The data segment of the local heap at `at` (the link names of an old-style group), when the heap
// lies in the image with it. A heap is told by its signature followed by version 0 and three
// zeros.
std::optional<Hdf5Image::Range> Hdf5Image::HeapData(uint64_t at) const {
  constexpr std::string_view kHeapStart("HEAP\0\0\0\0", 8);
  if (!SignatureAt(at, kHeapStart)) return std::nullopt;
  const auto size = NumberAt(at + 8, superblock_.lengthSize);
  const auto data = NumberAt(at + 8 + 2 * superblock_.lengthSize, superblock_.addressSize);
  if (!size || !data || *size > bytes_.size() || *data > bytes_.size() - *size) {
    return std::nullopt;
  }
  return Range{*data, *data + *size};
}

// Whether the library can walk the list of free blocks of the local heap at `at`, which it does
// when it loads the heap: it checks each block's offset, but reads the block's two fields even
// where they reach past the heap's data, and follows the list without looking for a cycle,
// allocating a node at every step until memory runs out. A list may end as the library ends it,
// with an error at a zero offset or one beyond the data; a list longer than the data have room
// for runs in a circle.
bool Hdf5Image::HeapFreeListEnds(uint64_t at) const {
  constexpr uint64_t kNoFreeBlock = 1;                      // the offset that ends the list
  const uint64_t blockHeader = 2 * superblock_.lengthSize;  // offset of the next block, own size
  const std::optional<Range> data = HeapData(at);
  if (!data) return false;
  const uint64_t size = data->end - data->begin;
  auto next = NumberAt(at + 8 + superblock_.lengthSize, superblock_.lengthSize);
  for (uint64_t blocks = 0; next && *next != kNoFreeBlock && *next != 0 && *next < size; ++blocks) {
    if (size - *next < blockHeader || blocks == size / blockHeader) return false;
    next = NumberAt(data->begin + *next, superblock_.lengthSize);
  }
  return next.has_value();
}

bool Hdf5Image::LocalHeapsFit() const {
  for (size_t at = bytes_.find("HEAP"); at != std::string_view::npos;
       at = bytes_.find("HEAP", at + 1)) {
    if (bytes_.substr(at + 4, 4) == std::string_view("\0\0\0\0", 4) && !HeapData(at)) {
      return false;
    }
  }
  return true;
}

// Whether the heap at `at` shares no byte of its header and data with another group's heap, and
// keeps it for the next ones. The library caches a heap's data by its address: two groups whose
// heaps named the same data made it unpin a null cache entry.
bool Hdf5Image::HeapStandsAlone(uint64_t at) {
  const std::optional<Range> data = HeapData(at);
  if (!data) return false;
  const Range header{at, at + 8 + 2 * superblock_.lengthSize + superblock_.addressSize};
  const auto overlap = [](const Range& a, const Range& b) {
    return a.begin < b.end && b.begin < a.end;
  };
  for (const auto& [other, ranges] : groupHeaps_) {
    if (other == at) return true;
    for (const Range& mine : {header, *data}) {
      if (overlap(mine, ranges[0]) || overlap(mine, ranges[1])) return false;
    }
  }
  groupHeaps_.push_back({at, {header, *data}});
  return true;
}

// Whether the B-tree of an old-style group, rooted at `root`, lies in the image: every node a
// group node of the level its parent expects, every leaf entry a symbol node. The library follows
// these addresses unchecked, an undefined one included.
bool Hdf5Image::GroupTreeFits(uint64_t root) const {
  constexpr int kMaxNodes = 4096;
  constexpr uint64_t kGroupNodes = 0;
  const auto rootLevel = NumberAt(root + 5, 1);
  if (!rootLevel) return false;
  std::vector<std::pair<uint64_t, uint64_t>> pending{{root, *rootLevel}};  // address, level
  for (int visited = 0; !pending.empty(); ++visited) {
    const auto [at, level] = pending.back();
    pending.pop_back();
    if (visited == kMaxNodes || !SignatureAt(at, "TREE") || NumberAt(at + 4, 1) != kGroupNodes ||
        NumberAt(at + 5, 1) != level) {
      return false;
    }
    const auto entries = NumberAt(at + 6, 2);
    if (!entries) return false;
    // Keys (heap offsets) and children alternate after the two sibling addresses.
    const uint64_t firstChild = at + 8 + 2 * superblock_.addressSize + superblock_.lengthSize;
    for (uint64_t i = 0; i < *entries; ++i) {
      const auto child =
          NumberAt(firstChild + i * (superblock_.lengthSize + superblock_.addressSize),
                   superblock_.addressSize);
      if (!child) return false;
      if (level > 0) {
        pending.emplace_back(*child, level - 1);
      } else if (!SignatureAt(*child, "SNOD")) {
        return false;
      }
    }
  }
  return true;
}

// Calls `visit(type, data)` for the messages of the object header at `header` until it returns
// false. Version 1 and 2 headers and their continuation chunks are followed, each bounded by the
// image. False where the header does not fit the image.
template <class Visit>
bool Hdf5Image::VisitMessages(uint64_t header, Visit visit) const {
  constexpr int kMaxChunks = 64;
  struct Chunk {
    uint64_t begin, end;
  };
  std::vector<Chunk> chunks;
  const bool version2 = SignatureAt(header, "OHDR");
  size_t creationOrder = 0;  // bytes of the creation order field of each message (version 2)
  if (version2) {
    const auto flags = NumberAt(header + 5, 1);
    if (!flags) return false;
    uint64_t at = header + 6 + (*flags & 0x20 ? 16 : 0) + (*flags & 0x10 ? 4 : 0);
    const size_t width = size_t{1} << (*flags & 3);
    const auto size = NumberAt(at, width);
    if (!size) return false;
    chunks.push_back({at + width, at + width + *size});
    creationOrder = *flags & 0x04 ? 2 : 0;
  } else {
    const auto version = NumberAt(header, 1);
    const auto size = NumberAt(header + 8, 4);
    if (version != 1u || !size) return false;
    chunks.push_back({header + 16, header + 16 + *size});
  }
  const uint64_t prefix = version2 ? 4 + creationOrder : 8;
  for (size_t c = 0; c < chunks.size() && c < kMaxChunks; ++c) {
    const auto [begin, end] = chunks[c];
    if (end > bytes_.size() || begin > end) return false;
    for (uint64_t at = begin; at + prefix <= end;) {
      const auto messageType = NumberAt(at, version2 ? 1 : 2);
      const auto size = NumberAt(at + (version2 ? 1 : 2), 2);
      if (!messageType || !size || *size > end - at - prefix) return false;
      const uint64_t data = at + prefix;
      const uint64_t flags = NumberAt(at + (version2 ? 3 : 4), 1).value_or(0);
      if (!visit(*messageType, flags, bytes_.substr(data, *size))) return true;
      if (*messageType == kContinuationMessage) {
        const auto offset = NumberAt(data, superblock_.addressSize);
        const auto length = NumberAt(data + superblock_.addressSize, superblock_.lengthSize);
        // Version 2 continuation chunks open with "OCHK" and close with a checksum.
        const uint64_t frame = version2 ? 8 : 0;
        // A chunk without room for one message is broken: the library failed to load such a
        // chunk and kept the memory it had taken for it, so that it could not close.
        if (!offset || !length || *length > bytes_.size() || *length < frame + prefix) {
          return false;
        }
        chunks.push_back({*offset + frame / 2, *offset + *length - frame / 2});
      }
      at = data + *size;
    }
  }
  return true;
}

// Whether a symbol table message names a B-tree and a local heap that lie in the image, the heap
// apart from every other group's and with a list of free blocks that ends.
bool Hdf5Image::TableFits(std::string_view table) {
  const auto tree = NumberAt(OffsetOf(table), superblock_.addressSize);
  const auto heap = NumberAt(OffsetOf(table) + superblock_.addressSize, superblock_.addressSize);
  return tree && heap && HeapStandsAlone(*heap) && HeapFreeListEnds(*heap) && GroupTreeFits(*tree);
}

// The data of the first message of `type` in the object header at `header`.
std::optional<std::string_view> Hdf5Image::MessageData(uint64_t header, uint64_t type) const {
  std::optional<std::string_view> found;
  VisitMessages(header, [&](uint64_t messageType, uint64_t, std::string_view data) {
    if (messageType == type) found = data;
    return !found;
  });
  return found;
}

bool Hdf5Image::LinksFit(std::optional<uint64_t> header) {
  const auto table = header ? MessageData(*header, kSymbolTableMessage) : std::nullopt;
  const bool fits = header && (!table || TableFits(*table));
  broken_ = broken_ || !fits;
  return fits;
}

bool Hdf5Image::HeaderFits(uint64_t header) const {
  return VisitMessages(header, [](uint64_t, uint64_t, std::string_view) { return true; });
}

// Whether a message is stored in the file's table of shared messages, which only a superblock of
// version 2 or later can name. The library looks such a message up in the table without asking
// whether the file has one, and read through a null buffer where it had none.
bool Hdf5Image::InSharedTableWithoutOne(uint64_t flags, std::string_view data) const {
  constexpr uint64_t kShared = 0x02;
  constexpr unsigned kInTable = 1;  // the storage of a shared message of version 2 or 3
  if (!(flags & kShared) || data.size() < 2) return false;
  return static_cast<unsigned char>(data[0]) >= 2 &&
         static_cast<unsigned char>(data[1]) == kInTable && superblock_.version < 2;
}

// Whether a layout message's chunk, if it describes one, is smaller than 4 GiB, as the library
// writes them: it keeps a chunk's size in 32 bits, and opening a fuzzed dataset whose chunk claimed
// 4 GiB failed part-way and kept what it had taken, so that it could not close. The chunk's
// dimensions end with the size of a value, which the library takes from the dataset's type
// (`valueBytes`) where it has one. A message this does not read is left to the library.
bool Hdf5Image::ChunkFits(std::string_view layout, std::optional<uint64_t> valueBytes) const {
  const auto byte = [&layout](size_t at) { return static_cast<unsigned char>(layout[at]); };
  if (layout.size() < 3) return true;
  enum : unsigned { kChunked = 2 };
  size_t dimensions = 0, width = 4, at = 0;
  if (byte(0) == 1 || byte(0) == 2) {  // version, dimensions, class, 5 reserved, address, sizes
    if (byte(2) != kChunked) return true;
    dimensions = byte(1);
    at = 8 + superblock_.addressSize;
  } else if (byte(0) == 3) {  // version, class, dimensions, address, sizes
    if (byte(1) != kChunked) return true;
    dimensions = byte(2);
    at = 3 + superblock_.addressSize;
  } else if (byte(0) == 4 && layout.size() >= 5) {  // version, class, flags, dimensions, width
    if (byte(1) != kChunked) return true;
    dimensions = byte(3);
    width = byte(4);
    at = 5;
  } else {
    return true;
  }
  if (width < 1 || width > 8 || layout.size() < at + dimensions * width) return true;
  constexpr uint64_t kMaxChunkBytes = UINT32_MAX;
  uint64_t bytes = 1;
  for (size_t d = 0; d < dimensions; ++d, at += width) {
    uint64_t size = NumberAt(layout, at, width).value_or(0);
    if (d + 1 == dimensions && valueBytes) size = *valueBytes;
    if (size < 1 || size > kMaxChunkBytes / bytes) return false;
    bytes *= size;
  }
  return true;
}

bool Hdf5Image::DatasetOpensSafely(uint64_t header) const {
  std::optional<std::string_view> type;  // the first datatype message, which the library takes
  std::vector<std::string_view> layouts;
  bool safe = true;
  const bool fits =
      VisitMessages(header, [&](uint64_t kind, uint64_t flags, std::string_view data) {
        if (kind == kExternalFilesMessage || InSharedTableWithoutOne(flags, data)) safe = false;
        if (kind == kDatatypeMessage && !type) type = data;
        if (kind == kLayoutMessage) layouts.push_back(data);
        return safe;
      });
  if (!fits || !safe || (type && !NumberOrStringType(*type))) return false;
  const std::optional<uint64_t> valueBytes = type ? TypeSize(*type) : std::nullopt;
  return std::all_of(layouts.begin(), layouts.end(),
                     [&](std::string_view layout) { return ChunkFits(layout, valueBytes); });
}

// The layout message of a compact dataset: version 3 or 4, class compact, then its raw data.
std::optional<std::string_view> Hdf5Image::CompactData(uint64_t header) const {
  const auto layout = MessageData(header, kLayoutMessage);
  if (!layout || layout->size() < 4) return std::nullopt;
  const uint64_t data = OffsetOf(*layout);
  const auto layoutVersion = NumberAt(data, 1);
  const auto layoutClass = NumberAt(data + 1, 1);
  const auto rawSize = NumberAt(data + 2, 2);
  if ((layoutVersion != 3u && layoutVersion != 4u) || layoutClass != 0u || !rawSize ||
      *rawSize > layout->size() - 4) {
    return std::nullopt;
  }
  return bytes_.substr(data + 4, *rawSize);
}

// `reference` is a part of the image.
std::optional<std::string> Hdf5Image::VariableString(std::string_view reference) const {
  if (reference.size() < ReferenceSize()) return std::nullopt;
  const uint64_t at = OffsetOf(reference);
  const auto length = NumberAt(at, 4);
  const auto address = NumberAt(at + 4, superblock_.addressSize);
  const auto index = NumberAt(at + 4 + superblock_.addressSize, 4);
  if (!length || !address || !index) return std::nullopt;
  if (*length == 0) return std::string();
  const auto object = HeapObject(*address, *index);
  if (!object || object->size() < *length) return std::nullopt;
  const std::string_view text = object->substr(0, *length);
  return std::string(text.substr(0, text.find('\0')));
}

std::optional<std::string> Hdf5Image::ContiguousString(uint64_t offset) const {
  return VariableString(Bytes(offset, ReferenceSize()));
}

std::optional<std::string> Hdf5Image::CompactString(uint64_t header) const {
  const auto data = CompactData(header);
  return data ? VariableString(*data) : std::nullopt;
}

}  // namespace pallvane
