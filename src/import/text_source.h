// Text decoding of input files: the file kinds, the two decoders and the field scanner.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/byte_input.h"

namespace pallvane {

enum class FileEncoding { UnicodeText, CodePageText };
enum class FileKind {
  Unknown = 0,
  Measurement = 1,
  AveragedResult = 2,
  ComparisonResult = 3,
  Snirf = 4,  // HDF5, told by its signature rather than by a first line
};

// Picks the decoder from the first three bytes of a file.
FileEncoding SniffEncoding(std::string_view bytes);

// Converts a code page 932 chunk (up to its first NUL byte) to UTF-16. Returns the number of
// units, or 0 (and nothing) when the text would need more than 255 units with the terminator.
// Invalid byte sequences give U+FFFD for their first byte; the single bytes 0x80, 0xA0 and
// 0xFD..0xFF give U+0080 and U+F8F0..U+F8F3, as in the code page's own table.
size_t DecodeCodePageChunk(std::string_view bytes, std::u16string& out);

// Decodes a file's bytes to UTF-16 text, block by block, with the decoder of its encoding.
class TextReader {
 public:
  // Reads `input` from where it stands; `input` outlives the reader.
  TextReader(ByteInput& input, FileEncoding encoding);
  TextReader(std::string_view bytes, FileEncoding encoding);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next block of decoded text; empty at the end of the file.
  std::u16string_view NextBlock();
  // Whether a CR directly before a LF is no text (the Unicode decoders): the field scanner drops
  // it. The code page decoder keeps it.
  bool dropsCrBeforeLf() const { return encoding_ == FileEncoding::UnicodeText; }

 private:
  std::u16string_view DecodeUnicodeBlock();
  void DecodeCodePageBlock();

  void Start();

  std::unique_ptr<SpanInput> ownInput_;  // when made from bytes in memory
  ByteInput& input_;
  bool atEnd_ = false;
  FileEncoding encoding_ = FileEncoding::UnicodeText;
  bool utf8_ = false;
  std::unique_ptr<char16_t[]> units_;  // a block of decoded Unicode text
  std::u16string text_;                // a block of decoded code page text
};

}  // namespace pallvane
