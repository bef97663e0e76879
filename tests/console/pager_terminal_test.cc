// The console session and the scanner on a real pseudo-terminal: the pager's key wait, the
// colours and titles, and the terminal's restoration on every way out.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console_report.h"
#include "console/console_session.h"
#include "console/scanner.h"
#include "identify/identify_file.h"
#include "platform/terminal.h"
#include "support/indexed_identify.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::identifyFileIn;

namespace fs = std::filesystem;

const std::string kPushTitle = "\x1b[22;2t";
const std::string kRestore = "\x1b[0m\x1b[23;2t";

// What the program does around a scan, in the driver's order; runs in the child process. The
// objects are static because the exit handlers run after this returns.
int scanLikeTheProgram(const fs::path& directory, const ScanOptions& preset,
                       const std::vector<std::string>& masks, int threads = 1) {
  static FormatCatalogue catalogue;
  static ScanOptions options;
  options = preset;
  ConsoleSession& console = openConsoleSession(options);
  if (console.outputRedirected) options.colorOutput = false;
  fs::current_path(directory);
  console.setTitle(kTitleProcessing);
  ConsoleReport report(console, options, catalogue, std::cerr);
  IdentifyFunctionMaker makeIdentify = [] {
    auto buffers = std::make_shared<IdentifyBuffers>(catalogue);
    return IdentifyFoundFile(
        [buffers](const platform::DirectoryHandle& opened, const FoundFile& file) {
          return identifyFileIn(catalogue, *buffers, opened, file.name);
        });
  };
  Scanner scanner(options, makeIdentify, threads, report);
  if (scanner.scanMasks("", masks, 1) == ScanOutcome::stopped) return 1;
  console.out() << "found " << scanner.filesFound() << std::endl;
  return 0;
}

class PagerTerminalTest : public ::testing::Test {
 protected:
  PagerTerminalTest() {
    for (std::string name : {"one", "two", "three"}) tree_.write(name, "text\n");
    options_.pauseEvery = 1;
  }

  std::unique_ptr<testing::PtyChild> startScan(const testing::EnvironmentChanges& env = {},
                                               int threads = 1) {
    fs::path directory = tree_.path();
    ScanOptions options = options_;
    return testing::PtyChild::start(
        [=] { return scanLikeTheProgram(directory, options, {"*"}, threads); }, env);
  }

  // How often `part` occurs in `text`.
  static std::size_t count(const std::string& text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++found;
    }
    return found;
  }

  testing::TempDir tree_;
  ScanOptions options_;
};

TEST_F(PagerTerminalTest, PausesBeforeEveryLineAfterTheFirstAndSpaceContinues) {
  auto child = startScan();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->waitFor("-- More --"));
  ASSERT_TRUE(child->waitForKeyMode());
  // Before the first prompt exactly one result line: "one" sorts first.
  const std::string& out = child->output();
  EXPECT_NE(out.find("one"), std::string::npos);
  EXPECT_EQ(out.find("three"), std::string::npos);
  EXPECT_NE(out.find("\x1b]2;Zephyra - Waiting For Input\a"), std::string::npos);
  child->send(" ");
  std::size_t second = out.find("-- More --") + 1;
  ASSERT_TRUE(child->waitFor("-- More --", second));
  ASSERT_TRUE(child->waitForKeyMode());
  EXPECT_NE(child->output().find("three"), std::string::npos);
  EXPECT_EQ(child->output().find("two"), std::string::npos);
  child->send("%");
  testing::ChildEnding ending = child->finish();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.exitCode, 0);
  const std::string& all = child->output();
  EXPECT_EQ(count(all, "-- More --"), 2u);
  EXPECT_NE(all.find("found 3"), std::string::npos);
  // Title pushed first, then the run's titles; reset and title popped at the end.
  EXPECT_TRUE(all.starts_with(kPushTitle + "\x1b]2;Zephyra - Initializing\a")) << all;
  EXPECT_NE(all.find("\x1b]2;Zephyra - Processing\a"), std::string::npos);
  EXPECT_TRUE(all.ends_with(kRestore)) << all;
  // The keys were read without echo.
  EXPECT_EQ(all.find("%"), std::string::npos);
  EXPECT_TRUE(child->terminalInUsualMode());
}

// The screen rows of each page the pager showed, from a terminal's output: the text between
// prompts, escape sequences left out, each line taking as many rows of `columns` as it wraps to.
std::vector<int> rowsPerPage(const std::string& output, std::size_t columns) {
  std::string plain;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output[at] != '\x1b') {
      plain += output[at];
      continue;
    }
    // CSI sequences end at a letter; OSC (titles) at BEL.
    char kind = at + 1 < output.size() ? output[at + 1] : '\0';
    std::size_t end =
        kind == ']' ? output.find('\a', at) : output.find_first_of("ABCDEFGHJKSTfmhlt", at + 2);
    at = end == std::string::npos ? output.size() : end;
  }
  std::vector<int> pages(1, 0);
  std::size_t start = 0;
  while (start < plain.size()) {
    std::size_t end = plain.find("\r\n", start);
    std::string line = plain.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? plain.size() : end + 2;
    if (line.starts_with("-- More --")) {
      pages.push_back(0);
    } else if (!line.empty() && !line.starts_with("found ")) {
      pages.back() += static_cast<int>((line.size() + columns - 1) / columns);
    }
  }
  return pages;
}

// Every line must be on screen at some pause: a page of N rows holds no more than N, counting the
// "-- scanning" lines and the rows of a line that wraps.
TEST_F(PagerTerminalTest, NoPageHoldsMoreRowsThanItsLength) {
  const std::string longName(100, 'L');
  tree_.write("four", "text\n");
  tree_.write(longName + ".txt", "text\n");
  tree_.write("sub/five", "text\n");
  tree_.write(longName + "/six", "text\n");
  tree_.write(longName + "/seven", "text\n");
  for (int depth : {-1, 0}) {
    options_.pauseEvery = 3;
    options_.recursionDepth = depth;
    auto child = startScan();
    ASSERT_NE(child, nullptr);
    std::size_t from = 0;
    for (int pauses = 0; pauses < 40 && child->waitFor("-- More --", from); ++pauses) {
      ASSERT_TRUE(child->waitForKeyMode());
      from = child->output().rfind("-- More --") + 1;
      child->send(" ");
    }
    testing::ChildEnding ending = child->finish();
    EXPECT_EQ(ending.exitCode, 0);
    const std::string& all = child->output();
    EXPECT_NE(all.find(depth < 0 ? "found 5" : "found 8"), std::string::npos) << all;
    std::vector<int> pages = rowsPerPage(all, 80);
    EXPECT_GE(pages.size(), 2u);
    for (int rows : pages) EXPECT_LE(rows, 3) << "depth " << depth << ": " << all;
  }
}

TEST_F(PagerTerminalTest, QuitKeysEndWithExitCodeOneAndRestoreTheTerminal) {
  for (std::string key : {"q", "Q"}) {
    auto child = startScan();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->waitFor("-- More --"));
    ASSERT_TRUE(child->waitForKeyMode());
    child->send(key);
    testing::ChildEnding ending = child->finish();
    EXPECT_TRUE(ending.exited) << key;
    EXPECT_EQ(ending.exitCode, 1) << key;
    const std::string& all = child->output();
    EXPECT_EQ(count(all, "-- More --"), 1u) << key;
    EXPECT_EQ(all.find("three"), std::string::npos) << key;
    EXPECT_EQ(all.find("found"), std::string::npos) << key;
    EXPECT_TRUE(all.ends_with("-- More --\r\n" + kRestore)) << all;
    EXPECT_TRUE(child->terminalInUsualMode()) << key;
  }
}

// SIGQUIT's default action writes a core file; none is wanted from the children started while
// this lives (they inherit the limit).
class NoCoreFiles {
 public:
  NoCoreFiles() {
    ::getrlimit(RLIMIT_CORE, &previous_);
    rlimit none{0, previous_.rlim_max};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  NoCoreFiles(const NoCoreFiles&) = delete;
  NoCoreFiles& operator=(const NoCoreFiles&) = delete;
  ~NoCoreFiles() { ::setrlimit(RLIMIT_CORE, &previous_); }

 private:
  rlimit previous_{};
};

TEST_F(PagerTerminalTest, InterruptAndQuitKeysAtThePromptRestoreTheTerminalMode) {
  NoCoreFiles noCoreFiles;
  // Ctrl-C and Ctrl-\\ as typed: the terminal turns them into SIGINT and SIGQUIT.
  for (auto [key, signalNumber] : {std::pair{"\x03", SIGINT}, std::pair{"\x1c", SIGQUIT}}) {
    auto child = startScan();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->waitFor("-- More --"));
    ASSERT_TRUE(child->waitForKeyMode());
    EXPECT_FALSE(child->terminalInUsualMode());
    child->send(key);
    testing::ChildEnding ending = child->finish();
    EXPECT_FALSE(ending.exited) << signalNumber;
    EXPECT_EQ(ending.signal, signalNumber);
    EXPECT_TRUE(child->terminalInUsualMode()) << signalNumber;
    EXPECT_TRUE(child->output().ends_with(kRestore)) << child->output();
  }
}

TEST_F(PagerTerminalTest, TerminationSignalsEndByTheSameSignalAfterRestoring) {
  NoCoreFiles noCoreFiles;
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    auto child = startScan();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->waitFor("-- More --"));
    ASSERT_TRUE(child->waitForKeyMode());
    ::kill(child->pid(), signalNumber);
    testing::ChildEnding ending = child->finish();
    EXPECT_EQ(ending.signal, signalNumber);
    EXPECT_TRUE(child->terminalInUsualMode()) << signalNumber;
    EXPECT_TRUE(child->output().ends_with(kRestore)) << signalNumber;
  }
}

TEST_F(PagerTerminalTest, DumbTerminalGetsNoTitles) {
  options_.pauseEvery = 0;
  auto child = startScan({{"TERM", "dumb"}});
  ASSERT_NE(child, nullptr);
  testing::ChildEnding ending = child->finish();
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(child->output().find("\x1b]"), std::string::npos);
  EXPECT_EQ(child->output().find("2;2t"), std::string::npos);
  EXPECT_TRUE(child->output().ends_with("found 3\r\n\x1b[0m")) << child->output();
}

TEST_F(PagerTerminalTest, RedirectedOutputHoldsNoEscapeByteAndNeverWaits) {
  options_.recursionDepth = 0;
  options_.pauseEvery = 1;
  tree_.write("sub/four", "text\n");
  tree_.write("name\x1b[31m", "text\n");
  fs::path directory = tree_.path();
  ScanOptions options = options_;
  auto [output, ending] =
      testing::runWithOutputToPipe([=] { return scanLikeTheProgram(directory, options, {"*"}); });
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.exitCode, 0);
  // Every byte is the name's own; the file name's escape byte is passed on unchanged.
  std::string withoutName = output;
  withoutName.erase(withoutName.find("name\x1b[31m"), 9);
  EXPECT_EQ(withoutName.find('\x1b'), std::string::npos) << output;
  EXPECT_EQ(output.find("-- More --"), std::string::npos);
  EXPECT_NE(output.find("-- scanning "), std::string::npos);
  EXPECT_NE(output.find("four"), std::string::npos);
  EXPECT_NE(output.find("found 5"), std::string::npos);
}

// The window size as the session measures it, printed by the child.
int printWindowSize() {
  static ScanOptions options;
  ConsoleSession& console = openConsoleSession(options);
  console.out() << "size " << console.windowHeight << "x" << console.windowWidth << std::endl;
  return 0;
}

TEST(ConsoleWindowSize, FromTheTerminalThenTheEnvironmentThenDefaults) {
  auto child = testing::PtyChild::start(printWindowSize, {{"LINES", "5"}}, 30, 100);
  ASSERT_NE(child, nullptr);
  child->finish();
  EXPECT_NE(child->output().find("size 30x100"), std::string::npos) << child->output();

  auto fromEnvironment =
      testing::runWithOutputToPipe(printWindowSize, {{"LINES", "33"}, {"COLUMNS", "77"}});
  EXPECT_EQ(fromEnvironment.first, "size 33x77\n");
  auto defaults =
      testing::runWithOutputToPipe(printWindowSize, {{"LINES", nullptr}, {"COLUMNS", "junk"}});
  EXPECT_EQ(defaults.first, "size 25x80\n");
}

// Writes lines as the scan does and then is ended by a termination signal, or blocks in a key
// wait that does not flush; what each way of output must show by then is checked by the parent.
int writeLinesThen(bool signal) {
  static ScanOptions options;
  ConsoleSession& console = openConsoleSession(options);
  for (std::string line : {"first", "second", "third"}) {
    console.out() << line;
    console.lineEnd();
  }
  if (signal) ::raise(SIGTERM);
  platform::waitForKey();
  return 0;
}

TEST(OutputBuffering, RedirectedLinesAreAllWrittenBeforeATerminationSignalEndsTheRun) {
  auto [output, ending] = testing::runWithOutputToPipe([] { return writeLinesThen(true); });
  EXPECT_FALSE(ending.exited);
  EXPECT_EQ(ending.signal, SIGTERM);
  EXPECT_EQ(output, "first\nsecond\nthird\n");
}

TEST(OutputBuffering, OnATerminalEachLineAppearsAtOnce) {
  auto child = testing::PtyChild::start([] { return writeLinesThen(false); });
  ASSERT_NE(child, nullptr);
  // The child now waits for a key without having flushed anything itself.
  ASSERT_TRUE(child->waitForKeyMode());
  EXPECT_TRUE(child->waitFor("first\r\nsecond\r\nthird\r\n")) << child->output();
  child->send(" ");
  EXPECT_TRUE(child->finish().exited);
}

// Pages through a recursive scan of a tree of small directories with `threads` threads: a space
// at each of the first three prompts, then "q". Returns the terminal's transcript.
std::string pageThroughThenQuit(const fs::path& directory, int threads,
                                testing::ChildEnding& ending, bool& restored) {
  ScanOptions options;
  options.pauseEvery = 7;
  options.recursionDepth = 0;
  auto child = testing::PtyChild::start(
      [=] { return scanLikeTheProgram(directory, options, {"*"}, threads); });
  if (child == nullptr) return {};
  std::size_t from = 0;
  for (std::string_view key : {" ", " ", " ", "q"}) {
    if (!child->waitFor("-- More --", from) || !child->waitForKeyMode()) return {};
    from = child->output().rfind("-- More --") + 1;
    child->send(key);
  }
  ending = child->finish();
  restored = child->terminalInUsualMode();
  return child->output();
}

TEST(PagerTerminalThreadTest, SixteenThreadsPauseAndQuitExactlyLikeOne) {
  testing::TempDir tree;
  for (int directory = 0; directory < 12; ++directory) {
    for (int file = 0; file < 5; ++file) {
      std::string name = std::to_string(directory);
      name += ".d/";
      name += std::to_string(file);
      tree.write(name, file % 2 == 0 ? std::string("text\n")
                                     : std::string("\x7f"
                                                   "ELF\x02\x01\x01"));
    }
  }
  testing::ChildEnding oneEnding;
  bool oneRestored = false;
  std::string one = pageThroughThenQuit(tree.path(), 1, oneEnding, oneRestored);
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(oneEnding.exited);
  EXPECT_EQ(oneEnding.exitCode, 1);
  EXPECT_TRUE(oneRestored);
  testing::ChildEnding manyEnding;
  bool manyRestored = false;
  std::string many = pageThroughThenQuit(tree.path(), 16, manyEnding, manyRestored);
  EXPECT_EQ(many, one);
  EXPECT_TRUE(manyEnding.exited);
  EXPECT_EQ(manyEnding.exitCode, 1);
  EXPECT_TRUE(manyRestored);
  // Quit before the end of the tree: the last directories were never shown.
  EXPECT_EQ(one.find("d9/"), std::string::npos);
}

}  // namespace
}  // namespace zeph
