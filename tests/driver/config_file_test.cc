/*
 * Tests readConfigFile, which looks for a named switch file in a list of directories, applies its
 * whitespace-separated switch tokens to ScanOptions through a SwitchContext, and reports a refusal
 * as one message on the given stream. The fixture gives each test a fresh current directory and a
 * separate program directory, runs the reader with the current directory searched first, and then
 * applies command-line tokens on top with applySwitch. The results show which file won, which
 * tokens took effect, where the size limit lies, and which files were passed over as writable by
 * others and recorded in the ignored list instead of being read.
 */
#include "driver/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/current_directory_guard.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// Passed as the window height; a bare /p sets pauseEvery to one less, 29.
constexpr int kWindowHeight = 30;

struct ConfigRun {
  bool result = false;
  std::string message;
  ScanOptions options;
  bool textDetection = true;
  std::vector<IgnoredConfigFile> ignored;
};

class ConfigFileTest : public ::testing::Test {
 protected:
  // guard_ is declared last, so current_ already exists when the guard is built from its path, and
  // the guard is destroyed before either directory.
  ConfigFileTest() : guard_(current_.path()) {}

  // Reads "zeph.cfg" holding `content` in the current directory (or nowhere), then applies the
  // command-line tokens.
  ConfigRun run(std::optional<std::string> content,
                std::initializer_list<std::string_view> commandLine = {}) {
    // With no content nothing is written, so only a file left by an earlier step or the program
    // directory's file can be found.
    if (content) current_.write("zeph.cfg", *content);
    ConfigRun outcome;
    SwitchContext context{outcome.options, kWindowHeight};
    std::ostringstream out;
    ConfigFileRead read = readConfigFile("zeph.cfg", directories(), context, out);
    outcome.result = read.good;
    outcome.ignored = read.ignored;
    // Command-line tokens go through applySwitch after the file has been applied, so they override
    // or toggle what the file set; each token must be accepted.
    for (std::string_view token : commandLine) EXPECT_TRUE(applySwitch(context, token, false));
    outcome.message = out.str();
    outcome.textDetection = outcome.options.textDetection;
    return outcome;
  }

  std::string programDirectory() const { return program_.path() + "/"; }
  // The current directory first, then the program's, as the masks form looks.
  std::vector<std::string> directories() const {
    return {current_.path() + "/", programDirectory()};
  }

  testing::TempDir current_;
  testing::TempDir program_;
  testing::CurrentDirectoryGuard guard_;
};

TEST_F(ConfigFileTest, AcceptedFilesApplyEveryToken) {
  struct Case {
    std::string content;
    void (*check)(const ConfigRun& run);
  };
  // An empty or all-whitespace file is accepted and leaves the defaults: nameWidth 22 and
  // delimiter ": ".
  const Case cases[] = {
      {"", [](const ConfigRun& r) { EXPECT_EQ(r.options.nameWidth, 22); }},
      {" \t\r\n\v\f ", [](const ConfigRun& r) { EXPECT_EQ(r.options.delimiter, ": "); }},
      {"/w30 /r2\n",
       [](const ConfigRun& r) {
         EXPECT_EQ(r.options.nameWidth, 30);
         EXPECT_EQ(r.options.recursionDepth, 2);
       }},
      // The last token needs no line end.
      {"/c\r\n\t/f\v\f/nu /w5",
       [](const ConfigRun& r) {
         EXPECT_FALSE(r.options.colorOutput);
         EXPECT_TRUE(r.options.pauseWhenFinished);
         EXPECT_FALSE(r.options.checkPatternFiles);
         EXPECT_EQ(r.options.nameWidth, 5);
       }},
      {"/m*.exe", [](const ConfigRun& r) { EXPECT_EQ(r.options.defaultMask, "*.exe"); }},
      // Quotes protect spaces, and a closed stretch may span lines.
      {"/d\": \" /w1",
       [](const ConfigRun& r) {
         EXPECT_EQ(r.options.delimiter, ": ");
         EXPECT_EQ(r.options.nameWidth, 1);
       }},
      {"/d\"a\nb\"\n/f",
       [](const ConfigRun& r) {
         EXPECT_EQ(r.options.delimiter, "a\nb");
         EXPECT_TRUE(r.options.pauseWhenFinished);
       }},
      {"/d", [](const ConfigRun& r) { EXPECT_EQ(r.options.delimiter, ""); }},
      {"/p /u",
       [](const ConfigRun& r) {
         EXPECT_EQ(r.options.pauseEvery, kWindowHeight - 1);
         EXPECT_FALSE(r.textDetection);
       }},
  };
  for (const Case& c : cases) {
    ConfigRun outcome = run(c.content);
    EXPECT_TRUE(outcome.result) << c.content;
    EXPECT_EQ(outcome.message, "") << c.content;
    c.check(outcome);
  }
}

TEST_F(ConfigFileTest, RefusedFilesPrintOneMessage) {
  // This token is 302 characters long; the error quotes only its first 259.
  const std::string longToken = "/d" + std::string(300, 'x');
  struct Case {
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {"/nc", "zeph.cfg: error: bad switch \"/nc\"\n\n"},
      {"/h", "zeph.cfg: error: bad switch \"/h\"\n\n"},
      {"/?", "zeph.cfg: error: bad switch \"/?\"\n\n"},
      {"/c *.txt", "zeph.cfg: error: bad switch \"*.txt\"\n\n"},
      {"/w5\n/cx\n/f", "zeph.cfg: error: bad switch \"/cx\"\n\n"},
      {"/d\"x y", "zeph.cfg: error: syntax error: /d\"x y\n\n"},
      {"/f \"\n/c\n", "zeph.cfg: error: syntax error: \"\n/c\n\n\n"},
      {longToken, "zeph.cfg: error: bad switch \"" + longToken.substr(0, 259) + "\"\n\n"},
  };
  for (const Case& c : cases) {
    ConfigRun outcome = run(c.content);
    EXPECT_FALSE(outcome.result) << c.content;
    EXPECT_EQ(outcome.message, c.message) << c.content;
  }
}

TEST_F(ConfigFileTest, TokensBeforeABadSwitchStayApplied) {
  // /w5 took effect before /x was refused, and /w9 after it was never applied.
  ConfigRun outcome = run("/w5 /x /w9");
  EXPECT_FALSE(outcome.result);
  EXPECT_EQ(outcome.options.nameWidth, 5);
}

TEST_F(ConfigFileTest, TokenOfExactly259CharactersIsStillASwitch) {
  // /d plus 257 characters makes 259, the longest token still read as one switch; the delimiter
  // keeps only its first seven characters.
  ConfigRun outcome = run("/d" + std::string(257, 'x'));
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.options.delimiter, "xxxxxxx");
}

TEST_F(ConfigFileTest, CommandLineComesAfterTheFile) {
  // /c in the file and again on the command line turns color back on, while /u given twice still
  // leaves text detection off, and /f from the file survives.
  ConfigRun toggles = run("/c /u /f", {"/c", "/u"});
  EXPECT_TRUE(toggles.options.colorOutput);
  EXPECT_FALSE(toggles.textDetection);
  EXPECT_TRUE(toggles.options.pauseWhenFinished);
  ConfigRun widths = run("/w30", {"/w10"});
  EXPECT_EQ(widths.options.nameWidth, 10);
}

TEST_F(ConfigFileTest, MissingEverywhereKeepsTheDefaults) {
  ConfigRun outcome = run(std::nullopt);
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(outcome.options.nameWidth, 22);
}

TEST_F(ConfigFileTest, ProgramDirectoryIsTheSecondPlace) {
  // With no file in the current directory the program directory's file is read; /w7 is applied
  // before /x stops the reading.
  program_.write("zeph.cfg", "/w7 /x");
  ConfigRun fromProgram = run(std::nullopt);
  EXPECT_FALSE(fromProgram.result);
  EXPECT_EQ(fromProgram.options.nameWidth, 7);
  // Named as the driver named it, not by the path where it was found.
  EXPECT_EQ(fromProgram.message, "zeph.cfg: error: bad switch \"/x\"\n\n");

  ConfigRun fromCurrent = run("/w3");
  EXPECT_TRUE(fromCurrent.result);
  EXPECT_EQ(fromCurrent.options.nameWidth, 3);
}

// Writes `switches` padded with blanks to `size` bytes, past 2 MiB with a sparse stretch of
// zero bytes, and returns the path.
std::string writePadded(const testing::TempDir& dir, const std::string& switches,
                        std::uint64_t size) {
  // 2 << 20 is 2 MiB; a larger size, like the 3 GB case, is reached by resize_file extending the
  // file with zero bytes instead of writing them.
  constexpr std::uint64_t kMostWritten = 2 << 20;
  std::string text = switches;
  text.resize(static_cast<std::size_t>(std::min(size, kMostWritten)), ' ');
  std::string path = dir.write("zeph.cfg", text);
  std::filesystem::resize_file(path, size);
  return path;
}

TEST_F(ConfigFileTest, FilesLargerThanOneMebibyteAreRefusedUnread) {
  const std::string tooLarge = "zeph.cfg: error: file too large (more than 1 MiB)\n\n";
  struct Case {
    std::string_view label;
    std::optional<std::uint64_t> currentSize;  // nothing: no file in the current directory
    std::uint64_t programSize;
    bool result;
    std::string message;
    int nameWidth;
  };
  // A file of exactly kMaxConfigFileSize is read and sets width 4; one byte more is refused with
  // the message and the default 22 remains, whether the oversized file is in the current or the
  // program directory.
  const Case cases[] = {
      {"current at the bound", kMaxConfigFileSize, 0, true, "", 4},
      {"current one byte over", kMaxConfigFileSize + 1, 0, false, tooLarge, 22},
      {"current 3 GB", std::uint64_t{3} << 30, 0, false, tooLarge, 22},
      {"program's one over", std::nullopt, kMaxConfigFileSize + 1, false, tooLarge, 22},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(current_.pathOf("zeph.cfg"));
    writePadded(program_, "/w5", c.programSize);
    if (c.currentSize) writePadded(current_, "/w4", *c.currentSize);
    std::ostringstream out;
    ScanOptions options;
    SwitchContext context{options, kWindowHeight};
    EXPECT_EQ(readConfigFile("zeph.cfg", directories(), context, out).good, c.result) << c.label;
    EXPECT_EQ(out.str(), c.message) << c.label;
    EXPECT_EQ(options.nameWidth, c.nameWidth) << c.label;
  }
}

TEST_F(ConfigFileTest, DirectoryNamedLikeTheFileIsPassedOver) {
  // A directory in the first place is not taken for the file; the search goes on to the program's
  // /w8.
  current_.makeDirectory("zeph.cfg");
  program_.write("zeph.cfg", "/w8");
  ConfigRun outcome = run(std::nullopt);
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.options.nameWidth, 8);
}

// Another user's file, or one others could change, would decide the run, even root's: it is
// passed over as if it were not there, and the next place is looked at.
TEST_F(ConfigFileTest, AFileAnotherUserCouldWriteIsPassedOver) {
  struct Case {
    const char* what;
    const char* offender;  // in the current directory; "" for the directory itself
    mode_t mode;           // 0: given to another user instead
  };
  const Case cases[] = {
      {"group-writable file", "zeph.cfg", 0664},  {"file writable by others", "zeph.cfg", 0646},
      {"directory writable by others", "", 0777}, {"another user's file", "zeph.cfg", 0},
      {"another user's directory", "", 0},
  };
  program_.write("zeph.cfg", "/w8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Giving the file or directory to another owner needs root, so those cases are skipped for
    // other users.
    if (c.mode == 0 && ::geteuid() != 0) continue;
    std::string file = current_.write("zeph.cfg", "/w3");
    std::string offender = c.offender[0] == '\0' ? current_.path() : current_.pathOf(c.offender);
    if (c.mode != 0) {
      ASSERT_EQ(::chmod(offender.c_str(), c.mode), 0);
    } else {
      // lchown changes the entry itself to another user and group id, without following a link.
      ASSERT_EQ(::lchown(offender.c_str(), 65534, 65534), 0);
    }
    ConfigRun outcome = run(std::nullopt);
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.options.nameWidth, 8);
    // Exactly one entry is recorded: the current directory's file, with the offender being either
    // that file or the directory whose mode or owner was changed.
    ASSERT_EQ(outcome.ignored.size(), 1u);
    EXPECT_EQ(outcome.ignored[0].path, file);
    EXPECT_EQ(outcome.ignored[0].check.offender, offender);
    // Restores the directory's mode and owner, which some cases changed, so the next case can
    // write there and the temporary directory can be removed.
    ASSERT_EQ(::chmod(current_.path().c_str(), 0700), 0);
    ASSERT_EQ(::lchown(current_.path().c_str(), ::geteuid(), ::getegid()), 0);
    std::filesystem::remove(file);
  }
  // Such a directory without the file is the same as none.
  ASSERT_EQ(::chmod(current_.path().c_str(), 0777), 0);
  ConfigRun none = run(std::nullopt);
  EXPECT_EQ(none.options.nameWidth, 8);
  EXPECT_TRUE(none.ignored.empty());
}

}  // namespace
}  // namespace zeph
