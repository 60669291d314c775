#include "import/text_source.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text/utf.h"

namespace pallvane {

namespace {

constexpr size_t kUnicodeBlockBytes = 64 * 1024;
constexpr size_t kCodePageChunkBytes = 128;
constexpr size_t kCodePageBlockBytes = 64 * 1024;  // many chunks are decoded per block
constexpr size_t kMaxChunkUnits = 255;             // including the terminator

bool IsCodePageLeadByte(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
}

void PushCodePoint(char16_t*& out, char32_t cp) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// ASCII bytes widened to UTF-16 as long as they come, 16 at a time: the usual content of a data
// row. Returns the number of bytes (and units) done.
size_t WidenAscii(const unsigned char* p, size_t n, char16_t* out) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(bytes) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < n && p[i] < 0x80; ++i) out[i] = p[i];
  return i;
}

struct Decoded {
  size_t bytes = 0;  // consumed
  size_t units = 0;  // written
};

// Decodes UTF-8 bytes into `out` (room for bytes.size() units), one U+FFFD for each maximal
// ill-formed subpart; a sequence cut by the end of `bytes` is left unconsumed unless `atEnd`.
Decoded DecodeUtf8(std::string_view bytes, bool atEnd, char16_t* out) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = begin + bytes.size();
  char16_t* const first = out;
  while (p < end) {
    const size_t ascii = WidenAscii(p, static_cast<size_t>(end - p), out);
    p += ascii;
    out += ascii;
    if (p == end) break;
    const Utf8Step step = DecodeUtf8Step(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
    if (step.truncated && !atEnd) break;  // finish it with the next block
    PushCodePoint(out, step.codePoint);
    p += step.length;
  }
  return {static_cast<size_t>(p - begin), static_cast<size_t>(out - first)};
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Decodes whole UTF-16LE units; an odd byte at the end is left unconsumed.
Decoded DecodeUtf16Le(std::string_view bytes, char16_t* out) {
  const size_t units = bytes.size() / 2;
  if constexpr (kLittleEndian) {
    std::memcpy(out, bytes.data(), units * sizeof(char16_t));
  } else {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < units; ++i)
      out[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  }
  return {units * 2, units};
}

// What a byte that starts no character iconv knows decodes to: code page 932's own table maps
// five single bytes that iconv lacks; any other such byte is invalid.
char16_t UnconvertedByte(unsigned char b) {
  switch (b) {
    case 0x80:
      return u'\u0080';
    case 0xA0:
      return u'\uF8F0';
    case 0xFD:
      return u'\uF8F1';
    case 0xFE:
      return u'\uF8F2';
    case 0xFF:
      return u'\uF8F3';
    default:
      return u'\uFFFD';
  }
}

class Cp932Converter {
 public:
  // iconv writes the units in the machine's own byte order, so they are appended as they come.
  Cp932Converter() : handle_(iconv_open(kLittleEndian ? "UTF-16LE" : "UTF-16BE", "CP932")) {}
  ~Cp932Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
  }
  Cp932Converter(const Cp932Converter&) = delete;
  Cp932Converter& operator=(const Cp932Converter&) = delete;

  // Appends the UTF-16 text of `bytes` (no NUL inside) to `out`.
  void Convert(std::string_view bytes, std::u16string& out) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(b < 0x80 ? char16_t(b) : UnconvertedByte(b));
      }
      return;
    }
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
      char16_t buffer[2 * kCodePageBlockBytes / 64];
      char* outPtr = reinterpret_cast<char*>(buffer);
      size_t outLeft = sizeof buffer;
      const size_t rc = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer,
                 static_cast<size_t>(outPtr - reinterpret_cast<char*>(buffer)) / sizeof(char16_t));
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
        // Invalid or incomplete: the first byte is decoded alone, and decoding goes on after it.
        out.push_back(UnconvertedByte(static_cast<unsigned char>(*in)));
        ++in;
        --inLeft;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }

 private:
  iconv_t handle_;
};

// The calling thread's converter, opened once: opening one loads the code page's tables, which
// took longer than reading a short file. Every conversion starts from the initial state, so all
// readers of a thread share it.
Cp932Converter& ThreadConverter() {
  thread_local Cp932Converter converter;
  return converter;
}

// Converts a chunk up to its first NUL, appending to `out`; returns the units added, or 0 and
// nothing when the chunk needs more than the limit.
size_t DecodeChunkWith(Cp932Converter& converter, std::string_view bytes, std::u16string& out) {
  const size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  const size_t before = out.size();
  // Most chunks are ASCII, which decodes to itself.
  char16_t ascii[kMaxChunkUnits];
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() <= std::size(ascii) && WidenAscii(p, bytes.size(), ascii) == bytes.size()) {
    out.append(ascii, bytes.size());
  } else {
    converter.Convert(bytes, out);
  }
  const size_t units = out.size() - before;
  if (units + 1 > kMaxChunkUnits) {
    out.resize(before);
    return 0;
  }
  return units;
}

}  // namespace

FileEncoding SniffEncoding(std::string_view bytes) {
  if (bytes.size() < 3) return FileEncoding::CodePageText;
  static constexpr unsigned char kUnicodeStarts[][3] = {{0xEF, 0xBB, 0xBF}, {0xE6, 0xB0, 0x8F},
                                                        {0xFF, 0xFE, 0x0F}, {0x0F, 0x6C, 0x0D},
                                                        {0xFE, 0xFF, 0x6C}, {0x6C, 0x0F, 0x54}};
  for (const auto& start : kUnicodeStarts) {
    if (std::memcmp(bytes.data(), start, 3) == 0) return FileEncoding::UnicodeText;
  }
  return FileEncoding::CodePageText;
}

size_t DecodeCodePageChunk(std::string_view bytes, std::u16string& out) {
  out.clear();
  return DecodeChunkWith(ThreadConverter(), bytes, out);
}

TextReader::TextReader(std::string_view bytes, FileEncoding encoding)
    : ownInput_(std::make_unique<SpanInput>(bytes)), input_(*ownInput_), encoding_(encoding) {
  Start();
}

TextReader::TextReader(ByteInput& input, FileEncoding encoding)
    : input_(input), encoding_(encoding) {
  Start();
}

void TextReader::Start() {
  if (encoding_ == FileEncoding::CodePageText) return;
  const std::string_view mark = input_.Peek(3);
  utf8_ = mark == "\xEF\xBB\xBF";
  const bool utf16Mark = mark.size() >= 2 && mark.substr(0, 2) == "\xFF\xFE";
  // The bytes after a mark that is none are text.
  input_.Skip(utf8_ ? 3 : utf16Mark ? 2 : 0);
  // A block decodes to at most one unit per byte; a short file needs no full block, and every
  // unit is written before it is read.
  units_ = std::make_unique_for_overwrite<char16_t[]>(
      std::max<size_t>(input_.Peek(kUnicodeBlockBytes).size(), 1));
}

std::u16string_view TextReader::NextBlock() {
  if (encoding_ == FileEncoding::UnicodeText) {
    std::u16string_view block;
    while (block.empty() && !atEnd_) block = DecodeUnicodeBlock();
    return block;
  }
  text_.clear();
  while (text_.empty() && !atEnd_) DecodeCodePageBlock();
  return text_;
}

// Decodes straight from the file's bytes into units_; bytes a block cannot finish stay in input_
// for the next one.
std::u16string_view TextReader::DecodeUnicodeBlock() {
  const std::string_view block = input_.Peek(kUnicodeBlockBytes);
  const bool atEnd = block.size() < kUnicodeBlockBytes;
  char16_t* text = units_.get();
  const Decoded decoded = utf8_ ? DecodeUtf8(block, atEnd, text) : DecodeUtf16Le(block, text);
  input_.Skip(decoded.bytes);
  // An odd byte or a cut sequence left at the end of the file is never decoded.
  atEnd_ = atEnd;
  return {text, decoded.units};
}

void TextReader::DecodeCodePageBlock() {
  Cp932Converter& converter = ThreadConverter();
  size_t decodedBytes = 0;
  while (decodedBytes < kCodePageBlockBytes) {
    const std::string_view chunk = input_.Peek(kCodePageChunkBytes + 1);
    size_t got = std::min(chunk.size(), kCodePageChunkBytes);
    if (got == 0) {
      atEnd_ = true;
      return;
    }
    // A lead byte at the end takes its trail byte along, so no character is cut.
    if (IsCodePageLeadByte(static_cast<unsigned char>(chunk[got - 1])) && chunk.size() > got) {
      ++got;
    }
    DecodeChunkWith(converter, chunk.substr(0, got), text_);
    input_.Skip(got);
    decodedBytes += got;
  }
}

}  // namespace pallvane
