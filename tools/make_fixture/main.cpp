// make_fixture: writes one instrument measurement file for tests, benchmarks and fuzzing.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "make_fixture/fixture_writer.h"

namespace {

using pallvane::fixture::FixtureOptions;
using pallvane::fixture::Instrument;
using pallvane::fixture::TextEncoding;

// Goes to stdout for --help and to stderr after an error. The defaults in parentheses repeat the
// initializers of FixtureOptions, so change both together.
constexpr const char* kUsage =
    "usage: make_fixture [options] OUT.csv\n"
    "  --instrument brain|muscle   Vq27 or Vq28 (brain)\n"
    "  --encoding utf16|utf8|cp932 (utf8, with BOM; utf16 is little-endian with BOM)\n"
    "  --lf                        LF line ends instead of CR LF\n"
    "  --rows N                    data rows (100)\n"
    "  --interval MS               measurement interval, written as given (200)\n"
    "  --superficial on|off        brain: the -4 channel columns (on)\n"
    "  --sto2 on|off               the StO2 column (on)\n"
    "  --subject TEXT              subject, UTF-8 (被験者A)\n"
    "  --year TEXT                 start year (2026)\n"
    "  --month-day TEXT            start month/day (05/12)\n"
    "  --time TEXT                 start time (10:30:15)\n"
    "  --channel TEXT              channel field (1)\n"
    "  --seed N                    seed for values and random marks (1)\n"
    "  --random-marks N            this many marks at random rows (0)\n"
    "  --mark ROW=TEXT             a mark on a 0-based data row; repeatable\n";

// Accepts the text only if the number fills all of it: "12" passes, while "12x", " 12", "+12" and
// an empty text fail. Values out of range for Int fail as well, and so does a minus sign when Int
// is unsigned. After a failure value may already be changed, as "12x" stores 12, so callers must
// give up on false.
template <typename Int>
bool ParseInt(std::string_view text, Int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Leaves value untouched unless the text is exactly "on" or "off".
bool ParseSwitch(std::string_view text, bool& value) {
  if (text != "on" && text != "off") return false;
  value = text == "on";
  return true;
}

bool ParseInstrument(std::string_view text, Instrument& value) {
  if (text != "brain" && text != "muscle") return false;
  value = text == "brain" ? Instrument::Brain : Instrument::Muscle;
  return true;
}

bool ParseEncoding(std::string_view text, TextEncoding& value) {
  if (text == "utf16") {
    value = TextEncoding::Utf16LeBom;
  } else if (text == "utf8") {
    value = TextEncoding::Utf8Bom;
  } else if (text == "cp932") {
    value = TextEncoding::Cp932;
  } else {
    return false;
  }
  return true;
}

bool ParseMark(std::string_view text, FixtureOptions& options) {
  // Splits at the first '=', so the text may contain more of them: "3=A=B" marks row 3 with "A=B",
  // and "3=" gives an empty text. The row is not compared with the row count, which a later --rows
  // could still change.
  const size_t equals = text.find('=');
  pallvane::fixture::Mark mark;
  if (equals == std::string_view::npos || !ParseInt(text.substr(0, equals), mark.row)) {
    return false;
  }
  mark.text = text.substr(equals + 1);
  options.marks.push_back(mark);
  return true;
}

// Applies one option that takes a value; false for an unknown option or a bad value.
bool ApplyOption(std::string_view name, std::string_view value, FixtureOptions& options) {
  if (name == "--instrument") return ParseInstrument(value, options.instrument);
  if (name == "--encoding") return ParseEncoding(value, options.encoding);
  // Stored before the sign check, which is fine because main stops on false.
  if (name == "--rows") return ParseInt(value, options.rows) && options.rows >= 0;
  // Zero and negative intervals pass on purpose, to make files with bad intervals.
  if (name == "--interval") return ParseInt(value, options.intervalMs);
  if (name == "--superficial") return ParseSwitch(value, options.superficial);
  if (name == "--sto2") return ParseSwitch(value, options.sto2);
  if (name == "--seed") return ParseInt(value, options.seed);
  if (name == "--random-marks") return ParseInt(value, options.randomMarks);
  if (name == "--mark") return ParseMark(value, options);
  // The remaining options are free text, copied into the file without checks; a null pointer marks
  // an unknown name.
  std::string* text = name == "--subject"     ? &options.subject
                      : name == "--year"      ? &options.startYear
                      : name == "--month-day" ? &options.startMonthDay
                      : name == "--time"      ? &options.startTime
                      : name == "--channel"   ? &options.channel
                                              : nullptr;
  if (!text) return false;
  *text = value;
  return true;
}

// Returns the exit code for a command line error, so main can return the call directly; a failed
// write exits with 1 instead.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "make_fixture: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  FixtureOptions options;
  const char* out = nullptr;
  // Options may stand before or after the output path. A repeated option overrides the earlier
  // one, except --mark, which adds up.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Tested before the general "--" case, because it takes no value and would otherwise swallow
    // the next argument.
    if (arg == "--lf") {
      options.crlf = false;
    } else if (arg.starts_with("--")) {
      if (i + 1 >= argc) return Usage("missing value");
      // The next argument is the value whatever it looks like, so "--subject --lf" sets the
      // subject to "--lf". The increment has happened by the time the message is built, so argv[i]
      // there is the rejected value.
      if (!ApplyOption(arg, argv[++i], options)) {
        return Usage("bad option or value: " + std::string(arg) + " " + argv[i]);
      }
    } else if (!out) {
      out = argv[i];
    } else {
      return Usage("more than one output file");
    }
  }
  if (!out) return Usage("no output file");
  if (!pallvane::fixture::WriteFixture(out, options)) {
    std::fprintf(stderr, "make_fixture: cannot write %s: %s\n", out, std::strerror(errno));
    return 1;
  }
  return 0;
}
