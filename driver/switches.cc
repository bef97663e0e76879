#include "driver/switches.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zeph {

namespace {

enum class SwitchForm {
  exact,   // the word and nothing after it
  text,    // the letter followed by any text, also none
  number,  // the letter followed by a number, also none
};

enum class SwitchSource { both, configFileOnly, commandLineOnly };

struct SwitchRule {
  std::string_view word;
  SwitchForm form;
  SwitchSource source;
  // Receives what follows the letter (nothing for exact words).
  void (*apply)(SwitchContext& context, std::string_view argument);
  // When set, an argument it refuses makes the token a bad switch.
  bool (*accepts)(std::string_view argument) = nullptr;
};

// A value that starts with a double quote loses that quote and the token's last character,
// whatever it is, so that "/d": "" sets the delimiter to ": ".
std::string_view textValue(std::string_view argument) {
  if (argument.starts_with('"')) {
    return argument.size() >= 2 ? argument.substr(1, argument.size() - 2) : std::string_view();
  }
  return argument;
}

struct OutputFormatWord {
  std::string_view word;
  OutputFormat format;
};
constexpr OutputFormatWord kOutputFormatWords[] = {
    {"text", OutputFormat::text}, {"json", OutputFormat::json}, {"csv", OutputFormat::csv}};

std::optional<OutputFormat> outputFormatNamed(std::string_view word) {
  for (const OutputFormatWord& entry : kOutputFormatWords) {
    if (platform::equalsIgnoringAsciiCase(word, entry.word)) return entry.format;
  }
  return std::nullopt;
}

std::string bounded(std::string_view text, std::size_t bound) {
  return std::string(text.substr(0, std::min(text.size(), bound)));
}

constexpr std::array<SwitchRule, 13> kSwitchRules = {{
    {"c", SwitchForm::exact, SwitchSource::both,
     [](SwitchContext& c, std::string_view) { c.options.colorOutput = !c.options.colorOutput; }},
    {"d", SwitchForm::text, SwitchSource::both,
     [](SwitchContext& c, std::string_view a) {
       c.options.delimiter = bounded(textValue(a), kMaxDelimiterLength);
     }},
    {"f", SwitchForm::exact, SwitchSource::both,
     [](SwitchContext& c, std::string_view) {
       c.options.pauseWhenFinished = !c.options.pauseWhenFinished;
     }},
    {"j", SwitchForm::number, SwitchSource::both,
     [](SwitchContext& c, std::string_view a) {
       c.options.scanThreads = platform::readSwitchNumber(a);
     }},
    {"m", SwitchForm::text, SwitchSource::configFileOnly,
     [](SwitchContext& c, std::string_view a) {
       c.options.defaultMask = bounded(textValue(a), kMaxDefaultMaskLength);
     }},
    {"nu", SwitchForm::exact, SwitchSource::both,
     [](SwitchContext& c, std::string_view) {
       c.options.checkPatternFiles = !c.options.checkPatternFiles;
     }},
    // Acted on by the driver before any switch is applied.
    {"nc", SwitchForm::exact, SwitchSource::commandLineOnly,
     [](SwitchContext&, std::string_view) {}},
    {"o", SwitchForm::text, SwitchSource::both,
     [](SwitchContext& c, std::string_view a) { c.options.outputFormat = *outputFormatNamed(a); },
     [](std::string_view a) { return outputFormatNamed(a).has_value(); }},
    // A list is read as given, never quoted or cut: its name may hold any byte.
    {"@", SwitchForm::text, SwitchSource::commandLineOnly,
     [](SwitchContext& c, std::string_view a) { c.options.fileLists.emplace_back(a); },
     [](std::string_view a) { return !a.empty(); }},
    {"p", SwitchForm::number, SwitchSource::both,
     [](SwitchContext& c, std::string_view a) {
       std::int32_t lines = platform::readSwitchNumber(a);
       c.options.pauseEvery = lines == 0 ? c.windowHeight - 1 : lines;
     }},
    {"r", SwitchForm::number, SwitchSource::both,
     [](SwitchContext& c, std::string_view a) {
       c.options.recursionDepth = platform::readSwitchNumber(a);
     }},
    // Not a toggle: repeating it leaves the detection off.
    {"u", SwitchForm::exact, SwitchSource::both,
     [](SwitchContext& c, std::string_view) { c.options.textDetection = false; }},
    {"w", SwitchForm::number, SwitchSource::both,
     [](SwitchContext& c, std::string_view a) {
       c.options.nameWidth = std::min(platform::readSwitchNumber(a), kMaxNameWidth);
     }},
}};

bool ruleMatches(const SwitchRule& rule, std::string_view body) {
  if (rule.form == SwitchForm::exact) return platform::equalsIgnoringAsciiCase(body, rule.word);
  return !body.empty() && platform::toLowerAscii(body.front()) == rule.word.front();
}

bool sourceAllows(SwitchSource source, bool fromConfigFile) {
  if (source == SwitchSource::configFileOnly) return fromConfigFile;
  if (source == SwitchSource::commandLineOnly) return !fromConfigFile;
  return true;
}

}  // namespace

ScanOptions defaultScanOptions() {
  return ScanOptions{};
}

bool noColorRequested() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor != nullptr && noColor[0] != '\0';
}

bool applySwitch(SwitchContext& context, std::string_view token, bool fromConfigFile) {
  if (!token.starts_with('/')) return false;
  std::string_view body = token.substr(1);
  for (const SwitchRule& rule : kSwitchRules) {
    if (!ruleMatches(rule, body)) continue;
    if (!sourceAllows(rule.source, fromConfigFile)) return false;
    if (rule.accepts != nullptr && !rule.accepts(body.substr(1))) return false;
    rule.apply(context, rule.form == SwitchForm::exact ? std::string_view() : body.substr(1));
    return true;
  }
  return false;
}

}  // namespace zeph
