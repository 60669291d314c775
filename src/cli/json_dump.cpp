/*
 * Builds the JSON text by appending to one string that is passed down through all the helpers.
 * DumpStoreJson writes the outer array and AppendDataset one object per recording, with the time
 * and curve values only on request. The helpers write no separators after themselves, so the
 * callers place the commas.
 */
#include "cli/json_dump.h"

#include <charconv>
#include <cstdio>

#include "text/utf.h"

namespace pallvane::cli {

namespace {

void AppendString(std::string& out, std::u16string_view text) {
  out += '"';
  for (const char c : ToUtf8(text)) {
    // Unsigned, because bytes of multi-byte UTF-8 characters can be negative as char and would
    // pass for control characters below.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// `count` is passed separately because the reset and mark arrays come with counts of their own.
template <class Range>
void AppendIntArray(std::string& out, const Range& values, size_t count) {
  out += '[';
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  out += ']';
}

// As printf's "%.9g" writes it (to_chars promises the same text), without printf's cost per call.
void AppendFloat(std::string& out, float value) {
  char text[32];
  // Nine significant digits are enough to read back the same float, and the longest such text fits
  // the buffer easily.
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::general, 9)
                       .ptr;
  const std::string_view t(text, static_cast<size_t>(end - text));
  // JSON has no inf or nan; they appear only from absurd input.
  if (t == "inf" || t == "-inf" || t == "nan" || t == "-nan") {
    out += '"';
    out += t;
    out += '"';
  } else {
    out += t;
  }
}

// Starts with a comma, so it can't write an object's first member; AppendDataset writes "listLine"
// by hand for that reason. The key is not escaped.
void AppendKey(std::string& out, const char* key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void AppendDataset(std::string& out, const LoadedSet& loaded, int d, bool withSamples) {
  const Recording& ds = loaded[d];
  out += "{\"listLine\":";
  AppendString(out, ListLineOf(loaded, d));
  AppendKey(out, "displayName");
  AppendString(out, ds.name);
  AppendKey(out, "sourcePath");
  AppendString(out, FromUtf8(ds.sourcePath));
  AppendKey(out, "deviceKind");
  out += loaded.deviceKind == DeviceKind::Brain ? "\"Brain\"" : "\"Muscle\"";
  const std::pair<const char*, int32_t> numbers[] = {
      {"sampleCount", ds.sampleCount()},     {"intervalMs", ds.intervalMs},
      {"taskStartIndex", ds.taskStartIndex}, {"taskStartTime", ds.taskStartTime},
      {"taskEndIndex", ds.taskEndIndex},     {"taskEndTime", ds.taskEndTime}};
  for (const auto& [key, value] : numbers) {
    AppendKey(out, key);
    out += std::to_string(value);
  }
  AppendKey(out, "resetIndex");
  AppendIntArray(out, ds.resetIndex, static_cast<size_t>(ds.resetCount));
  AppendKey(out, "numberedMarkIndex");
  out += '[';
  // A digit without marks still writes its empty array, so the position in the outer array tells
  // the digit.
  for (int digit = 0; digit < kDigitCount; ++digit) {
    if (digit) out += ',';
    AppendIntArray(out, ds.numberedMarkIndex[static_cast<size_t>(digit)],
                   static_cast<size_t>(ds.numberedMarkCount[static_cast<size_t>(digit)]));
  }
  out += ']';
  AppendKey(out, "curvePresent");
  AppendIntArray(out, ds.curvePresent, kCurveCount);
  AppendKey(out, "subjectName");
  AppendString(out, ds.subjectName);
  AppendKey(out, "startDateTime");
  AppendString(out, ds.startDateTime);
  if (withSamples) {
    // The time array and every curve are written with this same length, so index i means the same
    // sample in each.
    const auto n = static_cast<size_t>(ds.sampleCount());
    AppendKey(out, "time");
    AppendIntArray(out, ds.time, n);
    AppendKey(out, "curve");
    out += '[';
    for (int k = 0; k < kCurveCount; ++k) {
      out += k ? ",[" : "[";
      for (size_t i = 0; i < n; ++i) {
        if (i) out += ',';
        AppendFloat(out, ds.curve[static_cast<size_t>(k)][i]);
      }
      out += ']';
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

std::string DumpStoreJson(const LoadedSet& loaded, bool withSamples) {
  std::string out = "[";
  for (int d = 0; d < loaded.count(); ++d) {
    // The comma goes before each object but the first, so none trails; with nothing loaded the
    // result is an empty array.
    out += d ? ",\n" : "\n";
    AppendDataset(out, loaded, d, withSamples);
  }
  out += "\n]\n";
  return out;
}

}  // namespace pallvane::cli
