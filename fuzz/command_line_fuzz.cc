// Reads fuzzed command lines the ways the driver does and checks what the readers promise.
//
// The input split on NUL bytes is an argument list, read three ways:
// - switch by switch, as the configuration file and the masks form apply theirs (each applied
//   until one is refused): a refused switch changes nothing, only a token that begins with "/" is
//   ever taken, the case of the switch's letter does not matter, the source decides only for /m,
//   /@, /nc and the help switches, and the values stay within their bounds;
// - for its form: an argument list with "-" or a dash option before "--" takes the paths form;
// - as the command line: the masks form applies what the switch-by-switch reading applied and
//   leaves the rest as masks; the paths form ends at most one way (help, version or a refusal)
//   and nothing after it counts, every operand is an argument as it stands, in order, the
//   settings stay within their bounds, numbers from dash options alone are never negative, and
//   slash switches alone mean what they mean before masks (but for standard input named twice,
//   which only the paths form refuses).
//
// The same bytes also describe a list of the option table's dash options (a choice of option, of
// spelling and a value each, and paths), written once with long names and "=" and once in the
// spellings chosen (short letters, clusters, values attached or in the next argument): both read
// the same.
//
// Operands that name something are looked up relative to an empty directory made for the run;
// absolute ones are only looked up (stat), never opened.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/scan_options.h"
#include "driver/command_line.h"
#include "driver/option_table.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr int kWindowHeight = 25;

void requireWithinBounds(const ScanOptions& options) {
  require(options.delimiter.size() <= kMaxDelimiterLength);
  require(options.defaultMask.size() <= kMaxDefaultMaskLength);
  require(options.nameWidth <= kMaxNameWidth);
  for (const std::string& list : options.fileLists) require(!list.empty());
}

bool isSlashWord(std::string_view token, std::string_view word) {
  return token.size() == word.size() + 1 && token[0] == '/' &&
         platform::equalsIgnoringAsciiCase(token.substr(1), word);
}

// Only /m is for the configuration file alone, only /@, /nc, /? and /h for the command line
// alone.
bool sourceMatters(std::string_view token) {
  if (token.size() < 2) return false;
  char letter = platform::toLowerAscii(token[1]);
  return letter == 'm' || letter == '@' || isSlashWord(token, "nc") || isSlashWord(token, "?") ||
         isSlashWord(token, "h");
}

std::string withLetterCaseSwapped(std::string token) {
  char& letter = token[1];
  if (letter >= 'a' && letter <= 'z')
    letter = static_cast<char>(letter - 'a' + 'A');
  else if (letter >= 'A' && letter <= 'Z')
    letter = static_cast<char>(letter - 'A' + 'a');
  return token;
}

struct Applied {
  bool taken;
  ScanOptions options;
};

Applied applyTo(const ScanOptions& before, std::string_view token, bool fromConfigFile) {
  Applied result{false, before};
  SwitchContext context{result.options, kWindowHeight};
  result.taken = applySwitch(context, token, fromConfigFile);
  if (!result.taken) require(result.options == before);
  return result;
}

// The masks form: the leading switches one by one, until one is refused. Returns whether all
// were taken, and the options they made.
Applied readAsMasksForm(const std::vector<std::string>& arguments) {
  Applied run{true, defaultScanOptions()};
  for (const std::string& argument : arguments) {
    Applied applied = applyTo(run.options, argument, false);
    if (!argument.starts_with('/')) {
      require(!applied.taken);
      break;
    }
    if (argument.size() >= 2) {
      Applied swapped = applyTo(run.options, withLetterCaseSwapped(argument), false);
      require(swapped.taken == applied.taken && swapped.options == applied.options);
    }
    if (!sourceMatters(argument)) {
      Applied fromFile = applyTo(run.options, argument, true);
      require(fromFile.taken == applied.taken && fromFile.options == applied.options);
    }
    if (!applied.taken) return {false, run.options};
    requireWithinBounds(applied.options);
    run.options = applied.options;
  }
  return run;
}

bool isDashOptionOrStandardInput(std::string_view argument) {
  return argument.starts_with('-') && argument != "--" && argument != "--update-datafile";
}

void checkForm(const std::vector<std::string>& arguments) {
  CommandForm form = commandFormOf(arguments);
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (isDashOptionOrStandardInput(argument)) require(form == CommandForm::paths);
  }
}

bool isPlainDecimal(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isOrderedPart(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  auto from = whole.begin();
  for (const std::string& item : part) {
    from = std::find(from, whole.end(), item);
    if (from == whole.end()) return false;
    ++from;
  }
  return true;
}

// Everything but the words of a refusal.
bool sameReading(const CommandLine& a, const CommandLine& b) {
  if (a.form != b.form || a.error.empty() != b.error.empty() || a.operands != b.operands ||
      !(a.choices == b.choices) || a.settings.size() != b.settings.size()) {
    return false;
  }
  for (std::size_t at = 0; at < a.settings.size(); ++at) {
    const Setting& x = a.settings[at];
    const Setting& y = b.settings[at];
    if (x.row != y.row || x.value.number != y.value.number || x.value.text != y.value.text) {
      return false;
    }
  }
  return true;
}

// The settings applied to the defaults, until a refused one; whether none was refused.
Applied applied(const CommandLine& line) {
  Applied result{true, defaultScanOptions()};
  SwitchContext context{result.options, kWindowHeight};
  RunChoices choices;
  for (const Setting& setting : line.settings) {
    if (setting.row == nullptr) return {false, result.options};
    applySetting(setting, context, choices);
  }
  require(choices == RunChoices{});
  return result;
}

// The masks form: the settings are the switches as applied one by one, the masks what follows
// them.
void checkMasksForm(const std::vector<std::string>& arguments, const CommandLine& line,
                    const Applied& masksRead) {
  require(line.error.empty());
  require(line.operands.size() <= arguments.size());
  require(std::equal(line.operands.rbegin(), line.operands.rend(), arguments.rbegin()));
  // "/nc" makes a later help switch a bad switch, which alone it is not.
  if (line.choices.showHelp || line.choices.noConfig) return;
  Applied read = applied(line);
  require(read.taken == masksRead.taken);
  require(read.options == masksRead.options);
}

// Help, version and a refusal end the reading: what follows changes nothing, except that an
// option that ran out of arguments for its value gets one. Standard input named twice is found
// once the whole line is read, so more arguments may find another fault first.
void checkReadingEnds(const std::vector<std::string>& arguments, const CommandLine& line) {
  bool ended = line.choices.showHelp || line.choices.showVersion ||
               (!line.error.empty() && !line.error.ends_with("needs a value") &&
                !line.error.starts_with("standard input"));
  if (!ended) return;
  std::vector<std::string> longer = arguments;
  longer.insert(longer.end(), {"--bogus", "-V", "/x", "more"});
  CommandLine longerRead = readCommandLine(longer);
  require(sameReading(line, longerRead) && line.error == longerRead.error);
}

void checkPathsForm(const std::vector<std::string>& arguments, const CommandLine& line) {
  int endings =
      int{line.choices.showHelp} + int{line.choices.showVersion} + int{!line.error.empty()};
  require(endings <= 1);
  require(isOrderedPart(line.operands, arguments));
  checkReadingEnds(arguments, line);
  Applied read = applied(line);
  require(read.taken);
  requireWithinBounds(read.options);
  require(read.options.defaultMask == defaultScanOptions().defaultMask);
  bool slashGiven = std::any_of(arguments.begin(), arguments.end(),
                                [](const std::string& a) { return a.starts_with('/'); });
  if (!slashGiven) {
    require(read.options.recursionDepth >= -1);
    require(read.options.scanThreads >= 0);
    require(read.options.nameWidth >= 0);
  }
}

// Slash switches alone (none asking for the help, none skipping the configuration file, none
// that could be a path) mean in the paths form what they mean before masks.
void checkSwitchesInPathsForm(const std::vector<std::string>& arguments, const Applied& masksRead) {
  bool switchesAlone = std::all_of(arguments.begin(), arguments.end(), [](const std::string& a) {
    return a.starts_with('/') && !readsAsPath(a) && !isSlashWord(a, "?") && !isSlashWord(a, "h") &&
           !isSlashWord(a, "nc");
  });
  if (!switchesAlone) return;
  std::vector<std::string> inPathsForm = arguments;
  inPathsForm.push_back("--no-progress");
  CommandLine line = readCommandLine(inPathsForm);
  require(line.form == CommandForm::paths);
  // The paths form refuses standard input named twice; the masks form, older, reads it once.
  if (masksRead.taken && line.error.starts_with("standard input")) {
    const std::vector<std::string>& lists = masksRead.options.fileLists;
    require(std::count(lists.begin(), lists.end(), "-") > 1);
    return;
  }
  require(line.error.empty() == masksRead.taken);
  if (masksRead.taken) require(applied(line).options == masksRead.options);
}

void checkCommandLine(const std::vector<std::string>& arguments, const Applied& masksRead) {
  CommandLine line = readCommandLine(arguments);
  require(line.form == commandFormOf(arguments));
  if (line.form == CommandForm::masks) {
    checkMasksForm(arguments, line, masksRead);
  } else {
    checkPathsForm(arguments, line);
  }
  checkSwitchesInPathsForm(arguments, masksRead);
}

// Values the fuzzer would take long to spell, mixed with its own.
std::string valueFrom(FuzzedDataProvider& input) {
  constexpr std::string_view kWords[] = {"4",    "0",     "2147483648", "text", "json", "csv",
                                         "auto", "never", "always",     "-",    "--",   "x=y"};
  if (input.ConsumeBool())
    return std::string(kWords[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kWords) - 1)]);
  return input.ConsumeRandomLengthString(12);
}

struct TwoSpellings {
  std::vector<std::string> longForm;
  std::vector<std::string> chosen;
  // Whether the last argument of `chosen` is a cluster of letters that take no value, which the
  // next short option may join.
  bool openCluster = false;
};

void addShort(TwoSpellings& lines, char letter, std::optional<std::string> value, bool join) {
  if (join && lines.openCluster) {
    lines.chosen.back() += letter;
  } else {
    lines.chosen.push_back(std::string("-") + letter);
  }
  lines.openCluster = !value.has_value();
  if (!value) return;
  if (!value->empty() && join) {
    lines.chosen.back() += *value;
  } else {
    lines.chosen.push_back(*value);
  }
}

void addOption(TwoSpellings& lines, const OptionRow& option, FuzzedDataProvider& input) {
  std::string name = "--" + std::string(option.name);
  std::uint8_t spelling = input.ConsumeIntegral<std::uint8_t>();
  bool useLetter = option.letter != 0 && (spelling & 1);
  bool join = spelling & 2;
  if (option.dashValue == DashValue::none) {
    lines.longForm.push_back(name);
    if (useLetter) return addShort(lines, option.letter, std::nullopt, join);
    lines.chosen.push_back(name);
  } else if (option.dashValue == DashValue::required) {
    std::string value = valueFrom(input);
    lines.longForm.push_back(name + "=" + value);
    if (useLetter) return addShort(lines, option.letter, value, join);
    if (join) {
      lines.chosen.push_back(name + "=" + value);
    } else {
      lines.chosen.push_back(name);
      lines.chosen.push_back(value);
    }
  } else {
    std::string value = (spelling & 4) ? valueFrom(input) : std::string();
    lines.longForm.push_back(name + "=" + value);
    // Without "=" an optional value is taken only attached to its letter, and only a number.
    if (useLetter && !value.empty() && isPlainDecimal(value)) {
      return addShort(lines, option.letter, value, true);
    }
    if (!value.empty() || !(spelling & 8)) {
      lines.chosen.push_back(name + "=" + value);
    } else if (useLetter) {
      return addShort(lines, option.letter, std::nullopt, join);
    } else {
      lines.chosen.push_back(name);
    }
  }
  lines.openCluster = false;
}

void addOperand(TwoSpellings& lines, FuzzedDataProvider& input) {
  // A name that is neither an option nor a switch.
  std::string operand = input.ConsumeBool() ? "-" : "p" + input.ConsumeRandomLengthString(6);
  lines.longForm.push_back(operand);
  lines.chosen.push_back(operand);
  lines.openCluster = false;
}

// The options of the table that have a dash form.
std::vector<const OptionRow*> dashOptions() {
  std::vector<const OptionRow*> rows;
  for (const OptionRow& row : optionTable()) {
    if (!row.name.empty()) rows.push_back(&row);
  }
  return rows;
}

void checkSpellings(FuzzedDataProvider& input) {
  static const std::vector<const OptionRow*> options = dashOptions();
  TwoSpellings lines;
  while (input.remaining_bytes() > 0 && lines.chosen.size() < 32) {
    std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, options.size());
    if (pick == options.size()) {
      addOperand(lines, input);
    } else {
      addOption(lines, *options[pick], input);
    }
  }
  require(sameReading(readCommandLine(lines.longForm), readCommandLine(lines.chosen)));
}

std::vector<std::string> argumentsOf(std::string_view bytes) {
  std::vector<std::string> arguments;
  if (bytes.empty()) return arguments;
  for (;;) {
    std::size_t end = bytes.find('\0');
    arguments.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return arguments;
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zeph;
  static testing::TempDir emptyDirectory;
  static const std::filesystem::path startDirectory = std::filesystem::current_path();
  // Only while the input is read: libFuzzer names its corpus files relative to where it started.
  std::filesystem::current_path(emptyDirectory.path());
  std::vector<std::string> arguments =
      argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  Applied masksRead = readAsMasksForm(arguments);
  checkForm(arguments);
  checkCommandLine(arguments, masksRead);
  FuzzedDataProvider input(data, size);
  checkSpellings(input);
  std::filesystem::current_path(startDirectory);
  return 0;
}
