#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/current_directory_guard.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// Which form a command line takes, in a directory holding a file and a directory. "ABS" stands for
// the directory's absolute path.
TEST(CommandLine, FormFollowsWhatTheArgumentsUse) {
  testing::TempDir directory;
  directory.write("file.txt", "x");
  directory.makeDirectory("sub");
  testing::CurrentDirectoryGuard inDirectory(directory.path());
  struct Case {
    std::vector<std::string> arguments;
    CommandForm form;
  };
  const Case cases[] = {
      {{}, CommandForm::masks},
      {{"*.txt"}, CommandForm::masks},
      {{"/r", "/w30", "file.txt"}, CommandForm::masks},
      {{"file.txt", "/c"}, CommandForm::masks},            // a mask after a mask
      {{"--", "-r", "ABS/file.txt"}, CommandForm::masks},  // masks after "--"
      {{"--", "/etc/*.conf"}, CommandForm::masks},
      {{"/@ABS/list"}, CommandForm::masks},  // the list switch holds a path
      {{"sub/*.txt"}, CommandForm::masks},
      {{"-r", "file.txt"}, CommandForm::paths},
      {{"file.txt", "--json"}, CommandForm::paths},
      {{"-"}, CommandForm::paths},
      {{"sub"}, CommandForm::paths},
      {{"--", "sub"}, CommandForm::paths},
      {{"ABS/file.txt"}, CommandForm::paths},
      {{"/nonexistent/x.pdf"}, CommandForm::paths},  // reads as a path, never as "/n"
      {{"/dev/stdin"}, CommandForm::paths},          // never the delimiter "ev/stdin"
      {{"/"}, CommandForm::paths},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
      if (std::size_t at = argument.find("ABS"); at != std::string::npos) {
        argument.replace(at, 3, directory.path());
      }
      arguments.push_back(argument);
    }
    EXPECT_EQ(commandFormOf(arguments), c.form)
        << (c.arguments.empty() ? std::string("(none)") : c.arguments.back());
  }
}

constexpr int kWindowHeight = 40;

// A command line as the run takes it: its settings applied to the defaults in order, until a
// switch the masks form refused ("bad switch" and the token then stand in `error`).
struct Reading {
  std::string error;
  ScanOptions options;
  RunChoices choices;
  std::vector<std::string> operands;
};

Reading read(const std::vector<std::string>& arguments) {
  CommandLine line = readCommandLine(arguments);
  Reading reading{line.error, {}, line.choices, line.operands};
  SwitchContext context{reading.options, kWindowHeight};
  RunChoices choices;
  for (const Setting& setting : line.settings) {
    if (setting.row == nullptr) {
      reading.error = "bad switch " + setting.value.text;
      break;
    }
    applySetting(setting, context, choices);
  }
  EXPECT_EQ(choices, RunChoices{});
  return reading;
}

TEST(CommandLine, SettingsApplyInTheirOrder) {
  std::vector<std::string> arguments = {
      "a", "-rj4", "--width=9", "-d",       "::", "/u", "--json",
      "b", "-f",   "-",         "/d\"; \"", "--", "-q", "--bogus"};
  Reading reading = read(arguments);
  EXPECT_EQ(reading.error, "");
  ScanOptions expected;
  expected.recursionDepth = 0;
  expected.scanThreads = 4;
  expected.nameWidth = 9;
  expected.textDetection = false;
  expected.outputFormat = OutputFormat::json;
  expected.fileLists = {"-"};
  // The last separator given wins, whichever form gave it.
  expected.delimiter = "; ";
  EXPECT_TRUE(reading.options == expected);
  EXPECT_EQ(reading.operands, (std::vector<std::string>{"a", "b", "-q", "--bogus"}));
  EXPECT_FALSE(reading.choices.quiet);
}

using OptionsChange = void (*)(ScanOptions&);
using ChoicesChange = void (*)(RunChoices&);

void noChange(ScanOptions&) {}
void noChoice(RunChoices&) {}

// Every option in each of its spellings, the slash forms before a mask ("x", which names
// nothing), the dash forms before a path: what it sets, or why it is refused. The slash switches
// keep their own grammar (numbers as atoi reads them, quotes around text dropped); the dash
// options take digits only and text as given, and both take words in any case.
struct OptionCase {
  std::vector<std::string> arguments;
  std::string error;
  OptionsChange options = noChange;
  ChoicesChange choices = noChoice;
};

const std::vector<OptionCase>& optionCases() {
  static const std::vector<OptionCase> cases = {
      // --recursive, /r
      {{"/r", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 0; }},
      {{"/r2", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 2; }},
      {{"/R-2", "x"}, "", [](ScanOptions& o) { o.recursionDepth = -2; }},
      {{"-r", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 0; }},
      {{"-r2", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 2; }},
      {{"-r0", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 0; }},
      {{"--recursive", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 0; }},
      {{"--recursive=2", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 2; }},
      {{"--recursive=", "x"}, "", [](ScanOptions& o) { o.recursionDepth = 0; }},
      {{"-rq", "x"},
       "",
       [](ScanOptions& o) { o.recursionDepth = 0; },
       [](RunChoices& c) { c.quiet = true; }},
      {{"-r2q", "x"}, "invalid value '2q' for '-r'"},
      {{"--recursive=-2", "x"}, "invalid value '-2' for '--recursive'"},
      // --jobs, /j
      {{"/j4", "x"}, "", [](ScanOptions& o) { o.scanThreads = 4; }},
      {{"/j0", "x"}, ""},
      {{"/j2x", "x"}, "", [](ScanOptions& o) { o.scanThreads = 2; }},
      {{"-j4", "x"}, "", [](ScanOptions& o) { o.scanThreads = 4; }},
      {{"-j", "4", "x"}, "", [](ScanOptions& o) { o.scanThreads = 4; }},
      {{"--jobs=4", "x"}, "", [](ScanOptions& o) { o.scanThreads = 4; }},
      {{"--jobs", "4", "x"}, "", [](ScanOptions& o) { o.scanThreads = 4; }},
      {{"-j0", "x"}, "invalid value '0' for '-j'"},
      {{"--jobs=0", "x"}, "invalid value '0' for '--jobs'"},
      {{"-j2x", "x"}, "invalid value '2x' for '-j'"},
      {{"-j", "+3", "x"}, "invalid value '+3' for '-j'"},
      {{"-j", " 3", "x"}, "invalid value ' 3' for '-j'"},
      // --brief, --mime-type, --mime
      {{"-b", "x"}, "", [](ScanOptions& o) { o.brief = true; }},
      {{"--brief", "x"}, "", [](ScanOptions& o) { o.brief = true; }},
      {{"-i", "x"}, "", [](ScanOptions& o) { o.resultContent = ResultContent::mimeType; }},
      {{"--mime-type", "x"}, "", [](ScanOptions& o) { o.resultContent = ResultContent::mimeType; }},
      {{"--mime", "x"},
       "",
       [](ScanOptions& o) { o.resultContent = ResultContent::mimeWithParameters; }},
      // --detail, /v
      {{"-v", "x"}, "", [](ScanOptions& o) { o.showDetail = true; }},
      {{"--detail", "x"}, "", [](ScanOptions& o) { o.showDetail = true; }},
      {{"/v", "x"}, "", [](ScanOptions& o) { o.showDetail = true; }},
      {{"/V", "/v", "x"}, "", [](ScanOptions& o) { o.showDetail = true; }},
      {{"--detail=yes", "x"}, "option '--detail' takes no value"},
      // --quiet
      {{"-q", "x"}, "", noChange, [](RunChoices& c) { c.quiet = true; }},
      {{"--quiet", "x"}, "", noChange, [](RunChoices& c) { c.quiet = true; }},
      // --json, --csv, --output, /o
      {{"--json", "x"}, "", [](ScanOptions& o) { o.outputFormat = OutputFormat::json; }},
      {{"--csv", "x"}, "", [](ScanOptions& o) { o.outputFormat = OutputFormat::csv; }},
      {{"/oJSON", "x"}, "", [](ScanOptions& o) { o.outputFormat = OutputFormat::json; }},
      {{"/ocsv", "x"}, "", [](ScanOptions& o) { o.outputFormat = OutputFormat::csv; }},
      {{"--output=JSON", "x"}, "", [](ScanOptions& o) { o.outputFormat = OutputFormat::json; }},
      {{"--output", "Csv", "x"}, "", [](ScanOptions& o) { o.outputFormat = OutputFormat::csv; }},
      {{"--json", "--output=text", "x"}, ""},
      {{"/oxml", "x"}, "bad switch /oxml"},
      {{"--output=xml", "x"}, "invalid value 'xml' for '--output'"},
      {{"--output=", "x"}, "invalid value '' for '--output'"},
      // --files-from, /@
      {{"/@list", "x"}, "", [](ScanOptions& o) { o.fileLists = {"list"}; }},
      {{"/@\"a b\"", "x"}, "", [](ScanOptions& o) { o.fileLists = {"\"a b\""}; }},
      {{"-f", "list", "x"}, "", [](ScanOptions& o) { o.fileLists = {"list"}; }},
      {{"-flist", "x"}, "", [](ScanOptions& o) { o.fileLists = {"list"}; }},
      {{"--files-from=list", "x"}, "", [](ScanOptions& o) { o.fileLists = {"list"}; }},
      {{"/@", "x"}, "bad switch /@"},
      {{"-f", "", "x"}, "invalid value '' for '-f'"},
      // --width, /w
      {{"/w9", "x"}, "", [](ScanOptions& o) { o.nameWidth = 9; }},
      {{"/w-1", "x"}, "", [](ScanOptions& o) { o.nameWidth = -1; }},
      {{"/w", "x"}, "", [](ScanOptions& o) { o.nameWidth = 0; }},
      {{"-w9", "x"}, "", [](ScanOptions& o) { o.nameWidth = 9; }},
      {{"--width=0", "x"}, "", [](ScanOptions& o) { o.nameWidth = 0; }},
      {{"--width=99999999999", "x"}, "", [](ScanOptions& o) { o.nameWidth = kMaxNameWidth; }},
      {{"-w", "-1", "x"}, "invalid value '-1' for '-w'"},
      {{"--width=9x", "x"}, "invalid value '9x' for '--width'"},
      // --separator, /d: a slash switch drops its quotes, an option's value is taken as given
      // (the shell has removed the quotes that were meant as quotes).
      {{"/d\" | \"", "x"}, "", [](ScanOptions& o) { o.delimiter = " | "; }},
      {{"/d", "x"}, "", [](ScanOptions& o) { o.delimiter = ""; }},
      {{"-d", "\" | \"", "x"}, "", [](ScanOptions& o) { o.delimiter = "\" | \""; }},
      {{"--separator=\"|\"", "x"}, "", [](ScanOptions& o) { o.delimiter = "\"|\""; }},
      {{"--separator", " | ", "x"}, "", [](ScanOptions& o) { o.delimiter = " | "; }},
      {{"-d=", "x"}, "", [](ScanOptions& o) { o.delimiter = "="; }},
      {{"--separator=", "x"}, "", [](ScanOptions& o) { o.delimiter = ""; }},
      {{"-d", "1234567890", "x"}, "", [](ScanOptions& o) { o.delimiter = "1234567"; }},
      // --color
      {{"--color", "x"}, "", noChange, [](RunChoices& c) { c.color = ColorChoice::always; }},
      {{"--color=NEVER", "x"}, "", noChange, [](RunChoices& c) { c.color = ColorChoice::never; }},
      {{"--color=auto", "x"},
       "",
       noChange,
       [](RunChoices& c) { c.color = ColorChoice::automatic; }},
      {{"--color=sometimes", "x"}, "invalid value 'sometimes' for '--color'"},
      // --no-config, /nc
      {{"/nc", "x"}, "", noChange, [](RunChoices& c) { c.noConfig = true; }},
      {{"-q", "/NC", "x"}, "", noChange, [](RunChoices& c) { c.noConfig = c.quiet = true; }},
      {{"--no-config", "x"}, "", noChange, [](RunChoices& c) { c.noConfig = true; }},
      // --no-progress, --dump-catalogue
      {{"--no-progress", "x"}, "", noChange, [](RunChoices& c) { c.noProgress = true; }},
      {{"--dump-catalogue=m.pat"}, "", noChange, [](RunChoices& c) { c.dumpCatalogue = "m.pat"; }},
      // --help, /?, /h: a help switch of the masks form counts only before "/nc"
      {{"-h", "x"}, "", noChange, [](RunChoices& c) { c.showHelp = true; }},
      {{"--help", "x"}, "", noChange, [](RunChoices& c) { c.showHelp = true; }},
      {{"/?", "x"}, "", noChange, [](RunChoices& c) { c.showHelp = true; }},
      {{"/x", "/H", "x"}, "bad switch /x", noChange, [](RunChoices& c) { c.showHelp = true; }},
      {{"/h", "/nc"}, "", noChange, [](RunChoices& c) { c.showHelp = c.noConfig = true; }},
      {{"/nc", "/h"}, "bad switch /h", noChange, [](RunChoices& c) { c.noConfig = true; }},
      {{"-q", "/h", "x"}, "", noChange, [](RunChoices& c) { c.showHelp = c.quiet = true; }},
      // --version
      {{"-V", "x"}, "", noChange, [](RunChoices& c) { c.showVersion = true; }},
      {{"--version", "x"}, "", noChange, [](RunChoices& c) { c.showVersion = true; }},
      // The switches alone, in both forms.
      {{"/c", "x"}, "", [](ScanOptions& o) { o.colorOutput = false; }},
      {{"-q", "/c", "x"},
       "",
       [](ScanOptions& o) { o.colorOutput = false; },
       [](RunChoices& c) { c.quiet = true; }},
      {{"/f", "/F", "x"}, ""},
      {{"/p", "x"}, "", [](ScanOptions& o) { o.pauseEvery = kWindowHeight - 1; }},
      {{"/p10x", "x"}, "", [](ScanOptions& o) { o.pauseEvery = 10; }},
      {{"/u", "x"}, "", [](ScanOptions& o) { o.textDetection = false; }},
      {{"/nk", "x"}, "", [](ScanOptions& o) { o.textKinds = false; }},
      {{"--no-text-kinds", "x"}, "", [](ScanOptions& o) { o.textKinds = false; }},
      {{"/nu", "x"}, "", [](ScanOptions& o) { o.checkPatternFiles = false; }},
      {{"/m*.txt", "x"}, "bad switch /m*.txt"},
      {{"-q", "/m*.txt", "x"}, "bad switch '/m*.txt'"},
  };
  return cases;
}

TEST(CommandLine, EveryOptionInEachSpelling) {
  for (const OptionCase& c : optionCases()) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    Reading reading = read(c.arguments);
    EXPECT_EQ(reading.error, c.error) << shown;
    if (!c.error.empty() && !c.error.starts_with("bad switch /")) continue;
    ScanOptions options;
    c.options(options);
    EXPECT_TRUE(reading.options == options) << shown;
    RunChoices choices;
    c.choices(choices);
    EXPECT_TRUE(reading.choices == choices) << shown;
  }
}

// The cases above spell every row of the option table in each of its forms.
TEST(CommandLine, EveryRowOfTheTableHasItsCases) {
  auto spelled = [](const std::string& prefix) {
    for (const OptionCase& c : optionCases()) {
      for (const std::string& argument : c.arguments) {
        if (platform::equalsIgnoringAsciiCase(argument.substr(0, prefix.size()), prefix)) {
          return true;
        }
      }
    }
    return false;
  };
  for (const OptionRow& row : optionTable()) {
    if (!row.slash.empty()) {
      EXPECT_TRUE(spelled("/" + std::string(row.slash))) << row.slash;
    }
    if (row.letter != 0) {
      EXPECT_TRUE(spelled(std::string("-") + row.letter)) << row.letter;
    }
    if (!row.name.empty()) {
      EXPECT_TRUE(spelled("--" + std::string(row.name))) << row.name;
    }
  }
}

TEST(CommandLine, RefusedOptionsSayWhy) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-bx"}, "invalid option '-x'"},
      {{"-w"}, "option '-w' needs a value"},
      {{"--jobs"}, "option '--jobs' needs a value"},
      {{"--recursive=deep"}, "invalid value 'deep' for '--recursive'"},
      {{"--quiet=1"}, "option '--quiet' takes no value"},
      {{"--files-from="}, "invalid value '' for '--files-from'"},
      {{"-q", "/x"}, "bad switch '/x'"},
      {{"-q", "/@"}, "bad switch '/@'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readCommandLine(c.arguments).error, c.error) << c.arguments[0];
  }
  // Standard input can be read once: a second "-", or a list read from it beside "-", would find
  // nothing left. One of them alone is fine, and so is a list from a file named "-" elsewhere.
  const std::string twice = "standard input ('-') given more than once";
  const Case readers[] = {
      {{"-", "-"}, twice},
      {{"-q", "-", "a", "--", "-"}, twice},
      {{"-f", "-", "-"}, twice},
      {{"-", "--files-from=-"}, twice},
      {{"/@-", "-"}, twice},
      {{"-f-", "-f", "-"}, twice},
      {{"-"}, ""},
      {{"-f", "-", "a"}, ""},
      {{"-f", "./-", "-"}, ""},
  };
  for (const Case& c : readers) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(readCommandLine(c.arguments).error, c.error) << shown;
  }
  // The first of help and version ends the reading, before a fault after it, and no standard
  // input is read then.
  CommandLine help = readCommandLine(std::vector<std::string>{"-h", "--bogus"});
  EXPECT_TRUE(help.choices.showHelp);
  EXPECT_EQ(help.error, "");
  for (const std::vector<std::string>& answered :
       {std::vector<std::string>{"-", "-", "/?"}, std::vector<std::string>{"-", "-", "-V"}}) {
    EXPECT_EQ(readCommandLine(answered).error, "") << answered.back();
  }
}

// The dump takes its pattern file only after "=": a separate argument stays a path.
TEST(CommandLine, DumpCatalogueTakesAnOptionalPatternFile) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> dump;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{"--dump-catalogue"}, "", {}},
      {{"--dump-catalogue=my/main.pat"}, "my/main.pat", {}},
      {{"--dump-catalogue", "main.pat"}, "", {"main.pat"}},
      {{"-q", "x"}, std::nullopt, {"x"}},
  };
  for (const Case& c : cases) {
    CommandLine line = readCommandLine(c.arguments);
    EXPECT_EQ(line.error, "") << c.arguments[0];
    EXPECT_EQ(line.choices.dumpCatalogue, c.dump) << c.arguments[0];
    EXPECT_EQ(line.operands, c.operands) << c.arguments[0];
  }
}

}  // namespace
}  // namespace zeph
