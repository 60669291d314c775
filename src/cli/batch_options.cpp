/*
 * Turns the argument list into a BatchOptions, or into nothing plus a reason. The first argument
 * is the verb, which decides which of the later options are accepted; a loop then hands each
 * option's value to a small parser that reports success as a bool. Checks that involve several
 * options wait until the loop is over, so the order of options on the command line does not matter
 * to them.
 */
#include "cli/batch_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace pallvane::cli {

namespace {

// The whole text must be the number: "12" passes, while "12x", "+5" and an empty text fail. A
// refused "12x" has still written 12 to `value`, so callers must look at the result first.
bool ParseInt(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "K=H:M:S"; the parts are typed into the edits as text.
bool ParseTaskStart(const std::string& value, EditStep& step) {
  // In "2=0:01:30" the equals sign is at 1 and the colons at 3 and 6, giving entry 2 and the texts
  // "0", "01" and "30". A missing '=' makes the colon searches start at npos and find nothing, so
  // the test below catches it before any substr.
  const size_t equals = value.find('=');
  const size_t colon1 = value.find(':', equals);
  const size_t colon2 = colon1 == std::string::npos ? colon1 : value.find(':', colon1 + 1);
  if (equals == std::string::npos || colon2 == std::string::npos) return false;
  if (value.find(':', colon2 + 1) != std::string::npos) return false;  // a fourth part
  step.taskStart = true;
  step.hours = value.substr(equals + 1, colon1 - equals - 1);
  step.minutes = value.substr(colon1 + 1, colon2 - colon1 - 1);
  step.seconds = value.substr(colon2 + 1);
  return ParseInt(std::string_view(value).substr(0, equals), step.entry);
}

bool IsCurveName(const std::string& name) {
  return std::find(std::begin(kCurveNames), std::end(kCurveNames), name) != std::end(kCurveNames);
}

// "K:CURVE=TEXT"; a misspelt curve would otherwise be skipped without a word.
bool ParseLevel(const std::string& value, EditStep& step) {
  // In "1:OxHb=0.5" the colon is at 1 and the equals sign at 6, giving entry 1, curve "OxHb" and
  // text "0.5". The text is kept as typed and may be empty or hold further signs.
  const size_t colon = value.find(':');
  const size_t equals = value.find('=', colon);
  if (colon == std::string::npos || equals == std::string::npos) return false;
  step.curve = value.substr(colon + 1, equals - colon - 1);
  step.text = value.substr(equals + 1);
  if (!IsCurveName(step.curve)) return false;
  return ParseInt(std::string_view(value).substr(0, colon), step.entry);
}

bool ParseDouble(std::string_view text, double& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which the range comparisons of the callers are not
  // meant to handle, hence the finite test.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

// The parts of "A:B" or "A:B:C".
std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  // Gives one part more than there are colons: "5:" yields "5" and an empty part, which the number
  // parsers refuse. The parts are views, so the text must outlive them.
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

bool ParseBand(const std::string& value, SpreadBand& band) {
  if (value == "sd") band = SpreadBand::StandardDeviation;
  if (value == "se") band = SpreadBand::StandardError;
  return value == "sd" || value == "se";
}

// "FROM:TO" seconds relative to the task start, FROM before TO.
bool ParseBaseline(const std::string& value, BaselineChoice& baseline) {
  const auto parts = SplitColons(value);
  baseline.on = true;
  // "-5:0" passes; "0:0" fails, as the range would be empty.
  return parts.size() == 2 && ParseDouble(parts[0], baseline.fromSeconds) &&
         ParseDouble(parts[1], baseline.toSeconds) && baseline.fromSeconds < baseline.toSeconds;
}

// "LOW:HIGH[:ORDER]" in Hz; the upper edge is checked against each recording's sampling rate
// when the recordings are filtered.
bool ParseBandPass(const std::string& value, BandPassChoice& bandPass) {
  const auto parts = SplitColons(value);
  bandPass.on = true;
  if (parts.size() < 2 || parts.size() > 3) return false;
  // With only two parts the order keeps its default, which the range test below then covers too.
  if (parts.size() == 3 && !ParseInt(parts[2], bandPass.order)) return false;
  return ParseDouble(parts[0], bandPass.lowHz) && ParseDouble(parts[1], bandPass.highHz) &&
         bandPass.lowHz > 0.0 && bandPass.lowHz < bandPass.highHz &&
         bandPass.order >= kMinBandPassOrder && bandPass.order <= kMaxBandPassOrder;
}

// `choice` is set only on a match, so an option that was not given stays distinguishable from one
// given as 0.
bool ParseChoice(const std::string& value, const char* zero, const char* one,
                 std::optional<int>& choice) {
  if (value == zero) choice = 0;
  if (value == one) choice = 1;
  return value == zero || value == one;
}

}  // namespace

std::optional<BatchOptions> ParseBatchOptions(const std::vector<std::string>& args,
                                              std::string& error) {
  BatchOptions options;
  // No arguments at all leave `error` untouched, so the caller gets nothing and no reason.
  if (args.empty()) return std::nullopt;
  options.verb = args[0];
  if (options.verb == "--help" || options.verb == "help") {
    options.help = true;
    return options;
  }
  if (options.verb == "--version") {
    options.version = true;
    return options;
  }
  if (options.verb != "dump" && options.verb != "export" && options.verb != "snirf") {
    error = "unknown verb " + options.verb;
    return std::nullopt;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // Read before it is known whether the option takes a value; at the end of the list it is
    // empty, and the check after the chain refuses the option.
    const std::string value = hasValue ? args[i + 1] : "";
    bool ok = true;
    bool takesValue = true;
    if (arg == "--help") {
      options.help = true;
      takesValue = false;
    } else if (arg == "--strict") {
      options.strict = true;
      takesValue = false;
    } else if (arg == "--samples" && options.verb == "dump") {
      options.samples = true;
      takesValue = false;
    } else if (arg == "--mode") {
      ok = ParseChoice(value, "mean", "comparison", options.analysisMode);
    } else if (arg == "--curve" && options.verb != "snirf") {
      ok = ParseChoice(value, "standard", "derivative", options.curveMode);
    } else if (arg == "--smooth") {
      ok = ParseInt(value, options.smooth);
    } else if (arg == "--export-smoothed") {
      ok = value == "yes" || value == "no";
      options.exportSmoothed = value == "yes";
    } else if (arg == "--task-start" || arg == "--level") {
      EditStep step;
      ok = arg == "--task-start" ? ParseTaskStart(value, step) : ParseLevel(value, step);
      // Repeated edits pile up in order, while a repeated single-valued option overwrites the
      // earlier one. A step that failed to parse goes in as well, but the whole result is then
      // dropped.
      options.edits.push_back(step);
    } else if (arg == "--band" && options.verb == "export") {
      ok = ParseBand(value, options.statistics.band);
    } else if (arg == "--baseline" && options.verb != "dump") {
      ok = ParseBaseline(value, options.statistics.baseline);
    } else if (arg == "--baseline-sto2" && options.verb != "dump") {
      options.statistics.baseline.stO2 = true;
      takesValue = false;
    } else if (arg == "--bandpass" && options.verb != "dump") {
      ok = ParseBandPass(value, options.statistics.bandPass);
    } else if (arg == "--lang") {
      ok = ParseLanguage(value, options.language);
    } else if (arg == "--snirf-channel") {
      options.snirfChannel = value;
      ok = !value.empty();
    } else if (arg == "-o") {
      options.output = value;
      // A lone "-" is taken as a file name; anything else that starts with '-' is a bad option.
      ok = !value.empty();
    } else if (arg.starts_with("-") && arg != "-") {
      ok = false;
      takesValue = false;
    } else {
      options.files.push_back(arg);
      takesValue = false;
    }
    if (takesValue && !hasValue) ok = false;
    if (!ok) {
      error = "bad option " + arg + (takesValue ? " " + value : "");
      return std::nullopt;
    }
    // Skips the value just used. It was taken without a look at its first character, so
    // "--baseline -5:0" works.
    if (takesValue) ++i;
  }
  // Help needs neither files nor an output path, but a bad option anywhere on the line has already
  // ended the parse.
  if (options.help) return options;
  // Each later check overwrites the message of an earlier one, so with neither files nor -o an
  // export reports the missing output. `error` must be empty on entry, or a good command line is
  // refused here.
  if (options.files.empty()) error = "no input file";
  const BaselineChoice& baseline = options.statistics.baseline;
  if (baseline.stO2 && !baseline.on) error = "--baseline-sto2 needs --baseline";
  if (options.verb != "dump" && options.output.empty()) error = "no output file (-o)";
  if (!error.empty()) return std::nullopt;
  return options;
}

}  // namespace pallvane::cli
