/*
 * Builds a measurement file in memory as UTF-8 text with LF line ends, then turns it into the
 * bytes asked for and can write them to disk. FixtureText lays out the header lines and data rows,
 * with the columns from Columns and the marks from MarkTexts. MakeFixture then expands line ends
 * and converts the encoding, in that order, because WithCrLf works byte by byte and would split
 * UTF-16 units. One seeded generator feeds the marks first and the values after them, so equal
 * options give equal text.
 */
#include "make_fixture/fixture_writer.h"

#include <iconv.h>

#include <cstdio>
#include <initializer_list>
#include <map>

#include "text/utf.h"

namespace pallvane::fixture {

namespace {

// SplitMix64: the same sequence on every platform, unlike the std distributions.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}

  uint64_t Next() {
    // The state steps before it is mixed, so a seed of 0 still gives a useful sequence. Unsigned
    // arithmetic wraps at 64 bits, which the algorithm relies on.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  double Between(double lo, double hi) {
    // Dropping 11 bits leaves 53, as many as a double holds exactly; scaling by 2^-53 gives a
    // fraction in [0, 1).
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
  }
  // In [0, n); n must be above zero, since it is the divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// One header per value column, with the range its values are drawn from.
struct Column {
  const char* header;
  // Raw values are printed as whole numbers, Decimal ones with six places.
  enum { Raw, Decimal } kind;
  double lo, hi;
};

// The order here is both the column order in the file and the order in which each row draws its
// values. With the default options a brain file gets 13 columns: 4 raw, 4 hemoglobin, StO2, AG and
// 3 axes. Adding or removing one shifts the random values of the columns that follow.
std::vector<Column> Columns(const FixtureOptions& options) {
  constexpr double kHb = 0.05;
  std::vector<Column> columns;
  auto raw = [&](std::initializer_list<const char*> headers) {
    for (const char* header : headers) columns.push_back({header, Column::Raw, 1500, 4000});
  };
  auto hb = [&](std::initializer_list<const char*> headers) {
    for (const char* header : headers) columns.push_back({header, Column::Decimal, -kHb, kHb});
  };
  const bool brain = options.instrument == Instrument::Brain;
  if (brain) {
    raw({"770/35", "830/35"});
    if (options.superficial) raw({"770/4", "830/4"});
    hb({"oxhb-35[mM]", "dxhb-35[mM]"});
    if (options.superficial) hb({"oxhb-4[mM]", "dxhb-4[mM]"});
  } else {
    raw({"770/7", "830/7", "770/30", "830/30"});
    hb({"oxhb[mM]", "dxhb[mM]"});
  }
  if (options.sto2) columns.push_back({"StO2[%]", Column::Decimal, 55, 75});
  columns.push_back({"AG", Column::Decimal, 0.9, 1.1});
  if (brain) {
    for (const char* axis : {"加速度x", "加速度y", "加速度z"}) {
      columns.push_back({axis, Column::Decimal, -0.2, 0.2});
    }
  }
  return columns;
}

// The mark text of each marked row; a fixed mark replaces a random one on the same row.
std::map<int, std::string> MarkTexts(const FixtureOptions& options, Random& random) {
  static const char* const kRandomMarks[] = {
      "START",  "END",    "RESET",  "START1", "START2", "START3",   "START4",
      "START5", "START6", "START7", "START8", "START9", "START1+2", "START3ERROR5",
  };
  constexpr int kRandomMarkCount = sizeof kRandomMarks / sizeof kRandomMarks[0];
  std::map<int, std::string> texts;
  // The rows check keeps Below from dividing by zero. Two draws can hit the same row, where the
  // later text wins, so the file may hold fewer marks than requested.
  for (int k = 0; k < options.randomMarks && options.rows > 0; ++k) {
    const int row = random.Below(options.rows);
    texts[row] = kRandomMarks[random.Below(kRandomMarkCount)];
  }
  // Fixed marks draw nothing from the generator, so adding one leaves the values unchanged. A row
  // outside the data is harmless here: FixtureText looks marks up by row and never reaches it.
  for (const Mark& mark : options.marks) texts[mark.row] = mark.text;
  return texts;
}

void AppendFormatted(std::string& out, const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

// Elapsed time of a row in whole seconds. Brain files pad the hour and muscle files do not, so
// readers meet both forms.
void AppendTime(std::string& out, const FixtureOptions& options, int row) {
  // Widened before multiplying, so a large row count times a long interval does not overflow int.
  const long long ms = static_cast<long long>(row) * options.intervalMs;
  // A negative interval gives zero time on every row. Fractions are cut off: at 200 ms rows 0 to 4
  // show second 0 and row 5 shows second 1. Row 18000 is 3600 s, written 01:00:00 for brain and
  // 1:00:00 for muscle.
  const long long seconds = ms > 0 ? ms / 1000 : 0;
  const char* format =
      options.instrument == Instrument::Brain ? "%02lld:%02lld:%02lld" : "%lld:%02lld:%02lld";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, seconds / 3600, seconds / 60 % 60, seconds % 60);
  out += buffer;
}

// The file as UTF-8 text with LF line ends.
std::string FixtureText(const FixtureOptions& options) {
  Random random(options.seed);
  const std::vector<Column> columns = Columns(options);
  // Must run before the rows are written, as it takes the first numbers of the sequence; each
  // random mark uses two, so changing their count changes the values too.
  const std::map<int, std::string> marks = MarkTexts(options, random);
  const char* model = options.instrument == Instrument::Brain ? "Vq27" : "Vq28";

  std::string text = "氏名,年齢,性別,ID,メモ," + options.startYear + "," + options.startMonthDay +
                     "," + options.startTime + "\n";
  text += options.subject + ",35,男,0001,\n";
  text += std::string("プローブ,ゲイン,フィルタ,,,,,,,,,") + model + ",\n";
  // The interval goes out unclamped, even when AppendTime treats it as zero.
  text += options.channel + "," + std::to_string(options.intervalMs) + ",\n";
  text += "START/END,時間,No";
  for (const Column& column : columns) text += std::string(",") + column.header;
  text += "\n";

  for (int row = 0; row < options.rows; ++row) {
    const auto mark = marks.find(row);
    // An unmarked row keeps its empty first field, so the later columns stay aligned.
    if (mark != marks.end()) text += mark->second;
    text += ",";
    AppendTime(text, options, row);
    text += "," + std::to_string(row + 1);
    for (const Column& column : columns) {
      text += ",";
      const char* format = column.kind == Column::Raw ? "%.0f" : "%.6f";
      AppendFormatted(text, format, random.Between(column.lo, column.hi));
    }
    text += "\n";
  }
  return text;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string ToUtf16LeBom(const std::string& utf8) {
  const std::u16string units = FromUtf8(utf8);
  // The byte order mark FF FE, low byte first like the units below: 氏 (U+6C0F) becomes 0F 6C.
  std::string out = "\xFF\xFE";
  out.reserve(2 + 2 * units.size());
  for (char16_t unit : units) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// Characters without a code page 932 form become '?'.
std::string ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(utf8.size() + 16, '\0');
  // iconv takes a non-const pointer for its input but does not write through it.
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // Success means all input was consumed. On failure iconv has already advanced the pointers
    // past what it converted, so `in` stands at the character that failed; one '?' replaces it and
    // the loop resumes behind it.
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (outLeft == 0) break;  // cannot happen: no character grows from UTF-8 to CP932
    *outPtr++ = '?';
    --outLeft;
    // Skip the whole UTF-8 sequence: its lead byte and the continuation bytes.
    ++in, --inLeft;
    while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) ++in, --inLeft;
  }
  iconv_close(cd);
  // outLeft is the unused tail, so this trims the buffer to the bytes produced.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string MakeFixture(const FixtureOptions& options) {
  std::string text = FixtureText(options);
  if (options.crlf) text = WithCrLf(text);
  switch (options.encoding) {
    case TextEncoding::Utf16LeBom:
      return ToUtf16LeBom(text);
    case TextEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + text;
    case TextEncoding::Cp932:
      return ToCp932(text);
  }
  return text;
}

bool WriteFixture(const std::string& path, const FixtureOptions& options) {
  const std::string bytes = MakeFixture(options);
  // Binary mode, so that no platform turns LF into CR LF a second time or alters UTF-16 bytes.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write. It
  // also flushes the buffer, so a full disk may show up only here.
  return std::fclose(file) == 0 && written;
}

}  // namespace pallvane::fixture
