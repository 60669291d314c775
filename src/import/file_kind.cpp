#include "import/file_kind.h"

#include "import/field_scanner.h"
#include "import/messages.h"
#include "import/snirf_reader.h"
#include "text/numbers.h"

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

KindResult DetectFileKind(std::string_view bytes, FileEncoding encoding) {
  SpanInput input(bytes);
  return DetectFileKind(input, encoding);
}

KindResult DetectFileKind(ByteInput& input, FileEncoding encoding) {
  KindResult result;
  input.Rewind();
  if (HasHdf5Signature(input.Peek(kHdf5SignatureSize))) {
    result.kind = FileKind::Snirf;
    return result;
  }
  const bool empty = input.Peek(1).empty();
  TextReader reader(input, encoding);
  bool anyField = false;
  bool undecided = false;
  ScanFields(reader, [&](const Field& field) {
    anyField = true;
    if (field.endsLine) {
      undecided = true;
      return false;
    }
    const auto decided = KindFromField(field);
    if (decided) result.kind = *decided;
    return !decided;
  });
  // Bytes without a single character (a lone byte-order mark, a NUL) name no kind either.
  if (undecided || (!anyField && !empty)) result.failure = msg::kUnknownFormat;
  return result;
}

SortKeysResult ReadSortKeys(std::string_view bytes, FileEncoding encoding, bool atEnd) {
  SortKeysResult result;
  // A SNIRF file has no text header: its keys come from its name.
  if (HasHdf5Signature(bytes)) return {.found = 0, .refused = false, .complete = true, .keys = {}};
  TextReader reader(bytes, encoding);
  bool recognised = false;
  ScanFields(reader, [&](const Field& field) {
    // A line cut by the end of the bytes read so far may go on in the rest of the file; a first
    // line that the end of the file closes is judged by the kind detection alone.
    if (field.endsText) {
      result.complete = atEnd;
      return false;
    }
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
      result.refused = true;
      result.complete = true;
      return false;
    }
    if (field.line == 3 && field.index == 0 && !field.endsLine && field.text.size() == 1) {
      result.keys.channel = ParseLeadingInt(field.text);
      ++result.found;
    }
    if (field.line == 3 && field.endsLine) {
      result.complete = true;
      return false;
    }
    return true;
  });
  if (atEnd) result.complete = true;
  if (result.refused) return {.found = 0, .refused = true, .complete = true, .keys = {}};
  return result;
}

}  // namespace pallvane
