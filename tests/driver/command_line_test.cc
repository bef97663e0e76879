#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/current_directory_guard.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// Which form a command line takes, in a folder holding a file and a directory. "ABS" stands for
// the folder's absolute path.
TEST(CommandLine, FormFollowsWhatTheArgumentsUse) {
  testing::TempDir folder;
  folder.write("file.txt", "x");
  folder.makeDirectory("sub");
  testing::CurrentDirectoryGuard inFolder(folder.path());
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
        argument.replace(at, 3, folder.path());
      }
      arguments.push_back(argument);
    }
    EXPECT_EQ(commandFormOf(arguments), c.form)
        << (c.arguments.empty() ? std::string("(none)") : c.arguments.back());
  }
}

TEST(CommandLine, OptionsBecomeSwitchesInTheirOrder) {
  std::vector<std::string> arguments = {"a", "-rj4", "--width=9", "-d", "::", "/u",     "--json",
                                        "b", "-f",   "-",         "--", "-q", "--bogus"};
  PathsCommandLine line = readPathsCommandLine(arguments);
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.switches, (std::vector<std::string>{"/r", "/j4", "/w9", "/u", "/ojson", "/@-"}));
  EXPECT_EQ(line.operands, (std::vector<std::string>{"a", "b", "-q", "--bogus"}));
  EXPECT_EQ(line.separator, "::");
  EXPECT_FALSE(line.quiet);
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
      {{"/x"}, "bad switch '/x'"},
      {{"/@"}, "bad switch '/@'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readPathsCommandLine(c.arguments).error, c.error) << c.arguments[0];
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
    EXPECT_EQ(readPathsCommandLine(c.arguments).error, c.error) << shown;
  }
  // The first of help and version ends the reading, before a fault after it.
  PathsCommandLine help = readPathsCommandLine(std::vector<std::string>{"-h", "--bogus"});
  EXPECT_TRUE(help.showHelp);
  EXPECT_EQ(help.error, "");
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
    PathsCommandLine line = readPathsCommandLine(c.arguments);
    EXPECT_EQ(line.error, "") << c.arguments[0];
    EXPECT_EQ(line.dumpCatalogue, c.dump) << c.arguments[0];
    EXPECT_EQ(line.operands, c.operands) << c.arguments[0];
  }
}

}  // namespace
}  // namespace zeph
