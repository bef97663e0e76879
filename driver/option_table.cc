/*
 * Holds one table of every option, in both its slash-switch and dash forms, and reads tokens
 * against it. readSwitch reads a whole "/x..." token: it scans the rows in order for the first
 * whose switch word matches, checks that the token's source may set it, and reads the value by the
 * slash rules. The dash form is read in two steps: optionNamed or optionLettered finds the row,
 * and readDashValue reads its value by stricter rules. Either way the result is a Setting pointing
 * into the static table, which applySetting hands to the row's setOption or setChoice function
 * pointer. The rows write ScanOptions through a SwitchContext, so the context's window height must
 * be set before a "/p0" is applied.
 */
#include "driver/option_table.h"

#include <algorithm>
#include <cstdlib>

#include "platform/decimal.h"
#include "platform/text.h"

namespace zeph {

namespace {

// Copies at most `bound` leading bytes, so a longer delimiter or mask is cut rather than refused;
// a shorter text is copied whole.
std::string bounded(std::string_view text, std::size_t bound) {
  return std::string(text.substr(0, std::min(text.size(), bound)));
}

// Each meaning is the OutputFormat value cast to an integer, which setOutput casts back;
// wordMeaning ignores case here, so "JSON" reads as json.
constexpr OptionWord kOutputFormats[] = {
    {"text", static_cast<std::int32_t>(OutputFormat::text)},
    {"json", static_cast<std::int32_t>(OutputFormat::json)},
    {"csv", static_cast<std::int32_t>(OutputFormat::csv)},
};

// "--color" alone asks for colours.
constexpr OptionWord kColorWords[] = {
    {"", static_cast<std::int32_t>(ColorChoice::always)},
    {"always", static_cast<std::int32_t>(ColorChoice::always)},
    {"never", static_cast<std::int32_t>(ColorChoice::never)},
    {"auto", static_cast<std::int32_t>(ColorChoice::automatic)},
};

// Reached only through the "o"/"output" row, whose word rule limits v.number to one of
// kOutputFormats' meanings.
void setOutput(SwitchContext& c, const OptionValue& v) {
  c.options.outputFormat = static_cast<OutputFormat>(v.number);
}

void setHelp(RunChoices& choices, const OptionValue&) {
  choices.showHelp = true;
}

// The order matters twice: the help lists the dash forms in this order, and readSwitch takes the
// first row whose switch matches, so a valued one-letter switch shadows any later row whose word
// begins with that letter.
constexpr OptionRow kOptionTable[] = {
    {.slash = "r",
     .letter = 'r',
     .name = "recursive",
     .dashValue = DashValue::optional,
     .value = ValueRule::number,
     .setOption = [](SwitchContext& c,
                     const OptionValue& v) { c.options.recursionDepth = v.number; },
     .slashPlaceholder = "[depth]",
     .slashHelp = "recursive scan,",
     .usagePlace = 5,
     .dashPlaceholder = "DEPTH",
     .dashHelp = "scan directories recursively (DEPTH levels, the first included)"},
    {.slash = "j",
     .letter = 'j',
     .name = "jobs",
     .dashValue = DashValue::required,
     .value = ValueRule::number,
     // "/j0" asks for the machine's choice; a job count of 0 is no count.
     .least = 1,
     .setOption = [](SwitchContext& c, const OptionValue& v) { c.options.scanThreads = v.number; },
     .slashPlaceholder = "[N]",
     .slashHelp = "identify N files at a time,",
     .usagePlace = 4,
     .dashPlaceholder = "N",
     .dashHelp = "identify N files at a time"},
    {.letter = 'b',
     .name = "brief",
     .setOption = [](SwitchContext& c, const OptionValue&) { c.options.brief = true; },
     .dashHelp = "the result text alone, one per line"},
    {.slash = "v",
     .letter = 'v',
     .name = "detail",
     .setOption = [](SwitchContext& c, const OptionValue&) { c.options.showDetail = true; },
     .slashHelp = "show the detail (processor, linking, ...),",
     .usagePlace = 14,
     .dashHelp = "the result text followed by its detail (processor, linking, ...)"},
    {.letter = 'i',
     .name = "mime-type",
     .setOption = [](SwitchContext& c,
                     const OptionValue&) { c.options.resultContent = ResultContent::mimeType; },
     .dashHelp = "the MIME type in place of the result text"},
    {.name = "mime",
     .setOption =
         [](SwitchContext& c, const OptionValue&) {
           // Has no slash or letter, so only "--mime" reaches it; this row and "-i" write the same
           // field, so whichever comes last wins.
           c.options.resultContent = ResultContent::mimeWithParameters;
         },
     .dashHelp = "the MIME type with its parameters (charset=...)"},
    {.letter = 'q',
     .name = "quiet",
     .setChoice = [](RunChoices& r, const OptionValue&) { r.quiet = true; },
     .dashHelp = "no banner and no formats phase"},
    {.name = "json",
     .setOption = [](SwitchContext& c,
                     const OptionValue&) { c.options.outputFormat = OutputFormat::json; },
     .dashHelp = "JSON Lines or CSV records"},
    {.name = "csv",
     .setOption = [](SwitchContext& c,
                     const OptionValue&) { c.options.outputFormat = OutputFormat::csv; },
     .dashHelp = "JSON Lines or CSV records"},
    {.slash = "o",
     .name = "output",
     .dashValue = DashValue::required,
     .value = ValueRule::word,
     .words = kOutputFormats,
     .setOption = setOutput,
     .slashPlaceholder = "<format>",
     .slashHelp = "output format: text, json (JSON Lines) or csv,",
     .usagePlace = 12,
     .dashPlaceholder = "FORMAT",
     .dashHelp = "text, json or csv"},
    // A list is read as given, never quoted or cut: its name may hold any byte.
    {.slash = "@",
     .source = OptionSource::commandLineOnly,
     .letter = 'f',
     .name = "files-from",
     .dashValue = DashValue::required,
     .value = ValueRule::path,
     .setOption = [](SwitchContext& c,
                     const OptionValue& v) { c.options.fileLists.push_back(v.text); },
     .slashPlaceholder = "<file>",
     .slashHelp = "identify the paths listed in file (\"-\": standard input),",
     .usagePlace = 13,
     .dashPlaceholder = "FILE",
     .dashHelp = "identify the paths listed in FILE (\"-\": standard input),\n"
                 "one per line or NUL-separated"},
    {.slash = "w",
     .letter = 'w',
     .name = "width",
     .dashValue = DashValue::required,
     .value = ValueRule::number,
     .setOption =
         [](SwitchContext& c, const OptionValue& v) {
           // A width above kMaxNameWidth is cut to it rather than refused, in either form.
           c.options.nameWidth = std::min(v.number, kMaxNameWidth);
         },
     .slashPlaceholder = "[width]",
     .slashHelp = "set output width of file name,",
     .usagePlace = 9,
     .dashPlaceholder = "N",
     .dashHelp = "width of the name column"},
    {.slash = "d",
     .letter = 'd',
     .name = "separator",
     .dashValue = DashValue::required,
     .value = ValueRule::text,
     .setOption =
         [](SwitchContext& c, const OptionValue& v) {
           // The slash form has already lost its quotes through unquoted, while the dash form
           // gives the text as typed; both are then cut to kMaxDelimiterLength bytes.
           c.options.delimiter = bounded(v.text, kMaxDelimiterLength);
         },
     .slashPlaceholder = "[string]",
     .slashHelp = "set delimiter string,",
     .usagePlace = 2,
     .dashPlaceholder = "TEXT",
     .dashHelp = "text between the name and the result"},
    {.name = "color",
     .dashValue = DashValue::optional,
     .value = ValueRule::word,
     .words = kColorWords,
     .setChoice = [](RunChoices& r,
                     const OptionValue& v) { r.color = static_cast<ColorChoice>(v.number); },
     .dashPlaceholder = "WHEN",
     .dashHelp = "colours: auto (the default), always or never"},
    // The driver looks for it before the configuration file is read.
    {.slash = "nc",
     .source = OptionSource::commandLineOnly,
     .name = "no-config",
     .setChoice = [](RunChoices& r, const OptionValue&) { r.noConfig = true; },
     .slashHelp = "don't use config file,",
     .usagePlace = 10,
     .dashHelp = "don't read zeph.cfg"},
    {.name = "no-progress",
     .setChoice = [](RunChoices& r, const OptionValue&) { r.noProgress = true; },
     .dashHelp = "no progress line on standard error"},
    {.name = "dump-catalogue",
     .dashValue = DashValue::optional,
     .value = ValueRule::text,
     .setChoice = [](RunChoices& r, const OptionValue& v) { r.dumpCatalogue = v.text; },
     .dashPlaceholder = "FILE",
     .dashHelp = "identify nothing: write the formats compiled from FILE (the\n"
                 "shipped main.pat without it) and the diagnostics as JSON Lines"},
    {.slash = "?",
     .source = OptionSource::commandLineOnly,
     .letter = 'h',
     .name = "help",
     .setChoice = setHelp,
     .slashHelp = "show this help.",
     .usagePlace = 15,
     .dashHelp = "show this help"},
    {.letter = 'V',
     .name = "version",
     .setChoice = [](RunChoices& r, const OptionValue&) { r.showVersion = true; },
     .dashHelp = "show the version"},
    // The switches alone.
    {.slash = "h",
     .source = OptionSource::commandLineOnly,
     .setChoice = setHelp,
     .slashHelp = "show this help.",
     .usagePlace = 15},
    {.slash = "c",
     .setOption = [](SwitchContext& c,
                     const OptionValue&) { c.options.colorOutput = !c.options.colorOutput; },
     .slashHelp = "not colored output,",
     .usagePlace = 1},
    {.slash = "f",
     .setOption =
         [](SwitchContext& c, const OptionValue&) {
           // A toggle, unlike "/u": "/f /f" leaves the pause as it was before, whether that came
           // from the defaults or from the configuration file.
           c.options.pauseWhenFinished = !c.options.pauseWhenFinished;
         },
     .slashHelp = "make pause when finished,",
     .usagePlace = 3},
    {.slash = "p",
     .value = ValueRule::number,
     .setOption =
         [](SwitchContext& c, const OptionValue& v) {
           // A value of 0 means one line less than the window: with SwitchContext's default
           // windowHeight of 25, pauseEvery becomes 24.
           c.options.pauseEvery = v.number == 0 ? c.windowHeight - 1 : v.number;
         },
     .slashPlaceholder = "[N]",
     .slashHelp = "make pauses after every N lines,",
     .usagePlace = 6},
    // Not a toggle: repeating it leaves the detection off.
    {.slash = "u",
     .setOption = [](SwitchContext& c, const OptionValue&) { c.options.textDetection = false; },
     .slashHelp = "don't use text/binary detection,",
     .usagePlace = 7},
    {.slash = "nk",
     .name = "no-text-kinds",
     .setOption = [](SwitchContext& c, const OptionValue&) { c.options.textKinds = false; },
     .slashHelp = "don't name the kinds of texts (JSON, Python, ...),",
     .usagePlace = 8,
     .dashHelp = "texts stay \"Text file\" results: no language, data or markup kind"},
    {.slash = "nu",
     .setOption =
         [](SwitchContext& c, const OptionValue&) {
           // A toggle like "/f"; there is no dash form, so only a slash switch, on the command
           // line or in the configuration file, flips the check.
           c.options.checkPatternFiles = !c.options.checkPatternFiles;
         },
     .slashHelp = "don't check patterns files for changes,",
     .usagePlace = 11},
    {.slash = "m",
     .source = OptionSource::configFileOnly,
     .value = ValueRule::text,
     .setOption =
         [](SwitchContext& c, const OptionValue& v) {
           // This row is for the configuration file only, so readSwitch refuses "/m..." on the
           // command line; the mask is cut to kMaxDefaultMaskLength bytes.
           c.options.defaultMask = bounded(v.text, kMaxDefaultMaskLength);
         }},
};

// A row marked for both sources is always allowed; each of the other two markings allows exactly
// one source.
bool sourceAllows(OptionSource source, bool fromConfigFile) {
  if (source == OptionSource::configFileOnly) return fromConfigFile;
  if (source == OptionSource::commandLineOnly) return !fromConfigFile;
  return true;
}

// A switch of a value is its letter and the value after it; any other is its word alone.
bool switchMatches(const OptionRow& row, std::string_view body) {
  // A row with only dash forms never matches a slash token.
  if (row.slash.empty()) return false;
  // A valueless switch must be the whole body, compared ignoring ASCII case, so "/NC" reads as
  // "nc" while "/ncx" is not "nc".
  if (row.value == ValueRule::none) return platform::equalsIgnoringAsciiCase(body, row.slash);
  // A valued switch matches on its first character alone, lowered; the rest of the body is its
  // value, so "/W30" matches "w" with the value text "30".
  return !body.empty() && platform::toLowerAscii(body.front()) == row.slash.front();
}

// Returns the meaning of the first word equal to the text ignoring ASCII case; a row without words
// refuses every text.
std::optional<std::int32_t> wordMeaning(const OptionRow& row, std::string_view text) {
  for (const OptionWord& word : row.words) {
    if (platform::equalsIgnoringAsciiCase(text, word.word)) return word.meaning;
  }
  return std::nullopt;
}

// A value that starts with a double quote loses that quote and the token's last character,
// whatever it is, so that "/d": "" sets the delimiter to ": ".
std::string_view unquoted(std::string_view text) {
  if (text.starts_with('"')) {
    // A lone quote gives the empty text; `"abc`, four characters with only an opening quote, gives
    // "ab".
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
  }
  return text;
}

// A path and a value's word read the same in both forms: a path is never empty, and a word is
// one of the row's words in any case.
std::optional<OptionValue> readPathOrWord(const OptionRow& row, std::string_view text) {
  OptionValue value;
  if (row.value == ValueRule::path) {
    // An empty path is refused in both forms, so "/@" alone or "--files-from=" is no setting.
    if (text.empty()) return std::nullopt;
    value.text = text;
    return value;
  }
  // Only word rows reach this point; a text that is not among the row's words is refused.
  std::optional<std::int32_t> meaning = wordMeaning(row, text);
  if (!meaning) return std::nullopt;
  value.number = *meaning;
  return value;
}

// The slash grammar: numbers get no digit check and no lower bound, and text loses its quotes;
// paths and words read as in the dash form.
std::optional<OptionValue> readSwitchValue(const OptionRow& row, std::string_view text) {
  OptionValue value;
  switch (row.value) {
    case ValueRule::none:
      break;
    case ValueRule::number:
      // There is no `least` check here, so "/j0" is accepted with 0, while readDashValue refuses
      // "--jobs=0".
      value.number = platform::readSwitchNumber(text);
      break;
    case ValueRule::text:
      value.text = unquoted(text);
      break;
    case ValueRule::path:
    case ValueRule::word:
      return readPathOrWord(row, text);
  }
  return value;
}

// Rejects the empty text and any sign or space, so "--jobs=+4" and "--jobs= 4" are both refused.
bool isAllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::span<const OptionRow> optionTable() {
  return kOptionTable;
}

std::optional<Setting> readSwitch(std::string_view token, bool fromConfigFile) {
  if (!token.starts_with('/')) return std::nullopt;
  std::string_view body = token.substr(1);
  for (const OptionRow& row : kOptionTable) {
    if (!switchMatches(row, body)) continue;
    // The first matching row decides: if its source refuses the token, the search ends with
    // nothing and no later row is tried.
    if (!sourceAllows(row.source, fromConfigFile)) return std::nullopt;
    // Drops the matched first character. For a valueless row such as "nc" the remaining "c" is
    // passed but ignored; for a valued row it is the value, so "/r3" gives "3".
    std::optional<OptionValue> value = readSwitchValue(row, body.substr(1));
    if (!value) return std::nullopt;
    // The row pointer points into the static table, so a Setting stays valid for the whole
    // process.
    return Setting{&row, std::move(*value)};
  }
  return std::nullopt;
}

const OptionRow* optionNamed(std::string_view name) {
  for (const OptionRow& row : kOptionTable) {
    // The match is exact and case-sensitive; the empty check keeps a lookup of "" from returning
    // the first row without a name.
    if (!row.name.empty() && row.name == name) return &row;
  }
  return nullptr;
}

const OptionRow* optionLettered(char letter) {
  for (const OptionRow& row : kOptionTable) {
    // The same guard for letters, where 0 marks a row with no short form.
    if (row.letter != 0 && row.letter == letter) return &row;
  }
  return nullptr;
}

// The dash grammar: text as typed with no quote rule, and numbers of digits only that are at least
// the row's `least`.
std::optional<OptionValue> readDashValue(const OptionRow& row, std::string_view text) {
  OptionValue value;
  switch (row.value) {
    case ValueRule::none:
    case ValueRule::text:
      value.text = text;
      break;
    case ValueRule::number:
      // An optional number given empty ("--recursive=") is no number, as without "=".
      if (text.empty() && row.dashValue == DashValue::optional) break;
      if (!isAllDigits(text)) return std::nullopt;
      value.number = platform::readSwitchNumber(text);
      // For "--jobs=0" the digits pass, but 0 is below the row's least of 1, so the value is
      // refused.
      if (value.number < row.least) return std::nullopt;
      break;
    case ValueRule::path:
    case ValueRule::word:
      return readPathOrWord(row, text);
  }
  return value;
}

// Runs the row's scan setter and its choice setter, each only when it is present.
void applySetting(const Setting& setting, SwitchContext& context, RunChoices& choices) {
  if (setting.row->setOption != nullptr) setting.row->setOption(context, setting.value);
  if (setting.row->setChoice != nullptr) setting.row->setChoice(choices, setting.value);
}

ScanOptions defaultScanOptions() {
  return ScanOptions{};
}

bool noColorRequested() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor != nullptr && noColor[0] != '\0';
}

bool applySwitch(SwitchContext& context, std::string_view token, bool fromConfigFile) {
  std::optional<Setting> setting = readSwitch(token, fromConfigFile);
  if (!setting) return false;
  // Unlike applySetting, there is no RunChoices here, so a row that sets a choice of the run is
  // read and source-checked, and then its value is dropped.
  if (setting->row->setOption != nullptr) setting->row->setOption(context, setting->value);
  return true;
}

}  // namespace zeph
