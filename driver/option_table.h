#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/scan_options.h"

namespace zeph {

// What a switch or option can change in the scan's settings: the options, and the window height
// that "/p0" turns into a page length.
struct SwitchContext {
  ScanOptions& options;
  int windowHeight = 25;
};

// How `--color` asked for colours.
enum class ColorChoice { unset, automatic, always, never };

// What the run itself does with the command line beyond the scan's settings. Only the command
// line sets these, so they are known before the configuration file is read.
struct RunChoices {
  ColorChoice color = ColorChoice::unset;
  bool quiet = false;
  bool noConfig = false;
  bool noProgress = false;
  bool showHelp = false;
  bool showVersion = false;
  // "--dump-catalogue": the pattern file to compile and write out (empty: the shipped main.pat).
  std::optional<std::string> dumpCatalogue;

  bool operator==(const RunChoices&) const = default;
};

// Where a switch is taken from.
enum class OptionSource { both, configFileOnly, commandLineOnly };

// Whether a dash option takes a value: none, one it must have (attached, after "=", or the next
// argument), or one it may have (only attached or after "=").
enum class DashValue { none, required, optional };

// How a value reads, beyond where it is written. The slash form keeps the switches' own reading
// (numbers as atoi reads them, text with the quote rule); the dash form reads values as given
// (numbers of digits only).
enum class ValueRule {
  none,    // no value: a slash switch is its word alone
  number,  // a decimal number
  text,    // any text, also none
  path,    // a name as given, never empty
  word,    // one of the row's words, in any case
};

// A word a value may be, and the number it stands for (an enum's value).
struct OptionWord {
  std::string_view word;
  std::int32_t meaning;
};

// A value as read: `number` for numbers and words, `text` for texts and paths.
struct OptionValue {
  std::int32_t number = 0;
  std::string text;
};

// One option of the option table, in both its forms, with what it sets and its help.
struct OptionRow {
  // The slash switch: its word ("c", "nu", or one letter that a value follows); empty: none.
  std::string_view slash = {};
  OptionSource source = OptionSource::both;
  // The dash forms: a short letter (0: none) and a long name (empty: none).
  char letter = 0;
  std::string_view name = {};
  DashValue dashValue = DashValue::none;
  ValueRule value = ValueRule::none;
  std::span<const OptionWord> words = {};
  // The least number the dash form takes.
  std::int32_t least = 0;
  // What the row sets: a scan setting, or a choice of the run; exactly one of them.
  void (*setOption)(SwitchContext& context, const OptionValue& value) = nullptr;
  void (*setChoice)(RunChoices& choices, const OptionValue& value) = nullptr;
  // The usage text's line: the value's placeholder after the switch ("[depth]"), the help, and
  // the line's place in the usage text (0: not listed). Rows of one place share its line.
  std::string_view slashPlaceholder = {};
  std::string_view slashHelp = {};
  int usagePlace = 0;
  // The help's line: the value's placeholder ("DEPTH") and the help, lines apart by "\n"; rows
  // whose help is that of the row before share its line; empty: not listed.
  std::string_view dashPlaceholder = {};
  std::string_view dashHelp = {};
};

// Every option, in the order the help lists the dash forms.
std::span<const OptionRow> optionTable();

// An option as read from a command line or a configuration file: its row and its value.
struct Setting {
  const OptionRow* row;
  OptionValue value;
};

// Reads a slash token (its leading "/" included) by the switches' grammar: the row whose word it
// is, and its value. Nothing when the token is no switch, or not one taken from that source.
std::optional<Setting> readSwitch(std::string_view token, bool fromConfigFile);

// The row of a dash option, by its long name or its letter.
const OptionRow* optionNamed(std::string_view name);
const OptionRow* optionLettered(char letter);

// Reads a dash option's value by the dash grammar; nothing when it is refused.
std::optional<OptionValue> readDashValue(const OptionRow& row, std::string_view text);

// Applies a setting to the scan's settings or to the run's choices, whichever its row sets.
void applySetting(const Setting& setting, SwitchContext& context, RunChoices& choices);

// The defaults.
ScanOptions defaultScanOptions();

// Whether the NO_COLOR environment variable is set and not empty: colours are then off, whatever
// the switches toggled, as for redirected output.
bool noColorRequested();

// Applies one switch token (its leading "/" included) from the configuration file or from the
// command line. Returns false, changing nothing, when the token is not accepted from that source;
// a switch that sets a choice of the run ("/nc") is accepted and changes no option. Prints
// nothing.
bool applySwitch(SwitchContext& context, std::string_view token, bool fromConfigFile);

}  // namespace zeph
