// Generates instrument measurement files (both instruments, three encodings) for tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallvane::fixture {

enum class Instrument { Brain, Muscle };                 // Vq27, Vq28
enum class TextEncoding { Utf16LeBom, Utf8Bom, Cp932 };  // as the recording software writes

struct Mark {
  int row = 0;       // 0-based data row
  std::string text;  // the mark column's text, e.g. "START", "START1+2", "END", "RESET"
};

struct FixtureOptions {
  Instrument instrument = Instrument::Brain;
  TextEncoding encoding = TextEncoding::Utf8Bom;
  bool crlf = true;
  int rows = 100;
  int intervalMs = 200;     // written as is, so bad intervals can be made
  bool superficial = true;  // brain: the "-4" channel columns
  bool sto2 = true;
  std::string subject = "被験者A";  // UTF-8
  // Line 0 fields 5, 6, 7: year, month/day, time (the sort keys read them too).
  std::string startYear = "2026";
  std::string startMonthDay = "05/12";
  std::string startTime = "10:30:15";
  std::string channel = "1";  // line 3 field 0
  uint32_t seed = 1;          // values and random marks
  int randomMarks = 0;        // this many random START/END/RESET/numbered marks
  std::vector<Mark> marks;    // fixed marks, in addition to the random ones
};

// The file's bytes.
std::string MakeFixture(const FixtureOptions& options);

// Writes the file; false when it cannot be written.
bool WriteFixture(const std::string& path, const FixtureOptions& options);

}  // namespace pallvane::fixture
