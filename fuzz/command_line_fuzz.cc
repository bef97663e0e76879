// Reads fuzzed command lines the ways the driver does and checks what the readers promise.
//
// The input split on NUL bytes is an argument list, read three ways:
// - as the masks form reads its leading switches (each applied until one is refused): a refused
//   switch changes nothing, only a token that begins with "/" is ever taken, the case of the
//   switch's letter does not matter, the source decides only for /m, /@ and /nc, and the values
//   stay within their bounds;
// - for its form: an argument list with "-" or a dash option before "--" takes the paths form;
// - as the paths form: at most one of help, version and a refusal ends the reading, and nothing
//   after it counts; every operand is an argument as it stands, in order; every switch it hands
//   on is taken by the switch reader (the driver applies them without looking); those the dash
//   options make carry plain decimal values, so a depth, a job count or a width from them is
//   never negative; the separator stays within its bound; and slash switches alone mean what
//   they mean before masks.
//
// The same bytes also describe a list of options (a choice of option, of spelling and a value
// each, and paths), written once with long names and "=" and once in the spellings chosen
// (short letters, clusters, values attached or in the next argument): both read the same.
//
// Operands that name something are looked up relative to an empty folder made for the run;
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
#include "driver/switches.h"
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

// Only /m is for the configuration file alone, only /@ and /nc for the command line alone.
bool sourceMatters(std::string_view token) {
  if (token.size() < 2) return false;
  char letter = platform::toLowerAscii(token[1]);
  return letter == 'm' || letter == '@' || isSlashWord(token, "nc");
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

bool isOneOf(const std::string& text, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// A switch a dash option made: /r, /j or /w with a plain number, /o with a format, or /@ with
// a list.
bool isMadeSwitch(std::string_view token) {
  if (token.size() < 2 || token[0] != '/') return false;
  std::string_view value = token.substr(2);
  switch (token[1]) {
    case 'r':
      return isPlainDecimal(value);
    case 'j':
    case 'w':
      return !value.empty() && isPlainDecimal(value);
    case 'o':
      return value == "text" || value == "json" || value == "csv";
    case '@':
      return !value.empty();
    default:
      return false;
  }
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
bool sameReading(const PathsCommandLine& a, const PathsCommandLine& b) {
  return a.error.empty() == b.error.empty() && a.switches == b.switches &&
         a.operands == b.operands && a.separator == b.separator && a.color == b.color &&
         a.brief == b.brief && a.content == b.content && a.quiet == b.quiet &&
         a.noConfig == b.noConfig && a.noProgress == b.noProgress && a.showHelp == b.showHelp &&
         a.showVersion == b.showVersion && a.dumpCatalogue == b.dumpCatalogue;
}

// Help, version and a refusal end the reading: what follows changes nothing, except that an
// option that ran out of arguments for its value gets one.
void checkReadingEnds(const std::vector<std::string>& arguments, const PathsCommandLine& line) {
  bool ended = line.showHelp || line.showVersion ||
               (!line.error.empty() && !line.error.ends_with("needs a value"));
  if (!ended) return;
  std::vector<std::string> longer = arguments;
  longer.insert(longer.end(), {"--bogus", "-V", "/x", "more"});
  PathsCommandLine longerRead = readPathsCommandLine(longer);
  require(sameReading(line, longerRead) && line.error == longerRead.error);
}

void checkPathsForm(const std::vector<std::string>& arguments, const Applied& masksRead) {
  PathsCommandLine line = readPathsCommandLine(arguments);
  int endings = int{line.showHelp} + int{line.showVersion} + int{!line.error.empty()};
  require(endings <= 1);
  require(isOrderedPart(line.operands, arguments));
  require(!line.separator || line.separator->size() <= kMaxDelimiterLength);
  checkReadingEnds(arguments, line);

  ScanOptions options = defaultScanOptions();
  for (const std::string& token : line.switches) {
    // Either a slash switch given as it stands, or one a dash option made.
    bool given = isOneOf(token, arguments);
    require(given || isMadeSwitch(token));
    Applied applied = applyTo(options, token, false);
    require(applied.taken);
    if (!given && token[1] == 'r') require(applied.options.recursionDepth >= 0);
    if (!given && token[1] == 'j') require(applied.options.scanThreads >= 0);
    if (!given && token[1] == 'w') require(applied.options.nameWidth >= 0);
    options = applied.options;
  }
  requireWithinBounds(options);
  require(options.defaultMask == defaultScanOptions().defaultMask);

  // Slash switches alone (none asking for the help, none skipping the configuration file, none
  // that could be a path) mean what they mean before masks.
  bool switchesAlone = std::all_of(arguments.begin(), arguments.end(), [](const std::string& a) {
    return a.starts_with('/') && !readsAsPath(a) && !isSlashWord(a, "?") && !isSlashWord(a, "h") &&
           !isSlashWord(a, "nc");
  });
  if (switchesAlone) {
    require(line.error.empty() == masksRead.taken);
    if (masksRead.taken) require(options == masksRead.options);
  }
}

// The options as the help lists them.
enum class ValueKind { none, required, optional };
struct Option {
  std::string_view longName;
  char letter;  // 0: none
  ValueKind value;
};
constexpr Option kOptions[] = {
    {"recursive", 'r', ValueKind::optional},
    {"jobs", 'j', ValueKind::required},
    {"width", 'w', ValueKind::required},
    {"separator", 'd', ValueKind::required},
    {"files-from", 'f', ValueKind::required},
    {"output", 0, ValueKind::required},
    {"json", 0, ValueKind::none},
    {"csv", 0, ValueKind::none},
    {"brief", 'b', ValueKind::none},
    {"mime-type", 'i', ValueKind::none},
    {"mime", 0, ValueKind::none},
    {"quiet", 'q', ValueKind::none},
    {"color", 0, ValueKind::optional},
    {"no-config", 0, ValueKind::none},
    {"no-progress", 0, ValueKind::none},
    {"dump-catalogue", 0, ValueKind::optional},
    {"help", 'h', ValueKind::none},
    {"version", 'V', ValueKind::none},
};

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

void addOption(TwoSpellings& lines, const Option& option, FuzzedDataProvider& input) {
  std::string name = "--" + std::string(option.longName);
  std::uint8_t spelling = input.ConsumeIntegral<std::uint8_t>();
  bool useLetter = option.letter != 0 && (spelling & 1);
  bool join = spelling & 2;
  if (option.value == ValueKind::none) {
    lines.longForm.push_back(name);
    if (useLetter) return addShort(lines, option.letter, std::nullopt, join);
    lines.chosen.push_back(name);
  } else if (option.value == ValueKind::required) {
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
    // Without "=" an optional value is never taken: only an empty one has other spellings.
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

void checkSpellings(FuzzedDataProvider& input) {
  TwoSpellings lines;
  while (input.remaining_bytes() > 0 && lines.chosen.size() < 32) {
    std::size_t pick = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kOptions));
    if (pick == std::size(kOptions)) {
      addOperand(lines, input);
    } else {
      addOption(lines, kOptions[pick], input);
    }
  }
  PathsCommandLine longRead = readPathsCommandLine(lines.longForm);
  PathsCommandLine chosenRead = readPathsCommandLine(lines.chosen);
  require(sameReading(longRead, chosenRead));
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
  static testing::TempDir emptyFolder;
  static const std::filesystem::path startFolder = std::filesystem::current_path();
  // Only while the input is read: libFuzzer names its corpus files relative to where it started.
  std::filesystem::current_path(emptyFolder.path());
  std::vector<std::string> arguments =
      argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  Applied masksRead = readAsMasksForm(arguments);
  checkForm(arguments);
  checkPathsForm(arguments, masksRead);
  FuzzedDataProvider input(data, size);
  checkSpellings(input);
  std::filesystem::current_path(startFolder);
  return 0;
}
