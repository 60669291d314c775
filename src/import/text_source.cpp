#include "import/text_source.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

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

// Decodes UTF-8 bytes, one U+FFFD for each maximal ill-formed subpart; a sequence cut by the end
// of `bytes` stays there for the next block unless `atEnd`.
void DecodeUtf8(std::string& bytes, bool atEnd, std::u16string& text) {
  text.resize(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  char16_t* out = text.data();
  while (p < end) {
    // Eight ASCII bytes at a time: the usual content of a data row.
    while (end - p >= 8) {
      uint64_t eight;
      std::memcpy(&eight, p, 8);
      if (eight & 0x8080808080808080ull) break;
      for (int k = 0; k < 8; ++k) out[k] = p[k];
      out += 8;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      *out++ = *p++;
      continue;
    }
    const Utf8Step step = DecodeUtf8Step(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
    if (step.truncated && !atEnd) break;  // finish it with the next block
    PushCodePoint(out, step.codePoint);
    p += step.length;
  }
  text.resize(static_cast<size_t>(out - text.data()));
  bytes.erase(0, static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(bytes.data())));
}

void DecodeUtf16Le(std::string& bytes, std::u16string& text) {
  const size_t units = bytes.size() / 2;
  text.resize(units);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < units; ++i)
    text[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  bytes.erase(0, units * 2);
}

// Drops each CR directly before a LF, in place; a CR at the very end waits for the next block.
void DropCrBeforeLf(std::u16string& text, bool& pendingCr, bool atEnd) {
  const bool hadPending = pendingCr;
  pendingCr = false;
  if (!hadPending && text.find(u'\r') == std::u16string::npos) return;
  if (hadPending && (text.empty() || text[0] != u'\n')) text.insert(text.begin(), u'\r');
  const size_t n = text.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < n && text[i + 1] == u'\n') continue;
      if (i + 1 == n && !atEnd) {
        pendingCr = true;
        continue;
      }
    }
    text[kept++] = c;
  }
  text.resize(kept);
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
  Cp932Converter() : handle_(iconv_open("UTF-16LE", "CP932")) {}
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
      char buffer[4 * kCodePageBlockBytes / 64];
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t rc = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      AppendUtf16Le(buffer, static_cast<size_t>(outPtr - buffer), out);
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
  static void AppendUtf16Le(const char* data, size_t size, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i + 1 < size; i += 2)
      out.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
  }

  iconv_t handle_;
};

// Converts a chunk up to its first NUL, appending to `out`; returns the units added, or 0 and
// nothing when the chunk needs more than the limit.
size_t DecodeChunkWith(Cp932Converter& converter, std::string_view bytes, std::u16string& out) {
  const size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  const size_t before = out.size();
  bool ascii = true;
  for (char c : bytes) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out.append(bytes.begin(), bytes.end());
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
  Cp932Converter converter;
  out.clear();
  return DecodeChunkWith(converter, bytes, out);
}

TextReader::TextReader(std::string_view bytes, FileEncoding encoding)
    : input_(bytes), encoding_(encoding) {
  if (encoding == FileEncoding::CodePageText) {
    iconv_ = new Cp932Converter();
    return;
  }
  const std::string_view mark = Take(3);
  utf8_ = mark == "\xEF\xBB\xBF";
  if (!utf8_) {
    const bool utf16Mark = mark.size() >= 2 && mark.substr(0, 2) == "\xFF\xFE";
    bytes_.assign(mark.substr(utf16Mark ? 2 : 0));
  }
}

TextReader::~TextReader() {
  delete static_cast<Cp932Converter*>(iconv_);
}

std::string_view TextReader::Take(size_t size) {
  const std::string_view taken = input_.substr(0, size);
  input_.remove_prefix(taken.size());
  return taken;
}

std::u16string_view TextReader::NextBlock() {
  text_.clear();
  while (text_.empty() && !atEnd_) {
    if (encoding_ == FileEncoding::UnicodeText) {
      DecodeUnicodeBlock();
    } else {
      DecodeCodePageBlock();
    }
  }
  return text_;
}

void TextReader::DecodeUnicodeBlock() {
  const std::string_view block = Take(kUnicodeBlockBytes);
  bytes_.append(block);
  const bool atEnd = block.empty();
  if (utf8_) {
    DecodeUtf8(bytes_, atEnd, text_);
  } else {
    DecodeUtf16Le(bytes_, text_);  // an odd byte at the end is never decoded
  }
  DropCrBeforeLf(text_, pendingCr_, atEnd);
  atEnd_ = atEnd;
}

void TextReader::DecodeCodePageBlock() {
  auto& converter = *static_cast<Cp932Converter*>(iconv_);
  size_t decodedBytes = 0;
  while (decodedBytes < kCodePageBlockBytes) {
    const char* start = input_.data();
    size_t got = Take(kCodePageChunkBytes).size();
    if (got == 0) {
      atEnd_ = true;
      return;
    }
    // A lead byte at the end takes its trail byte along, so no character is cut.
    if (IsCodePageLeadByte(static_cast<unsigned char>(start[got - 1]))) got += Take(1).size();
    DecodeChunkWith(converter, std::string_view(start, got), text_);
    decodedBytes += got;
  }
}

}  // namespace pallvane
