/*
 * Tests runProgram end to end inside this process. Each test gets fresh temporary program and
 * current directories, a pattern file with one format, and two sample files. run() then calls the
 * driver with some arguments and checks the RunEnd it returns, plus text found in the captured
 * console output and error stream. The cases cover compiling the patterns into a datafile and
 * reusing it, each way a run can end, pattern errors, quitting at the pager, record output formats
 * and unreadable file lists.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver/version.h"
#include "support/current_directory_guard.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// The only pattern file in the program directory; doc.sdoc, written by the constructor, starts
// with the quoted text, so the first test expects it to be identified as "Sample document
// (.sdoc)".
constexpr char kPatterns[] =
    "#format_group Docs 14\n"
    "[Sample document]\n"
    "extension = .sdoc\n"
    "0:4 = \"SDOC\"\n";

// One run in this process: the program's directory and the current one are temporary directories,
// the console writes to a string and reads its keys from a script.
class RunTest : public ::testing::Test {
 protected:
  // guard_ is declared after program_ and current_, and members are built in declaration order, so
  // current_'s directory already exists when the guard is given its path.
  RunTest() : guard_(current_.path()) {
    // The tester's own pattern file and cache stay out of these runs.
    ::setenv("XDG_CONFIG_HOME", testing::kAbsentUserDirectory, 1);
    ::setenv("XDG_CACHE_HOME", testing::kAbsentUserDirectory, 1);
    // run() passes program_ as the program directory, so this is the pattern file each run
    // compiles unless a datafile is already there.
    program_.write("main.pat", kPatterns);
    current_.write("doc.sdoc", "SDOC and more");
    current_.write("notes.txt", "plain\n");
  }

  // Both streams are cleared first, so output() and errorOutput() show only this run; `terminal`
  // goes to the console device, and `keys` is a script the pager reads one character at a time.
  RunEnd run(std::vector<std::string> arguments, bool terminal = false, std::string keys = "") {
    out_.str("");
    errors_.str("");
    ScanOptions options;
    // Each call takes the next character of the script and returns -1 once it is used up;
    // capturing by reference is valid because the console dies when run() returns.
    auto readKey = [&keys] {
      if (keys.empty()) return -1;
      int key = keys.front();
      keys.erase(0, 1);
      return key;
    };
    ConsoleSession console(options, ConsoleDevice{&out_, terminal, false, 25, 80, readKey, {}});
    // The program directory is passed with a trailing slash.
    return runProgram({options, console, errors_, program_.path() + "/"}, arguments);
  }

  std::string output() const { return out_.str(); }
  std::string errorOutput() const { return errors_.str(); }

  testing::TempDir program_;
  testing::TempDir current_;

 private:
  testing::CurrentDirectoryGuard guard_;
  std::ostringstream out_;
  std::ostringstream errors_;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The first run finds no zeph.ptt, so it parses main.pat and writes a datafile starting with
// "ZEPHDATA"; the second run must read that file and never print "Parsing patterns".
TEST_F(RunTest, CompilesOnceThenLoadsTheDatafile) {
  EXPECT_EQ(run({"*"}), RunEnd::finished);
  EXPECT_TRUE(
      contains(output(), "Parsing patterns...\n0 error(s), 0 warning(s).\nDone. 36 format(s).\n"))
      << output();
  EXPECT_TRUE(contains(output(), "doc.sdoc              : Sample document (.sdoc)\n")) << output();
  EXPECT_TRUE(contains(output(), "notes.txt             : Text file (UNIX format)\n")) << output();
  EXPECT_TRUE(testing::readFile(program_.pathOf("zeph.ptt")).starts_with("ZEPHDATA"));

  EXPECT_EQ(run({"*.sdoc"}), RunEnd::finished);
  EXPECT_TRUE(contains(output(), "Reading datafile... 36 format(s).\n\ndoc.sdoc ")) << output();
  EXPECT_FALSE(contains(output(), "Parsing patterns")) << output();
}

// Each case writes zeph.cfg in the current directory; an empty string stands for no switches from
// the file.
TEST_F(RunTest, EachWayARunEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string configFile;
    RunEnd end;
    std::string shown;
  };
  const Case cases[] = {
      {"no mask", {}, "", RunEnd::usageShown, "Usage: zeph [switches] <file_masks>\n"},
      {"help", {"/?", "*"}, "", RunEnd::usageShown, "    /? or /h   - show this help.\n"},
      {"bad switch",
       {"/x", "*"},
       "",
       RunEnd::badSwitch,
       "command-line: error: bad switch \"/x\"\n"},
      {"bad configuration", {"*"}, "/q\n", RunEnd::badSwitch, "zeph.cfg"},
      {"configuration skipped", {"/nc", "*.txt"}, "/q\n", RunEnd::finished, "notes.txt "},
      {"default mask", {}, "/m*.sdoc\n", RunEnd::finished, "doc.sdoc "},
      {"nothing found", {"*.none"}, "", RunEnd::finished, "No files found!\n"},
  };
  // All cases share one fixture, so the datafile compiled by the first case is read by the rest,
  // and zeph.cfg is overwritten each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    current_.write("zeph.cfg", c.configFile);
    EXPECT_EQ(run(c.arguments), c.end);
    EXPECT_TRUE(contains(output(), c.shown)) << output();
  }
}

// The literal on the third line of this pattern file is reported as an error at main.pat(3); the
// run ends with compileErrors and lists no file at all.
TEST_F(RunTest, PatternErrorsEndTheRunBeforeTheScan) {
  program_.write("main.pat", "[Broken]\nextension = .b\n0:2 = 41\n");
  EXPECT_EQ(run({"*"}), RunEnd::compileErrors);
  EXPECT_TRUE(contains(output(), "main.pat(3): error:")) << output();
  EXPECT_TRUE(contains(output(), "1 error(s), 0 warning(s).\n")) << output();
  EXPECT_FALSE(contains(output(), "notes.txt")) << output();
}

// "/p1" pauses after each line and the scripted "q" answers the first "-- More --", so the run
// ends before notes.txt is listed.
TEST_F(RunTest, QuitAtThePagerEndsTheRun) {
  EXPECT_EQ(run({"/p1", "/c", "*"}, true, "q"), RunEnd::quitAtPager);
  EXPECT_TRUE(contains(output(), "-- More --")) << output();
  EXPECT_FALSE(contains(output(), "notes.txt")) << output();
}

// With records on standard output, everything meant for a person goes to standard error, wherever
// the output format was chosen and however the run ends.
TEST_F(RunTest, RecordModesKeepStandardOutputForRecords) {
  // When `records` is set, standard output must equal `output` exactly; otherwise it must only
  // contain it. `shownOnErrors` must appear in the error stream.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string configFile;
    RunEnd end;
    bool records;        // standard output carries records only
    std::string output;  // all of it when `records`, else a part of it
    std::string shownOnErrors;
  };
  const std::string sdocJson =
      "{\"path\":\"doc.sdoc\",\"result\":\"identified\",\"format\":\"Sample document\","
      "\"extension\":\".sdoc\",\"group\":\"Docs\",\"text\":\"Sample document (.sdoc)\","
      "\"mime\":\"application/octet-stream\"}\n";
  // The CSV header ends in CRLF and is written even when no file is found.
  const std::string csvHeader = "path,result,format,extension,group,text,mime\r\n";
  const std::string kVersionLineNl = std::string(kVersionLine) + "\n";
  // "/oxml" is rejected, so the format stays text and the message lands on standard output;
  // "/otext" on the command line undoes "/ocsv" from the configuration file.
  const Case cases[] = {
      {"json", {"/ojson", "*.sdoc"}, "", RunEnd::finished, true, sdocJson, kVersionLineNl},
      {"any case, from the configuration file",
       {"*.sdoc"},
       "/OJSON\n",
       RunEnd::finished,
       true,
       sdocJson,
       "format(s).\n"},
      {"back to text on the command line",
       {"/otext", "/w0", "*.sdoc"},
       "/ocsv\n",
       RunEnd::finished,
       false,
       kVersionLineNl,
       ""},
      {"csv, nothing found",
       {"/ocsv", "*.none"},
       "",
       RunEnd::finished,
       true,
       csvHeader,
       "No files found!\n"},
      {"usage", {"/ocsv"}, "", RunEnd::usageShown, true, "", "Usage: zeph"},
      {"help", {"/ojson", "/?"}, "", RunEnd::usageShown, true, "", "Usage: zeph"},
      {"bad switch after the format", {"/ojson", "/x"}, "", RunEnd::badSwitch, true, "", "\"/x\""},
      {"bad format word", {"/oxml", "*"}, "", RunEnd::badSwitch, false, "\"/oxml\"", ""},
      {"formats phase",
       {"/ojson", "*.sdoc"},
       "",
       RunEnd::finished,
       true,
       sdocJson,
       "Parsing patterns"},
      {"pauses have no effect",
       {"/p1", "/f", "/ojson", "*.sdoc"},
       "",
       RunEnd::finished,
       true,
       sdocJson,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty zeph.ptt is not a datafile, so "Parsing patterns" always appears, which the formats
    // phase case expects on the error stream.
    program_.write("zeph.ptt", "");  // not a datafile: every run compiles
    current_.write("zeph.cfg", c.configFile);
    // A terminal with "q" scripted would quit at any pause, so the full JSON in the pauses case
    // shows that no pause happened.
    EXPECT_EQ(run(c.arguments, true, "q"), c.end);
    if (c.records) {
      EXPECT_EQ(output(), c.output);
    } else {
      EXPECT_TRUE(contains(output(), c.output)) << output();
    }
    EXPECT_TRUE(contains(errorOutput(), c.shownOnErrors)) << errorOutput();
  }
}

// A missing list file ends the run with listUnreadable and exit code 1; "/@." names a directory
// and ends the same way.
TEST_F(RunTest, AnUnreadableFileListEndsTheRunWithTheCause) {
  EXPECT_EQ(run({"/@no-such-list"}), RunEnd::listUnreadable);
  EXPECT_EQ(exitCodeFor(RunEnd::listUnreadable), 1);
  EXPECT_TRUE(contains(errorOutput(), "can not read file list \"no-such-list\"")) << errorOutput();
  EXPECT_EQ(run({"/@."}), RunEnd::listUnreadable);
}

}  // namespace
}  // namespace zeph
