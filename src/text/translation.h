// The program's texts in the user's language. Japanese is the program's own language: every text
// is written in Japanese in the code, and the English texts come from translations/pallvane_en.ts,
// the Qt Linguist file that lupdate keeps and lrelease compiles for the Qt layer.
#pragma once

#include <string_view>

// Marks a Japanese text for translation: lupdate collects it as it collects QT_TRANSLATE_NOOP (the
// build passes it that alias), and the text stays a UTF-16 literal. `context` groups the texts in
// the translation file.
#define PALLVANE_TR(context, text) u"" text

namespace pallvane {

enum class Language { Japanese, English };

// The language of this run; Japanese until set. Set it once at start, before any thread runs.
void SetLanguage(Language language);
Language CurrentLanguage();

// `japanese` in the current language: itself in Japanese and for a text without a translation,
// else its English text. The view lives as long as `japanese`, or for the whole run.
std::u16string_view Tr(std::u16string_view japanese);

// The language of a locale name as POSIX gives it ("ja_JP.UTF-8", "en_US", "C"): Japanese for
// Japanese, for "C" and "POSIX" and for no name, English for every other language.
Language LanguageOfLocale(std::string_view localeName);
// The language of the messages locale of the environment (LC_ALL, LC_MESSAGES, then LANG).
Language SystemLanguage();

// A language named "ja" or "en" (as --lang takes it); nothing for another name.
bool ParseLanguage(std::string_view name, Language& language);

}  // namespace pallvane
