#include "import/file_kind.h"

#include "import/field_scanner.h"
#include "import/messages.h"
#include "text/numbers.h"
#include "text/utf.h"

namespace pallvane {

namespace {

// What the first two fields of a first line say about the file, when comma-ended.
std::optional<FileKind> KindFromField(const Field& field) {
  if (field.index == 0 && field.text == u"氏名") return FileKind::Measurement;
  if (field.index != 1) return std::nullopt;
  if (field.text == u"加算ファイル") return FileKind::AveragedResult;
  if (field.text == u"比較ファイル") return FileKind::ComparisonResult;
  if (field.text == u"年齢") return FileKind::Measurement;
  return std::nullopt;
}

// Month/day or hour/minute: characters 0..1 and 3..4, any separator between.
bool ReadPairOfTwoDigits(std::u16string_view text, int32_t& value) {
  if (text.size() < 5) return false;
  value = ParseLeadingInt(text.substr(0, 2)) * 100 + ParseLeadingInt(text.substr(3, 2));
  return true;
}

}  // namespace

FileKind DetectFileKind(Prompts& prompts, const std::string& path, FileEncoding encoding) {
  TextReader reader;
  if (!reader.Open(path, encoding)) {
    prompts.Tell(msg::kCannotAccess);
    return FileKind::Unknown;
  }
  FileKind kind = FileKind::Unknown;
  bool undecided = false;
  ScanFields(reader, [&](const Field& field) {
    if (field.endsLine) {
      undecided = true;
      return false;
    }
    const auto decided = KindFromField(field);
    if (decided) kind = *decided;
    return !decided;
  });
  if (undecided) prompts.Tell(msg::kUnknownFormat);
  return kind;
}

SortKeysResult ReadSortKeys(Prompts& prompts, const std::string& path, FileEncoding encoding) {
  SortKeysResult result;
  const std::u16string path16 = FromUtf8(path);
  TextReader reader;
  if (!reader.Open(path, encoding)) {
    prompts.Tell(FormatS(msg::kCannotAccessNamed, path16));
    return {};
  }
  bool recognised = false;
  bool refused = false;
  ScanFields(reader, [&](const Field& field) {
    const bool counts = !field.endsLine || (field.line == 0 && field.index == 7);
    if (field.line == 0 && counts && !field.text.empty()) {
      if (!recognised && KindFromField(field)) recognised = true;
      if (field.index == 5 && field.text.size() >= 4) {
        result.keys.year = ParseLeadingInt(field.text.substr(0, 4));
        ++result.found;
      } else if (field.index == 6 && ReadPairOfTwoDigits(field.text, result.keys.monthDay)) {
        ++result.found;
      } else if (field.index == 7 && ReadPairOfTwoDigits(field.text, result.keys.hourMinute)) {
        ++result.found;
      }
    }
    if (field.line == 0 && field.endsLine && !recognised) {
      refused = true;
      return false;
    }
    if (field.line == 3 && field.index == 0 && !field.endsLine && field.text.size() == 1) {
      result.keys.channel = ParseLeadingInt(field.text);
      ++result.found;
    }
    return !(field.line == 3 && field.endsLine);
  });
  if (refused) {
    prompts.Tell(FormatS(msg::kUnknownFormatNamed, path16));
    return {};
  }
  return result;
}

}  // namespace pallvane
