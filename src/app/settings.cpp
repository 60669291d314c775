#include "app/settings.h"

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "output/safe_file.h"
#include "text/numbers.h"

namespace pallvane {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kSeparator = u'\u0003';
constexpr size_t kMaxReadUnits = 16;  // fields beyond the first 16 characters are lost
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

// The bytes of the file that can matter: a mark and 16 units.
std::string ReadLeadingBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(2 + kMaxReadUnits * 2, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The first 16 UTF-16LE units after an optional FF FE mark; an odd last byte is dropped.
std::u16string LeadingUnits(std::string_view bytes) {
  const size_t count = bytes.size();
  const bool hasMark = count >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  const size_t start = hasMark ? 2 : 0;
  std::u16string units;
  for (size_t i = start; i + 1 < count && units.size() < kMaxReadUnits; i += 2) {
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

// UTF-16LE with the FF FE mark: each field as a decimal number followed by U+0003.
std::string EncodeSettings(const Settings& settings) {
  std::string bytes = "\xFF\xFE";
  for (const int32_t* value : Fields(settings)) {
    if (value == &settings.language && settings.language == 0) break;
    for (char c : std::to_string(*value) + '\x03') {
      bytes += c;
      bytes += '\0';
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
