/*
 * Looks up the English text for a Japanese one and decides which of the two languages applies. Tr
 * returns its argument at once while the shared current language is Japanese; otherwise it
 * searches a map that English builds on first use from the embedded catalogue. That build cuts the
 * XML text into messages, picks two elements out of each and decodes their entities, so a key
 * matches only if its decoded source equals the looked-up text exactly. The functions that derive
 * a language from a locale, the environment or a name only report it; SetLanguage alone stores it.
 */
#include "text/translation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "text/utf.h"

namespace pallvane {

// The bytes of translations/pallvane_en.ts, compiled in by the build.
extern const char kEnglishCatalogue[];

namespace {

std::atomic<Language> currentLanguage{Language::Japanese};

using Catalogue = std::unordered_map<std::u16string, std::u16string>;

// A character reference "&#x3000;" or "&#12288;" at the start of `text`: its code point and length.
std::optional<std::pair<char32_t, size_t>> CharacterReference(std::string_view text) {
  if (!text.starts_with("&#")) return std::nullopt;
  const bool hex = text.size() > 2 && text[2] == 'x';
  const size_t end = text.find(';');
  if (end == std::string_view::npos) return std::nullopt;
  // The digits are copied because strtoul needs a terminated string. "&#x3000;" has its ';' at
  // index 7, so the digits are "3000", read in base 16, and the length returned is 8.
  const std::string digits(text.substr(hex ? 3 : 2, end - (hex ? 3 : 2)));
  char* parsed = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &parsed, hex ? 16 : 10);
  // An empty digit string as in "&#;", trailing characters that are not digits, and values past
  // the last Unicode code point give no reference; Unescape then treats the '&' like other text.
  if (digits.empty() || *parsed != '\0' || value > 0x10FFFF) return std::nullopt;
  return std::pair{static_cast<char32_t>(value), end + 1};
}

// The text of an XML element's content with the entities lupdate writes replaced.
std::u16string Unescape(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::u16string out;
  // One pass from left to right, so decoded output is never decoded again: "&amp;lt;" becomes
  // "&lt;", not "<". Each branch leaves i on the last byte it consumed, since the loop adds one.
  for (size_t i = 0; i < text.size(); ++i) {
    if (const auto reference = CharacterReference(text.substr(i))) {
      AppendCodePoint(out, reference->first);
      i += reference->second - 1;
      continue;
    }
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      if (text.substr(i, entity.size()) == entity) {
        out += static_cast<char16_t>(c);
        i += entity.size() - 1;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    // A run of other bytes is UTF-8 text.
    const size_t end = std::min(text.find('&', i + 1), text.size());
    out += FromUtf8(text.substr(i, end - i));
    i = end - 1;
  }
  return out;
}

// The content of the first element `tag` in `xml`, and its start tag's attributes.
struct Element {
  std::string_view attributes;
  std::string_view content;
  bool found = false;
};

// The views returned point into `xml`, which must outlive them. An element without its closing '>'
// or its end tag counts as not found, and nesting of the same tag is not tracked: the first end
// tag closes it.
Element FindElement(std::string_view xml, std::string_view tag) {
  const std::string open = "<" + std::string(tag);
  for (size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
    const size_t nameEnd = at + open.size();
    if (nameEnd >= xml.size() ||
        (xml[nameEnd] != '>' && xml[nameEnd] != ' ' && xml[nameEnd] != '/')) {
      continue;  // a longer tag name
    }
    const size_t startEnd = xml.find('>', nameEnd);
    if (startEnd == std::string_view::npos) return {};
    const std::string_view attributes = xml.substr(nameEnd, startEnd - nameEnd);
    // A self-closing element is found but has empty content; ParseCatalogue drops such a
    // translation.
    if (!attributes.empty() && attributes.back() == '/') return {attributes, {}, true};
    const size_t close = xml.find("</" + std::string(tag) + ">", startEnd);
    if (close == std::string_view::npos) return {};
    return {attributes, xml.substr(startEnd + 1, close - startEnd - 1), true};
  }
  return {};
}

// Every finished translation of the file: an unfinished, vanished or obsolete one is left out, so
// its text stays Japanese.
Catalogue ParseCatalogue(std::string_view ts) {
  Catalogue catalogue;
  constexpr std::string_view kOpen = "<message", kClose = "</message>";
  for (size_t at = ts.find(kOpen); at != std::string_view::npos; at = ts.find(kOpen, at)) {
    const size_t end = ts.find(kClose, at);
    if (end == std::string_view::npos) break;
    const std::string_view message = ts.substr(at, end - at);
    // Moved past the message before the checks below, so that `continue` resumes the search at the
    // next one instead of finding this one again.
    at = end + kClose.size();
    const Element source = FindElement(message, "source");
    const Element translation = FindElement(message, "translation");
    if (!source.found || !translation.found || translation.content.empty() ||
        translation.attributes.find("type=") != std::string_view::npos) {
      continue;
    }
    // emplace keeps the entry already there, so when a source text occurs in several messages the
    // first finished translation wins, whatever its context.
    catalogue.emplace(Unescape(source.content), Unescape(translation.content));
  }
  return catalogue;
}

const Catalogue& English() {
  // Initialised once, even when several threads arrive together, and not changed afterwards; this
  // is why Tr may hand out views into its strings.
  static const Catalogue catalogue = ParseCatalogue(kEnglishCatalogue);
  return catalogue;
}

}  // namespace

void SetLanguage(Language language) {
  currentLanguage = language;
}

Language CurrentLanguage() {
  return currentLanguage;
}

std::u16string_view Tr(std::u16string_view japanese) {
  if (currentLanguage == Language::Japanese) return japanese;
  const Catalogue& english = English();
  const auto found = english.find(std::u16string(japanese));
  return found == english.end() ? japanese : std::u16string_view(found->second);
}

Language LanguageOfLocale(std::string_view localeName) {
  // "C.UTF-8" counts as "C" through its "C." prefix, and "ja" is matched as a prefix so that
  // "ja_JP.UTF-8" fits.
  if (localeName.empty() || localeName == "C" || localeName == "POSIX" ||
      localeName.starts_with("C.") || localeName.starts_with("ja")) {
    return Language::Japanese;
  }
  return Language::English;
}

Language SystemLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, and the first non-empty one decides alone: LC_ALL=C with
    // LANG=en_US gives Japanese.
    if (value && *value) return LanguageOfLocale(value);
  }
  return Language::Japanese;
}

// `language` is left untouched when the name is not known.
bool ParseLanguage(std::string_view name, Language& language) {
  if (name == "ja") {
    language = Language::Japanese;
  } else if (name == "en") {
    language = Language::English;
  } else {
    return false;
  }
  return true;
}

}  // namespace pallvane
