#include "app/settings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "output/safe_file.h"
#include "text/numbers.h"

namespace pallvane {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kSeparator = u'\u0003';
constexpr size_t kMaxReadUnits = 16;   // the four fields: what lies beyond 16 characters is lost
constexpr size_t kMaxKeyBytes = 4096;  // the statistics keys after them
constexpr const char* kFileName = "Setting.txt";

// The fields in file order.
template <typename S>
auto Fields(S& s) {
  return std::array{&s.movingAverageHalfWidth, &s.zoomIndex, &s.analysisMode, &s.curveMode,
                    &s.language};
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The bytes of the file that can matter: a mark, the four fields and the statistics keys.
std::string ReadLeadingBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(kMaxKeyBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The first `limit` UTF-16LE units after an optional FF FE mark; an odd last byte is dropped.
std::u16string LeadingUnits(std::string_view bytes, size_t limit = kMaxReadUnits) {
  const size_t count = bytes.size();
  const bool hasMark = count >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const size_t start = hasMark ? 2 : 0;
  std::u16string units;
  for (size_t i = start; i + 1 < count && units.size() < limit; i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return units;
}

// Each text before a U+0003 is one field in table order; an empty field and the text after
// the last separator change nothing.
void ApplyFields(std::u16string_view text, Settings& settings) {
  const auto fields = Fields(settings);
  size_t field = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kSeparator) continue;
    if (i > start && field < fields.size()) {
      *fields[field] = ParseLeadingInt(text.substr(start, i - start));
    }
    ++field;
    start = i + 1;
  }
}

// The statistics keys as (key, text) pairs, in file order; "baselineStO2" only when chosen, so that
// a file without the choice stays as before it.
std::vector<std::pair<std::string, std::string>> StatisticsKeys(const StatisticsChoices& s) {
  const auto number = [](double value) {
    char text[40];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
  };
  std::vector<std::pair<std::string, std::string>> keys{
      {"band", std::to_string(static_cast<int>(s.band))},
      {"baseline", s.baseline.on ? "1" : "0"},
      {"baselineFrom", number(s.baseline.fromSeconds)},
      {"baselineTo", number(s.baseline.toSeconds)},
      {"bandPass", s.bandPass.on ? "1" : "0"},
      {"bandPassLow", number(s.bandPass.lowHz)},
      {"bandPassHigh", number(s.bandPass.highHz)},
      {"bandPassOrder", std::to_string(s.bandPass.order)}};
  if (s.baseline.stO2) keys.emplace_back("baselineStO2", "1");
  return keys;
}

bool ParseNumber(std::string_view text, double& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

// One "key=value" field; unknown keys and unreadable values change nothing.
void ApplyStatisticsKey(std::string_view key, std::string_view text, StatisticsChoices& s) {
  double value = 0.0;
  if (!ParseNumber(text, value)) return;
  const bool flag = value == 1.0;
  if (key == "band" && (value == 0.0 || value == 1.0 || value == 2.0)) {
    s.band = static_cast<SpreadBand>(static_cast<int>(value));
  } else if (key == "baseline") {
    s.baseline.on = flag;
  } else if (key == "baselineFrom") {
    s.baseline.fromSeconds = value;
  } else if (key == "baselineTo") {
    s.baseline.toSeconds = value;
  } else if (key == "baselineStO2") {
    s.baseline.stO2 = flag;
  } else if (key == "bandPass") {
    s.bandPass.on = flag;
  } else if (key == "bandPassLow") {
    s.bandPass.lowHz = value;
  } else if (key == "bandPassHigh") {
    s.bandPass.highHz = value;
  } else if (key == "bandPassOrder" && value == std::floor(value) && std::abs(value) < 1000.0) {
    s.bandPass.order = static_cast<int32_t>(value);
  }
}

// The "key=value" fields after the four: ASCII only, each ended by U+0003.
void ApplyStatisticsFields(std::u16string_view text, StatisticsChoices& statistics) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kSeparator) continue;
    std::string field;
    for (size_t j = start; j < i; ++j) field += text[j] < 0x80 ? static_cast<char>(text[j]) : '?';
    start = i + 1;
    const size_t equals = field.find('=');
    if (equals == std::string::npos) continue;
    ApplyStatisticsKey(std::string_view(field).substr(0, equals),
                       std::string_view(field).substr(equals + 1), statistics);
  }
}

void AppendField(std::string& bytes, const std::string& text) {
  for (char c : text + '\x03') {
    bytes += c;
    bytes += '\0';
  }
}

// UTF-16LE with the FF FE mark: each field as a decimal number followed by U+0003 (the language
// only when chosen), then the statistics keys when they differ from the defaults.
std::string EncodeSettings(const Settings& settings) {
  std::string bytes = "\xFF\xFE";
  for (const int32_t* value : Fields(settings)) {
    if (value == &settings.language && settings.language == 0) break;
    AppendField(bytes, std::to_string(*value));
  }
  if (settings.statistics != StatisticsChoices{}) {
    for (const auto& [key, text] : StatisticsKeys(settings.statistics)) {
      AppendField(bytes, key + "=" + text);
    }
  }
  return bytes;
}

}  // namespace

fs::path PrepareSettingsFolder(const fs::path& base) {
  if (base.empty()) return {};  // never fall back to the working folder
  std::error_code ec;
  if (!IsFolder(base)) fs::create_directories(base, ec);
  fs::path folder = base;
  for (const char* name : {"TAVIK", "Pallvane", "Setting"}) {
    folder /= name;
    if (!IsFolder(folder)) fs::create_directory(folder, ec);
    if (!IsFolder(folder)) return {};
  }
  return folder;
}

fs::path FindSettingsFile(const fs::path& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  if (fs::is_regular_file(folder / kFileName, ec)) return folder / kFileName;
  fs::path found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!EqualsIgnoringAsciiCase(path.filename().string(), "setting.txt")) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    // The smallest name, so the choice does not depend on the directory order.
    if (found.empty() || path < found) found = path;
  }
  return found;
}

void ApplySettingsBytes(std::string_view bytes, Settings& settings) {
  ApplyFields(LeadingUnits(bytes), settings);
  ApplyStatisticsFields(LeadingUnits(bytes, kMaxKeyBytes / 2), settings.statistics);
}

void ReadSettings(const fs::path& folder, Settings& settings) {
  const fs::path file = FindSettingsFile(folder);
  if (!file.empty()) ApplySettingsBytes(ReadLeadingBytes(file), settings);
}

bool WriteSettingsFile(const fs::path& folder, const Settings& settings) {
  if (folder.empty()) return false;
  // Replace the file found under any letter case, so the folder keeps one settings file.
  fs::path target = FindSettingsFile(folder);
  if (target.empty()) target = folder / kFileName;
  return ReplaceFile(target.string(), EncodeSettings(settings));
}

bool SaveSettings(SettingsSession& session, const Settings& settings) {
  if (session.saved || session.folder.empty()) return false;
  session.saved = WriteSettingsFile(session.folder, settings);
  return session.saved;
}

Language LanguageOf(const Settings& settings) {
  if (settings.language == 1) return Language::Japanese;
  if (settings.language == 2) return Language::English;
  return SystemLanguage();
}

int32_t ComboSelection(int32_t storedIndex, int32_t itemCount) {
  return storedIndex >= 0 && storedIndex < itemCount ? storedIndex : -1;
}

}  // namespace pallvane
