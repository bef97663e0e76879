#include "driver/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/usage_text.h"
#include "platform/text.h"

namespace zeph {
namespace {

constexpr int kWindowHeight = 40;

// Each case applies its tokens, in order, to the defaults; `accepted` is the result of the last.
struct SwitchCase {
  std::vector<std::string> tokens;
  bool fromConfigFile;
  bool accepted;
  ScanOptions expected;
};

ScanOptions with(void (*change)(ScanOptions&)) {
  ScanOptions options;
  change(options);
  return options;
}

TEST(Switches, EveryRuleOfTheTable) {
  const ScanOptions defaults;
  const std::string longMask(40, 'm');
  const SwitchCase cases[] = {
      // Toggles: exactly the two characters, any case; twice cancels out.
      {{"/c"}, false, true, with([](ScanOptions& o) { o.colorOutput = false; })},
      {{"/C"}, true, true, with([](ScanOptions& o) { o.colorOutput = false; })},
      {{"/c", "/c"}, false, true, defaults},
      {{"/cx"}, false, false, defaults},
      {{"/f"}, false, true, with([](ScanOptions& o) { o.pauseWhenFinished = true; })},
      {{"/f", "/F"}, true, true, defaults},
      {{"/f1"}, true, false, defaults},
      {{"/nu"}, false, true, with([](ScanOptions& o) { o.checkPatternFiles = false; })},
      {{"/NU"}, true, true, with([](ScanOptions& o) { o.checkPatternFiles = false; })},
      {{"/nu", "/nU"}, false, true, defaults},
      {{"/n"}, false, false, defaults},
      {{"/nux"}, false, false, defaults},
      // "/nc" is the driver's; here it is only accepted from the command line.
      {{"/nc"}, false, true, defaults},
      {{"/NC"}, false, true, defaults},
      {{"/nc"}, true, false, defaults},
      // Text values with the quote rule and the 7 and 31 character cuts.
      {{"/d"}, false, true, with([](ScanOptions& o) { o.delimiter = ""; })},
      {{"/D -> "}, false, true, with([](ScanOptions& o) { o.delimiter = " -> "; })},
      {{"/d\"; \""}, false, true, with([](ScanOptions& o) { o.delimiter = "; "; })},
      {{"/d\"abc"}, true, true, with([](ScanOptions& o) { o.delimiter = "ab"; })},
      {{"/d\""}, true, true, with([](ScanOptions& o) { o.delimiter = ""; })},
      {{"/d\"\""}, true, true, with([](ScanOptions& o) { o.delimiter = ""; })},
      {{"/d123456789"}, false, true, with([](ScanOptions& o) { o.delimiter = "1234567"; })},
      {{"/d\"1234567890\""}, true, true, with([](ScanOptions& o) { o.delimiter = "1234567"; })},
      {{"/m*.txt"}, true, true, with([](ScanOptions& o) { o.defaultMask = "*.txt"; })},
      {{"/M\"a b\""}, true, true, with([](ScanOptions& o) { o.defaultMask = "a b"; })},
      {{"/m" + longMask}, true, true, with([](ScanOptions& o) {
         o.defaultMask = std::string(31, 'm');
       })},
      {{"/m*.txt"}, false, false, defaults},
      // Output formats: three words in any case, from both sources; the last one given wins.
      {{"/ojson"}, false, true, with([](ScanOptions& o) { o.outputFormat = OutputFormat::json; })},
      {{"/OCSV"}, true, true, with([](ScanOptions& o) { o.outputFormat = OutputFormat::csv; })},
      {{"/ocsv", "/oText"}, false, true, defaults},
      {{"/o"}, false, false, defaults},
      {{"/oxml"}, true, false, defaults},
      {{"/ojsonl"}, false, false, defaults},
      {{"/ojson", "/o json"}, false, false, with([](ScanOptions& o) {
         o.outputFormat = OutputFormat::json;
       })},
      // File lists: the command line only, any name taken as it is, each kept in order.
      {{"/@list", "/@-"}, false, true, with([](ScanOptions& o) {
         o.fileLists = {"list", "-"};
       })},
      {{"/@\"a b\""}, false, true, with([](ScanOptions& o) { o.fileLists = {"\"a b\""}; })},
      {{"/@"}, false, false, defaults},
      {{"/@list"}, true, false, defaults},
      // Numbers read the way atoi reads them; "/p" with 0 takes the window height.
      {{"/p"}, false, true, with([](ScanOptions& o) { o.pauseEvery = kWindowHeight - 1; })},
      {{"/p0"}, true, true, with([](ScanOptions& o) { o.pauseEvery = kWindowHeight - 1; })},
      {{"/p5"}, false, true, with([](ScanOptions& o) { o.pauseEvery = 5; })},
      {{"/P10x"}, false, true, with([](ScanOptions& o) { o.pauseEvery = 10; })},
      {{"/p-1"}, false, true, with([](ScanOptions& o) { o.pauseEvery = -1; })},
      {{"/r"}, false, true, with([](ScanOptions& o) { o.recursionDepth = 0; })},
      {{"/r1"}, false, true, with([](ScanOptions& o) { o.recursionDepth = 1; })},
      {{"/R-2"}, false, true, with([](ScanOptions& o) { o.recursionDepth = -2; })},
      {{"/j1"}, false, true, with([](ScanOptions& o) { o.scanThreads = 1; })},
      {{"/J8"}, true, true, with([](ScanOptions& o) { o.scanThreads = 8; })},
      {{"/j4", "/j"}, false, true, defaults},
      {{"/j-3"}, false, true, with([](ScanOptions& o) { o.scanThreads = -3; })},
      {{"/w"}, false, true, with([](ScanOptions& o) { o.nameWidth = 0; })},
      {{"/wx"}, false, true, with([](ScanOptions& o) { o.nameWidth = 0; })},
      {{"/w+12"}, false, true, with([](ScanOptions& o) { o.nameWidth = 12; })},
      {{"/w 7"}, true, true, with([](ScanOptions& o) { o.nameWidth = 7; })},
      {{"/w30", "/w10"}, false, true, with([](ScanOptions& o) { o.nameWidth = 10; })},
      // A width sizes every result line, and a configuration file can come from anywhere.
      {{"/w1024"}, true, true, with([](ScanOptions& o) { o.nameWidth = 1024; })},
      {{"/w1025"}, true, true, with([](ScanOptions& o) { o.nameWidth = kMaxNameWidth; })},
      {{"/w2147483647"}, true, true, with([](ScanOptions& o) { o.nameWidth = kMaxNameWidth; })},
      {{"/w99999999999"}, false, true, with([](ScanOptions& o) { o.nameWidth = kMaxNameWidth; })},
      {{"/w-99999999999"}, false, true, with([](ScanOptions& o) {
         o.nameWidth = std::numeric_limits<std::int32_t>::min();
       })},
      // The help switches choose what the run does, on the command line only.
      {{"/h"}, false, true, defaults},
      {{"/?"}, false, true, defaults},
      {{"/H"}, true, false, defaults},
      {{"/?"}, true, false, defaults},
      // Not switches at all.
      {{"/x"}, false, false, defaults},
      {{"/1"}, false, false, defaults},
      {{"/"}, false, false, defaults},
      {{"c"}, false, false, defaults},
      {{""}, true, false, defaults},
  };
  for (const SwitchCase& c : cases) {
    ScanOptions options;
    SwitchContext context{options, kWindowHeight};
    bool accepted = false;
    std::string label = (c.fromConfigFile ? "file:" : "command line:");
    for (const std::string& token : c.tokens) {
      accepted = applySwitch(context, token, c.fromConfigFile);
      label += " " + token;
    }
    EXPECT_EQ(accepted, c.accepted) << label;
    EXPECT_TRUE(options == c.expected) << label;
  }
}

TEST(Switches, UClearsTextDetectionAndRepeatingKeepsItOff) {
  for (bool fromConfigFile : {false, true}) {
    ScanOptions options;
    SwitchContext context{options, kWindowHeight};
    EXPECT_TRUE(applySwitch(context, "/u", fromConfigFile));
    EXPECT_FALSE(options.textDetection);
    EXPECT_TRUE(applySwitch(context, "/U", fromConfigFile));
    EXPECT_FALSE(options.textDetection);
    EXPECT_FALSE(applySwitch(context, "/ux", fromConfigFile));
  }
}

// The environment is applied after the switches (so "/c" cannot turn colours on under it); the
// defaults themselves leave colours on.
TEST(Switches, NoColorEnvironmentCountsOnlyWhenNotEmpty) {
  const char* saved = std::getenv("NO_COLOR");
  std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("NO_COLOR", "1", 1);
  EXPECT_TRUE(noColorRequested());
  EXPECT_TRUE(defaultScanOptions().colorOutput);
  ::setenv("NO_COLOR", "", 1);
  EXPECT_FALSE(noColorRequested());
  ::unsetenv("NO_COLOR");
  EXPECT_FALSE(noColorRequested());
  if (saved != nullptr) ::setenv("NO_COLOR", savedValue.c_str(), 1);
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

// The table itself: every row can be spelled, sets one thing, and no two rows share a spelling.
TEST(OptionTable, RowsAreWellFormed) {
  std::set<char> letters;
  std::set<std::string_view> names;
  for (const OptionRow& row : optionTable()) {
    std::string label = std::string(row.slash) + "|" + std::string(row.name);
    EXPECT_TRUE(!row.slash.empty() || !row.name.empty()) << label;
    EXPECT_NE(row.setOption == nullptr, row.setChoice == nullptr) << label;
    // A switch that takes a value is one letter, which no other switch begins with.
    if (row.value != ValueRule::none) {
      EXPECT_LE(row.slash.size(), 1u) << label;
    }
    for (const OptionRow& other : optionTable()) {
      if (&other == &row || row.slash.empty() || other.slash.empty()) continue;
      if (row.value != ValueRule::none) {
        EXPECT_NE(platform::toLowerAscii(other.slash[0]), row.slash[0]) << label;
      } else if (other.value == ValueRule::none) {
        EXPECT_FALSE(platform::equalsIgnoringAsciiCase(row.slash, other.slash)) << label;
      }
    }
    if (row.letter != 0) {
      EXPECT_TRUE(letters.insert(row.letter).second) << label;
    }
    if (!row.name.empty()) {
      EXPECT_TRUE(names.insert(row.name).second) << label;
    }
    EXPECT_EQ(row.dashValue != DashValue::none, row.value != ValueRule::none && !row.name.empty())
        << label;
    EXPECT_EQ(row.words.empty(), row.value != ValueRule::word) << label;
    // The configuration file holds switches; the choices of the run are the command line's.
    if (row.source == OptionSource::configFileOnly) {
      EXPECT_TRUE(row.name.empty()) << label;
    }
    if (row.setChoice != nullptr && !row.slash.empty()) {
      EXPECT_NE(row.source, OptionSource::both) << label;
    }
    // Every dash option is in the help, every switch but the configuration file's in the usage.
    if (!row.name.empty()) {
      EXPECT_FALSE(row.dashHelp.empty()) << label;
    }
    if (!row.slash.empty()) {
      EXPECT_EQ(row.usagePlace != 0, row.source != OptionSource::configFileOnly) << label;
    }
  }
}

// An entry of a man page's section: the line after ".TP", its arguments joined as groff shows
// them, without escapes ("-r, --recursive[=depth]"), and whether its macro gives a value in
// italics (".BI /d string").
struct ManEntry {
  std::string text;
  bool italicValue;
};

std::string unescapedRoff(std::string line) {
  std::string text;
  bool quoted = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && at + 1 < line.size() && line[at + 1] == 'f') {
      at += 2;  // a font change: \fI, \fP, \fB
    } else if (c == '\\' && at + 1 < line.size()) {
      text += line[++at];
    } else if (c != ' ' || quoted) {
      text += c;
    }
  }
  return text;
}

std::vector<ManEntry> manEntries(const std::string& section) {
  std::ifstream page(std::string(ZEPH_SOURCE_DIR) + "/doc/zeph.1");
  std::vector<ManEntry> entries;
  std::string line;
  bool inside = false;
  bool entryNext = false;
  while (std::getline(page, line)) {
    if (line.starts_with(".SH ")) inside = line == ".SH " + section;
    if (!inside) continue;
    if (entryNext) {
      std::size_t macroEnd = line.find(' ');
      std::string macro = line.substr(0, macroEnd);
      std::string arguments = line.substr(macroEnd + 1);
      // ".BI /d string": the switch, then its value in italics.
      if (macro == ".BI") arguments = arguments.substr(0, arguments.find(' '));
      entries.push_back({unescapedRoff(arguments), macro == ".BI"});
    }
    entryNext = line == ".TP";
  }
  return entries;
}

// The parts of "a, b", without the blanks after the commas.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1) {
    parts.push_back(text.substr(from, comma - from));
  }
  parts.push_back(text.substr(from));
  for (std::string& part : parts) part.erase(0, part.find_first_not_of(' '));
  return parts;
}

// The dash spelling of one documented option ("--recursive[=depth]") and how it takes a value.
struct Spelled {
  std::string option;
  DashValue value;
};

Spelled spelledOption(const std::string& text) {
  std::size_t value = text.find_first_of("[=");
  if (value == std::string::npos) return {text, DashValue::none};
  return {text.substr(0, value), text[value] == '[' ? DashValue::optional : DashValue::required};
}

const OptionRow* rowSpelled(const std::string& option) {
  if (option.starts_with("--")) return optionNamed(option.substr(2));
  if (option.size() == 2 && option[0] == '-') return optionLettered(option[1]);
  return nullptr;
}

// Every dash option has an entry with all its spellings and its kind of value; every entry is
// the table's.
TEST(OptionTable, ManPageOptionsAreTheTables) {
  std::vector<ManEntry> entries = manEntries("OPTIONS");
  ASSERT_FALSE(entries.empty());
  std::map<const OptionRow*, std::vector<std::string>> documented;
  for (const ManEntry& entry : entries) {
    if (entry.text == "--") continue;
    for (const std::string& part : splitAtCommas(entry.text)) {
      Spelled spelled = spelledOption(part);
      const OptionRow* row = rowSpelled(spelled.option);
      ASSERT_NE(row, nullptr) << "the man page documents " << part;
      if (spelled.option.starts_with("--")) {
        EXPECT_EQ(spelled.value, row->dashValue) << part;
      }
      documented[row].push_back(spelled.option);
    }
  }
  for (const OptionRow& row : optionTable()) {
    if (row.name.empty()) continue;
    std::vector<std::string> spellings = documented[&row];
    EXPECT_NE(std::find(spellings.begin(), spellings.end(), "--" + std::string(row.name)),
              spellings.end())
        << row.name << " has no entry";
    if (row.letter != 0) {
      EXPECT_NE(std::find(spellings.begin(), spellings.end(), std::string("-") + row.letter),
                spellings.end())
          << row.name << " is documented without -" << row.letter;
    }
  }
}

// Every switch has an entry, with a value exactly when it takes one; every switch documented is
// the table's.
TEST(OptionTable, ManPageSwitchesAreTheTables) {
  std::vector<ManEntry> entries = manEntries("SWITCHES");
  ASSERT_FALSE(entries.empty());
  std::set<const OptionRow*> documented;
  for (const ManEntry& entry : entries) {
    for (const std::string& part : splitAtCommas(entry.text)) {
      if (!part.starts_with('/')) continue;
      std::optional<Setting> setting = readSwitch(part, false);
      if (!setting) setting = readSwitch(part, true);
      // "/o" needs a value to be read.
      if (!setting) setting = readSwitch(part + "text", false);
      ASSERT_TRUE(setting.has_value()) << "the man page documents " << part;
      // A value given in the entry itself ("/@-") is written as it is.
      if (part.size() == setting->row->slash.size() + 1) {
        EXPECT_EQ(entry.italicValue, setting->row->value != ValueRule::none) << part;
      }
      documented.insert(setting->row);
    }
  }
  for (const OptionRow& row : optionTable()) {
    if (!row.slash.empty()) {
      EXPECT_TRUE(documented.contains(&row)) << "/" << row.slash;
    }
  }
}

std::string readmeParagraph(const std::string& readme, const std::string& start) {
  std::size_t from = readme.find(start);
  if (from == std::string::npos) return "";
  return readme.substr(from, readme.find("\n\n", from) - from);
}

// A spelling is named in the paragraph when it stands at the start of a code span, followed by
// what cannot continue a name.
bool names(const std::string& paragraph, const std::string& spelling) {
  for (std::size_t at = paragraph.find("`" + spelling); at != std::string::npos;
       at = paragraph.find("`" + spelling, at + 1)) {
    char after = paragraph[at + 1 + spelling.size()];
    if (!std::isalnum(static_cast<unsigned char>(after)) && after != '-') return true;
  }
  return false;
}

// The README's lists of options and switches name every row, and nothing else.
TEST(OptionTable, ReadmeListsAreTheTables) {
  std::ifstream file(std::string(ZEPH_SOURCE_DIR) + "/README.md");
  std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string options = readmeParagraph(readme, "Options: ");
  std::string switches = readmeParagraph(readme, "Switches: ");
  ASSERT_FALSE(options.empty());
  ASSERT_FALSE(switches.empty());
  for (const OptionRow& row : optionTable()) {
    if (!row.name.empty()) {
      EXPECT_TRUE(names(options, "--" + std::string(row.name))) << row.name;
    }
    if (row.letter != 0) {
      EXPECT_TRUE(names(options, std::string("-") + row.letter)) << row.letter;
    }
    // The configuration file's own switch is shown with zeph.cfg.
    if (!row.slash.empty() && row.source != OptionSource::configFileOnly) {
      EXPECT_TRUE(names(switches, "/" + std::string(row.slash))) << row.slash;
    }
  }
  std::regex longOption("`--([a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(options.begin(), options.end(), longOption);
       it != std::sregex_iterator(); ++it) {
    EXPECT_NE(optionNamed((*it)[1].str()), nullptr) << "the README names --" << (*it)[1];
  }
}

// The help lists every dash option once, each line's spellings and value those of one row.
TEST(OptionTable, HelpListsTheTable) {
  std::ostringstream help;
  writeHelp(help);
  std::istringstream lines(help.str());
  std::map<const OptionRow*, int> listed;
  std::regex optionLine(R"(^  (-[A-Za-z], |    )(--[a-z-]+(\[?=[A-Z]+\]?)?(, --[a-z-]+)*)( .*)?$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, optionLine) || match[2] == "--") continue;
    for (const std::string& part : splitAtCommas(match[2].str())) {
      Spelled spelled = spelledOption(part);
      const OptionRow* row = rowSpelled(spelled.option);
      ASSERT_NE(row, nullptr) << line;
      EXPECT_EQ(spelled.value, row->dashValue) << line;
      if (match[1] != "    ") {
        EXPECT_EQ(match[1].str(), std::string("-") + row->letter + ", ");
      }
      ++listed[row];
    }
  }
  for (const OptionRow& row : optionTable()) {
    if (!row.name.empty()) {
      EXPECT_EQ(listed[&row], 1) << row.name;
    }
  }
}

}  // namespace
}  // namespace zeph
