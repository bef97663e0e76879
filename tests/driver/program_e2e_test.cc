// Whole runs of the built program: its binary is copied into a temporary program directory with
// the pattern files a test needs, and run from another temporary directory holding the files to
// identify, with its output redirected to a pipe.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/version.h"
#include "support/pty_harness.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::ProgramRun;
using testing::TempDir;

constexpr char kSimplePatterns[] =
    "#format_group Samples 11\n"
    "[Sample format]\n"
    "extension = .smp\n"
    "0:4 = \"SMPL\"\n";

const std::string kUsage =
    "Usage: zeph [switches] <file_masks>\n"
    "       zeph --help | -h | --version | -V\n"
    "\n"
    "where switches are:\n"
    "\n"
    "    /c         - not colored output,\n"
    "    /d[string] - set delimiter string,\n"
    "    /f         - make pause when finished,\n"
    "    /j[N]      - identify N files at a time,\n"
    "    /r[depth]  - recursive scan,\n"
    "    /p[N]      - make pauses after every N lines,\n"
    "    /u         - don't use text/binary detection,\n"
    "    /nk        - don't name the kinds of texts (JSON, Python, ...),\n"
    "    /w[width]  - set output width of file name,\n"
    "    /nc        - don't use config file,\n"
    "    /nu        - don't check patterns files for changes,\n"
    "    /o<format> - output format: text, json (JSON Lines) or csv,\n"
    "    /@<file>   - identify the paths listed in file (\"-\": standard input),\n"
    "    /v         - show the detail (processor, linking, ...),\n"
    "    /? or /h   - show this help.\n"
    "\n";

// The banner with its free second line replaced, so transcripts compare byte for byte otherwise.
const std::string kBanner = std::string(kVersionLine) + "\n<about>\n\n";
const std::string kCompiledClean =
    "Reading datafile... \nParsing patterns...\n0 error(s), 0 warning(s).\nDone. ";

std::string withBannerLineMasked(std::string output) {
  std::size_t first = output.find('\n');
  if (first == std::string::npos) return output;
  std::size_t second = output.find('\n', first + 1);
  if (second == std::string::npos) return output;
  return output.replace(first + 1, second - first - 1, "<about>");
}

// The output after the format count's line and the empty line that follows it.
std::string withoutFormatsPhase(const std::string& output) {
  constexpr std::string_view kCountLineEnd = " format(s).\n\n";
  std::size_t count = output.find(kCountLineEnd);
  return count == std::string::npos ? output : output.substr(count + kCountLineEnd.size());
}

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = programDir_.pathOf("zeph");
    std::filesystem::copy_file(ZEPH_BINARY_DIR "/zeph", binary_);
  }

  void writePatterns(const std::string& text, const std::string& name = "main.pat") {
    programDir_.write(name, text);
  }

  // `environment` entries ("NAME=value") are added to the run's.
  ProgramRun run(const std::vector<std::string>& arguments,
                 std::vector<std::string> environment = {}) {
    environment.push_back("NO_COLOR=");
    ProgramRun result = testing::runProgram(binary_, arguments, workDir_.path(), environment);
    result.output = withBannerLineMasked(result.output);
    return result;
  }

  // Moves a file's modification time by `seconds`, so the datafile sees it as changed.
  void shiftModificationTime(const std::string& path, long seconds) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    struct timeval times[2] = {{info.st_atim.tv_sec, 0}, {info.st_mtim.tv_sec + seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
  }

  TempDir programDir_;
  TempDir workDir_;
  std::string binary_;
};

// Results that cannot be written must not pass for a successful run: the program stops at the
// first failed write, names the cause on standard error and ends with exit code 1.
TEST_F(ProgramRunTest, LostOutputEndsTheRunWithExitCode1) {
  writePatterns("");
  for (int index = 0; index < 50; ++index) workDir_.write(std::to_string(index) + ".f", "x\n");
  struct Case {
    testing::StandardOutput where;
    std::string message;
  };
  const Case cases[] = {
      {testing::StandardOutput::fullDevice, "zeph: write error: No space left on device\n"},
      {testing::StandardOutput::closed, "zeph: write error: Bad file descriptor\n"},
      {testing::StandardOutput::brokenPipe, "zeph: write error: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/r", "*"}, std::vector<std::string>{}}) {
      ProgramRun result = testing::runProgram(binary_, arguments, workDir_.path(), {}, c.where);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.output, c.message);
    }
  }
}

TEST_F(ProgramRunTest, NoArgumentsCompilesCountsAndShowsUsage) {
  writePatterns(kSimplePatterns);
  ProgramRun result = run({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kCompiledClean + "36 format(s).\n\n" + kUsage);
  EXPECT_TRUE(std::filesystem::is_regular_file(programDir_.pathOf("zeph.ptt")));
}

TEST_F(ProgramRunTest, HelpSwitchesShowUsageBeforeAnythingElse) {
  for (const char* help : {"/h", "/?", "/H", "/c"}) {
    std::vector<std::string> arguments = {help};
    if (std::string(help) == "/c") arguments.push_back("/?");  // help after another switch
    ProgramRun result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << help;
    EXPECT_EQ(result.output, kBanner + kUsage) << help;
  }
  EXPECT_FALSE(std::filesystem::exists(programDir_.pathOf("zeph.ptt")));
}

// A dash option makes the run read its arguments as Unix tools do: the first of "--help" and
// "--version" (or "-h", "-V") wins wherever it stands, and help names both forms on standard
// output alone.
TEST_F(ProgramRunTest, GnuHelpAndVersionWinWhereverTheyStand) {
  writePatterns(kSimplePatterns);
  struct Case {
    std::vector<std::string> arguments;
    bool help;
  };
  const std::string kVersionOnly = std::string(kVersionLine) + "\n";
  const Case cases[] = {
      {{"--help"}, true},        {{"-h"}, true},           {{"-h", "/x", "*"}, true},
      {{"*", "--help"}, true},   {{"--version"}, false},   {{"-V"}, false},
      {{"-V", "--help"}, false}, {{"--help", "-V"}, true}, {{"x", "-V"}, false},
  };
  for (const Case& c : cases) {
    ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments[0];
    if (c.help) {
      EXPECT_TRUE(result.output.starts_with("Usage: zeph [OPTION]...")) << result.output;
      EXPECT_NE(result.output.find("--recursive"), std::string::npos) << result.output;
      EXPECT_NE(result.output.find(kUsage.substr(kUsage.find("    /c "))), std::string::npos)
          << result.output;
    } else {
      EXPECT_EQ(result.output, kVersionOnly) << c.arguments[0];
    }
  }
  EXPECT_FALSE(std::filesystem::exists(programDir_.pathOf("zeph.ptt")));
}

// After "--" a name like an option is a mask; before it, such a name is an option, and one that
// is no option ends the run with exit code 2 and a line on standard error.
TEST_F(ProgramRunTest, FilesNamedLikeOptionsAreMasksAfterDoubleDash) {
  writePatterns(kSimplePatterns);
  workDir_.write("-h", "SMPL");
  workDir_.write("-V", "text\n");
  ProgramRun result = run({"--", "-V", "-h"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(withoutFormatsPhase(result.output),
            "-V                    : Text file (UNIX format)\n"
            "-h                    : Sample format (.smp)\n");
  for (const char* nearMiss : {"--HELP", "-H", "--versio", "--detai"}) {
    result = run({"/c", nearMiss});
    EXPECT_EQ(result.exitCode, 2) << nearMiss;
    EXPECT_TRUE(result.output.starts_with("zeph: ")) << result.output;
    EXPECT_TRUE(result.output.ends_with(" (see zeph --help)\n")) << result.output;
    EXPECT_NE(result.output.find(nearMiss), std::string::npos) << result.output;
  }
}

// An installed copy: the program in P/bin, its pattern files in P/share/zeph.
TEST_F(ProgramRunTest, PatternFilesAreFoundInShareZephBesideTheProgramsDirectory) {
  TempDir prefix;
  std::string installed = prefix.pathOf("bin/zeph");
  prefix.makeDirectory("bin");
  std::filesystem::copy_file(binary_, installed);
  binary_ = installed;
  prefix.write("share/zeph/main.pat", kSimplePatterns);
  workDir_.write("a.smp", "SMPL");
  ProgramRun result = run({"a.smp"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kCompiledClean + "36 format(s).\n\n" +
                               "a.smp                 : Sample format (.smp)\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix.pathOf("share/zeph/zeph.ptt")));

  // A main.pat beside the program comes first, as in a build tree or a portable copy.
  prefix.write("bin/main.pat", "[Other]\nextension = .oth\n0:4 = \"SMPL\"\n");
  ProgramRun beside = run({"a.smp"});
  EXPECT_EQ(withoutFormatsPhase(beside.output), "a.smp                 : Other (.oth)\n");
}

TEST_F(ProgramRunTest, RefusedSwitchesEndTheRunWithExitCode1) {
  writePatterns(kSimplePatterns);
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;
  };
  const Case cases[] = {
      {{"/nc", "/h"}, "/h"},  // the help pre-scan stops at /nc
      {{"/NC", "/?"}, "/?"}, {{"/x"}, "/x"}, {{"/c", "/cx", "*"}, "/cx"},
      {{"/mx"}, "/mx"},  // a default mask only comes from the configuration file
  };
  for (const Case& c : cases) {
    ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 1) << c.refused;
    EXPECT_EQ(result.output, kBanner + "command-line: error: bad switch \"" + c.refused + "\"\n\n")
        << c.refused;
  }
}

TEST_F(ProgramRunTest, ScansMasksAndPrintsResultLines) {
  writePatterns(kSimplePatterns);
  workDir_.write("a.smp", "SMPL and more");
  workDir_.write("b.txt", "line\n");
  workDir_.write("empty", "");
  ProgramRun result = run({"*"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kCompiledClean + "36 format(s).\n\n" +
                               "a.smp                 : Sample format (.smp)\n"
                               "b.txt                 : Text file (UNIX format)\n"
                               "empty                 : Empty file\n");
}

// Permissions bind only a user other than root: as root, the program runs as "nobody".
class UnprivilegedRunTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "no setpriv to run as another user";
    }
    writePatterns(kSimplePatterns);
    for (const std::string& path : {programDir_.path(), workDir_.path()}) {
      ::chmod(path.c_str(), 0755);
    }
  }

  void TearDown() override {
    for (const std::string& path : locked_) ::chmod(path.c_str(), 0755);
  }

  // A directory of `mode` holding the file "f.txt".
  std::string lockedDirectory(const std::string& name, mode_t mode) {
    workDir_.write(name + "/f.txt", "text\n");
    std::string path = workDir_.pathOf(name);
    ::chmod(path.c_str(), mode);
    locked_.push_back(path);
    return path;
  }

  ProgramRun runAsUser(const std::vector<std::string>& arguments, const std::string& directory) {
    std::vector<std::string> command = {binary_};
    std::string program = binary_;
    if (::geteuid() == 0) {
      program = "/usr/bin/setpriv";
      command = {"--reuid=65534", "--regid=65534", "--clear-groups", binary_};
    } else {
      command.clear();
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::runProgram(program, command, directory, {"NO_COLOR="});
  }

  std::vector<std::string> locked_;
};

TEST_F(UnprivilegedRunTest, UnreadableDirectoriesAreNamedAndTheRunEndsWith1) {
  workDir_.write("a.txt", "text\n");
  lockedDirectory("locked", 0);
  ProgramRun text = runAsUser({"/r", "*"}, workDir_.path());
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.output.find("a.txt                 : Text file"), std::string::npos)
      << text.output;
  EXPECT_NE(text.output.find("zeph: locked/: Permission denied\n"), std::string::npos)
      << text.output;
  ProgramRun json = runAsUser({"/ojson", "/r", "*"}, workDir_.path());
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_NE(json.output.find("{\"path\":\"locked/\",\"result\":\"cannot open\",\"format\":null,"
                             "\"extension\":null,\"group\":\"\",\"text\":\"! can not read "
                             "directory !\",\"mime\":null,\"error\":\"Permission denied\"}\n"),
            std::string::npos)
      << json.output;
  ProgramRun csv = runAsUser({"/ocsv", "/r", "*"}, workDir_.path());
  EXPECT_EQ(csv.exitCode, 1);
  EXPECT_NE(csv.output.find("locked/,cannot open,,,,! can not read directory !,\r\n"),
            std::string::npos)
      << csv.output;
}

// A directory that may be searched but not read still gives the files named in it; only a mask
// with wild cards needs its listing.
TEST_F(UnprivilegedRunTest, NamedFilesOfASearchOnlyDirectoryAreFound) {
  std::string searchOnly = lockedDirectory("search-only", 0311);
  ProgramRun named = runAsUser({"f.txt"}, searchOnly);
  EXPECT_EQ(named.exitCode, 0);
  EXPECT_NE(named.output.find("f.txt                 : Text file"), std::string::npos)
      << named.output;
  ProgramRun fromAbove = runAsUser({"search-only/f.txt"}, workDir_.path());
  EXPECT_EQ(fromAbove.exitCode, 0);
  EXPECT_NE(fromAbove.output.find("f.txt                 : Text file"), std::string::npos)
      << fromAbove.output;
  ProgramRun wild = runAsUser({"*.txt"}, searchOnly);
  EXPECT_EQ(wild.exitCode, 1);
  EXPECT_NE(wild.output.find("zeph: .: Permission denied\n"), std::string::npos) << wild.output;
}

// A listing that stops on an error part-way is not taken for the whole directory: what it gave is
// reported, and the directory is named as read only in part.
TEST_F(ProgramRunTest, AListingThatFailsPartWayIsNamedAndTheRunEndsWith1) {
  writePatterns(kSimplePatterns);
  for (int i = 0; i < 200; ++i) workDir_.write("big/f" + std::to_string(1000 + i), "text\n");
  workDir_.write("small/g", "text\n");
  for (const char* threads : {"/j1", "/j8"}) {
    SCOPED_TRACE(threads);
    ProgramRun result = testing::runProgram(
        binary_, {threads, "/r", "*"}, workDir_.path(),
        {"NO_COLOR=", "LD_PRELOAD=" ZEPH_READDIR_FAULT, "ZEPH_TEST_READDIR_FAILS_IN=big",
         "ZEPH_TEST_READDIR_FAILS_AFTER=50", "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("zeph: big/: Input/output error\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("g                     : Text file"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = result.output.find(": Text file"); at != std::string::npos;
         at = result.output.find(": Text file", at + 1)) {
      ++lines;
    }
    // Fifty entries of "big", "." and ".." among them, and the file of "small".
    EXPECT_GE(lines, 48u);
    EXPECT_LE(lines, 51u);
  }
}

TEST_F(ProgramRunTest, DoubleDashEndsSwitchesSoAbsolutePathsAreMasks) {
  writePatterns(kSimplePatterns);
  std::string sample = workDir_.write("x.smp", "SMPL");
  ProgramRun result = run({"/w0", "/d -> ", "--", sample, "/c"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            kBanner + kCompiledClean + "36 format(s).\n\n" + "x.smp -> Sample format (.smp)\n");
}

TEST_F(ProgramRunTest, SwitchAfterTheFirstMaskIsAMask) {
  writePatterns(kSimplePatterns);
  workDir_.write("file.txt", "text\r\n");
  ProgramRun result = run({"file.txt", "/c"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kCompiledClean + "36 format(s).\n\n" +
                               "file.txt              : Text file (DOS format)\n");
}

TEST_F(ProgramRunTest, NamesInAnyScriptLineUpAndQuestionMarkTakesOneCharacter) {
  writePatterns(kSimplePatterns);
  workDir_.write("plain.txt", "line\n");
  workDir_.write("r\xC3\xA9sum\xC3\xA9.txt", "line\n");
  workDir_.write("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "line\n");
  workDir_.write("\xCE\xB1\xCE\xB2\xCE\xB3.smp", "SMPL");
  ProgramRun all = run({"*"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.output,
            kBanner + kCompiledClean + "36 format(s).\n\n" +
                "plain.txt             : Text file (UNIX format)\n"
                "r\xC3\xA9sum\xC3\xA9.txt            : Text file (UNIX format)\n"
                "\xCE\xB1\xCE\xB2\xCE\xB3.smp               : Sample format (.smp)\n"
                "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt            : Text file (UNIX format)\n");
  ProgramRun masked = run({"r?sum?.txt", "???.txt"});
  EXPECT_EQ(masked.exitCode, 0);
  EXPECT_EQ(masked.output,
            kBanner + "Reading datafile... 36 format(s).\n\n" +
                "r\xC3\xA9sum\xC3\xA9.txt            : Text file (UNIX format)\n"
                "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt            : Text file (UNIX format)\n");
}

// A private mount namespace with an empty /proc shows the program a system without it.
TEST_F(ProgramRunTest, WithoutProcTheProgramIsFoundByItsNameOrTheRunEnds) {
  writePatterns(kSimplePatterns);
  workDir_.write("a.smp", "SMPL");
  auto withoutProc = [this](const std::string& command) {
    return testing::runProgram(
        "/usr/bin/unshare",
        {"-m", "bash", "-c", "mount -t tmpfs none /proc && test ! -e /proc/self && " + command},
        workDir_.path(), {"NO_COLOR="});
  };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers read their options and the program's memory map from /proc, and end the run
  // with an error of their own (ThreadSanitizer: warnings on standard error) when it is missing;
  // the Release build runs this test.
  GTEST_SKIP() << "the sanitizers cannot run quietly without /proc";
#endif
  if (withoutProc("true").exitCode != 0) GTEST_SKIP() << "no private mount namespace here";
  const std::string found = "a.smp                 : Sample format (.smp)\n";
  struct Case {
    std::string command;
    bool found;
  };
  const Case cases[] = {
      {"exec " + binary_ + " /c a.smp", true},
      {"PATH=/nonexistent:" + programDir_.path() + " exec zeph /c a.smp", true},
      {"exec -a nosuch " + binary_ + " /c a.smp", false},
      {"exec -a '' " + binary_ + " /c a.smp", false},
  };
  for (const Case& c : cases) {
    ProgramRun result = withoutProc(c.command);
    if (c.found) {
      EXPECT_EQ(result.exitCode, 0) << c.command;
      EXPECT_TRUE(result.output.ends_with(found)) << c.command << "\n" << result.output;
    } else {
      EXPECT_EQ(result.exitCode, 1) << c.command;
      EXPECT_EQ(result.output, "zeph: can not find the program's own directory\n") << c.command;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(programDir_.pathOf("zeph.ptt")));
  EXPECT_FALSE(std::filesystem::exists(workDir_.pathOf("zeph.ptt")));
}

TEST_F(ProgramRunTest, DatafileIsWrittenThenUsedAndRebuiltWhenAPatternFileChanges) {
  writePatterns(kSimplePatterns);
  ASSERT_EQ(run({}).exitCode, 0);
  ASSERT_TRUE(std::filesystem::is_regular_file(programDir_.pathOf("zeph.ptt")));

  const std::string fromDatafile = kBanner + "Reading datafile... 36 format(s).\n\n" + kUsage;
  EXPECT_EQ(run({}).output, fromDatafile);

  shiftModificationTime(programDir_.pathOf("main.pat"), -100);
  EXPECT_EQ(run({"/nu"}).output, fromDatafile);  // the check is off: the stale datafile serves
  EXPECT_EQ(run({}).output, kBanner + kCompiledClean + "36 format(s).\n\n" + kUsage);
  EXPECT_EQ(run({}).output, fromDatafile);
}

TEST_F(ProgramRunTest, WarningsAreSummarisedAndTheRunGoesOn) {
  writePatterns("[No extension]\n0:2 = \"NE\"\n");
  workDir_.write("n.bin", "NE..");
  ProgramRun result = run({"n.bin"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner +
                               "Reading datafile... \nParsing patterns...\n"
                               "main.pat(3): warning: format has empty extension\n"
                               "\n0 error(s), 1 warning(s).\nDone. 36 format(s).\n\n"
                               "n.bin                 : No extension\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(programDir_.pathOf("zeph.ptt")));
}

TEST_F(ProgramRunTest, CompileErrorsEndTheRunWithoutDatafileOrScan) {
  writePatterns("[Broken]\nextension = .brk\n0:2 = \"ABC\"\n#bogus\n");
  workDir_.write("a.txt", "text\n");
  ProgramRun result = run({"*"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, kBanner +
                               "Reading datafile... \nParsing patterns...\n"
                               "main.pat(3): error: pattern is longer than declared\n"
                               "main.pat(4): error: unknown directive\n"
                               "\n2 error(s), 0 warning(s).\n");
  EXPECT_FALSE(std::filesystem::exists(programDir_.pathOf("zeph.ptt")));
}

TEST_F(ProgramRunTest, MissingMainPatternFileIsOneError) {
  ProgramRun result = run({"*"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, kBanner +
                               "Reading datafile... \nParsing patterns...\n"
                               "main.pat(0): error: can not open file\n"
                               "\n1 error(s), 0 warning(s).\n");
}

TEST_F(ProgramRunTest, UnwritableDatafileIsReportedAndTheScanStillRuns) {
  writePatterns(kSimplePatterns);
  programDir_.makeDirectory("zeph.ptt");  // root ignores permissions; a directory stands in the way
  workDir_.write("a.smp", "SMPL");
  ProgramRun result = run({"a.smp"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner +
                               "Reading datafile... \nParsing patterns...\n"
                               "0 error(s), 0 warning(s).\n"
                               "Can not create datafile (\"zeph.ptt\").\n\n"
                               "Done. 36 format(s).\n\n"
                               "a.smp                 : Sample format (.smp)\n");
}

TEST_F(ProgramRunTest, ConfigurationFileSuppliesDefaultMaskAndSwitches) {
  writePatterns(kSimplePatterns);
  workDir_.write("zeph.cfg", "/m*.smp\n/w8 /d\"| \"");
  workDir_.write("a.smp", "SMPL");
  workDir_.write("b.txt", "text\n");
  ProgramRun result = run({});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            kBanner + kCompiledClean + "36 format(s).\n\n" + "a.smp   | Sample format (.smp)\n");

  ProgramRun skipped = run({"/nc", "b.txt"});  // /nc: neither the width nor the delimiter apply
  EXPECT_EQ(skipped.output, kBanner + "Reading datafile... 36 format(s).\n\n" +
                                "b.txt                 : Text file (UNIX format)\n");
}

TEST_F(ProgramRunTest, ConfigurationFileErrorsEndTheRun) {
  writePatterns(kSimplePatterns);
  workDir_.write("zeph.cfg", "/c /nc");
  ProgramRun refused = run({"*"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output, kBanner + "zeph.cfg: error: bad switch \"/nc\"\n\n");

  workDir_.write("zeph.cfg", "/w4 \"/d: \n");
  ProgramRun unclosed = run({"*"});
  EXPECT_EQ(unclosed.exitCode, 1);
  EXPECT_EQ(unclosed.output, kBanner + "zeph.cfg: error: syntax error: \"/d: \n\n\n");
}

// Huge inputs under a limit on the address space, as a shell's "ulimit -v" sets it: a bounded
// input is refused before it is read, and an allocation that fails all the same ends the run
// with a message and exit code 1 rather than an abort.
TEST_F(ProgramRunTest, HugeInputsUnderAMemoryLimitEndTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here allows";
#endif
  constexpr std::uint64_t kMiB = 1 << 20;
  // The program needs less than 8 MiB of it for a run with small inputs.
  constexpr std::uint64_t kAddressSpaceKiB = 32 * 1024;
  const std::string patternsThenZeros = std::string(kSimplePatterns) + "#stop\n";
  struct Case {
    std::string_view label;
    std::uint64_t configSize;  // 0: no zeph.cfg
    std::uint64_t patternSize;
    std::string_view message;
  };
  const Case cases[] = {
      {"3 GB zeph.cfg", std::uint64_t{3} << 30, patternsThenZeros.size(),
       "zeph.cfg: error: file too large (more than 1 MiB)\n"},
      {"pattern file within its bound, beyond the memory", 0, 48 * kMiB, "zeph: out of memory\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(workDir_.pathOf("zeph.cfg"));
    if (c.configSize != 0) {
      std::filesystem::resize_file(workDir_.write("zeph.cfg", "/w9\n"), c.configSize);
    }
    writePatterns(patternsThenZeros);
    std::filesystem::resize_file(programDir_.pathOf("main.pat"), c.patternSize);
    std::filesystem::remove(programDir_.pathOf("zeph.ptt"));
    std::vector<std::string> arguments{
        "-c", "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && exec \"$0\" \"$@\"", binary_,
        "*"};
    ProgramRun result = testing::runProgram("/bin/sh", arguments, workDir_.path());
    EXPECT_EQ(result.exitCode, 1) << c.label << ": signal " << result.signalNumber;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.label << result.output;
  }
}

TEST_F(ProgramRunTest, ConfigurationFileBesideTheProgramIsTheSecondPlace) {
  writePatterns(kSimplePatterns);
  programDir_.write("zeph.cfg", "/w3");
  workDir_.write("ab.smp", "SMPL");
  EXPECT_EQ(run({"*"}).output,
            kBanner + kCompiledClean + "36 format(s).\n\n" + "ab.smp: Sample format (.smp)\n");
}

// A backslash is an ordinary character in a POSIX file name, so it must not split the
// program's own path: its files are still found beside it.
TEST_F(ProgramRunTest, BackslashInTheProgramsNameDoesNotMoveItsDirectory) {
  writePatterns(kSimplePatterns);
  programDir_.write("zeph.cfg", "/w3");
  workDir_.write("ab.smp", "SMPL");
  for (const char* name : {"ze\\ph", "zeph\\", "\\zeph"}) {
    binary_ = programDir_.pathOf(name);
    std::filesystem::copy_file(programDir_.pathOf("zeph"), binary_);
    std::filesystem::remove(programDir_.pathOf("zeph.ptt"));
    ProgramRun result = run({"*"});
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_EQ(result.output,
              kBanner + kCompiledClean + "36 format(s).\n\n" + "ab.smp: Sample format (.smp)\n")
        << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(programDir_.pathOf("zeph.ptt"))) << name;
  }
}

TEST_F(ProgramRunTest, NoFilesFoundIsReportedWithExitCode0) {
  writePatterns(kSimplePatterns);
  workDir_.makeDirectory("only-a-directory");
  ProgramRun result = run({"nothing*", "only-*"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kCompiledClean + "36 format(s).\n\n" + "No files found!\n\n");
}

TEST_F(ProgramRunTest, PausesNeverHappenWithRedirectedOutput) {
  writePatterns(kSimplePatterns);
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) workDir_.write(name, "text\n");
  ProgramRun result = run({"/f", "/p1", "*.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBanner + kCompiledClean + "36 format(s).\n\n" +
                               "1.txt                 : Text file (UNIX format)\n"
                               "2.txt                 : Text file (UNIX format)\n"
                               "3.txt                 : Text file (UNIX format)\n");
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

TEST_F(ProgramRunTest, ColoursAreOffWhenRedirectedEvenWithColourSwitch) {
  writePatterns(kSimplePatterns);
  workDir_.write("a.smp", "SMPL");
  ProgramRun result = testing::runProgram(binary_, {"/c", "/c", "/r", "*"}, workDir_.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
}

// As with ls and grep, a pipe gets colours when they are asked for by name, for a reader that
// shows them (less -R); each line ends its own colour, so that any line may be taken alone.
TEST_F(ProgramRunTest, ColoursReachAPipeOnlyWhenAskedForByName) {
  writePatterns(kSimplePatterns);
  workDir_.write("a.smp", "SMPL");
  workDir_.write("b.txt", "text\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string noColor;
    std::string expected;
  };
  const std::string plain =
      "a.smp                 : Sample format (.smp)\n"
      "b.txt                 : Text file (UNIX format)\n";
  // Group "Samples" has attribute 11, bright cyan; the text group is the neutral colour.
  const std::string coloured =
      "\x1b[96;49ma.smp                 : Sample format (.smp)\x1b[0m\n"
      "\x1b[0mb.txt                 : Text file (UNIX format)\n";
  const Case cases[] = {
      {{"-q", "--color=always", "a.smp", "b.txt"}, "", coloured},
      {{"-q", "--color=always", "a.smp", "b.txt"}, "1", coloured},
      {{"-q", "--color", "a.smp", "b.txt"}, "", coloured},
      {{"-q", "--color=auto", "a.smp", "b.txt"}, "", plain},
      {{"-q", "a.smp", "b.txt"}, "", plain},
      {{"-q", "--color=never", "a.smp", "b.txt"}, "", plain},
  };
  for (const Case& c : cases) {
    ProgramRun result =
        testing::runProgram(binary_, c.arguments, workDir_.path(), {"NO_COLOR=" + c.noColor});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.expected) << c.arguments[1] << " NO_COLOR=" << c.noColor;
  }
}

// The detail shows in the JSON records and, when asked for, after the result text; the lines
// without it and the CSV records stay as they were.
TEST_F(ProgramRunTest, DetailShowsInJsonAndWithTheDetailOption) {
  writePatterns(kSimplePatterns);
  std::filesystem::copy_file(ZEPH_SOURCE_DIR "/tests/samples/executables/hello32.dll",
                             workDir_.pathOf("lib.dll"));
  workDir_.write("a.smp", "SMPL");
  const std::string detail = ", 32-bit i386, gui subsystem, DLL";
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const std::vector<Case> cases{
      {{"-q", "lib.dll", "a.smp"},
       "lib.dll               : Windows library (.dll)\n"
       "a.smp                 : Sample format (.smp)\n"},
      {{"-q", "-v", "lib.dll", "a.smp"},
       "lib.dll               : Windows library (.dll)" + detail +
           "\n"
           "a.smp                 : Sample format (.smp)\n"},
      {{"-bv", "lib.dll"}, "Windows library (.dll)" + detail + "\n"},
      {{"/c", "/v", "*.dll"}, "lib.dll               : Windows library (.dll)" + detail + "\n"},
      // The MIME type stands alone.
      {{"-biv", "lib.dll"}, "application/vnd.microsoft.portable-executable\n"},
      {{"-q", "--json", "lib.dll", "a.smp"},
       "{\"path\":\"lib.dll\",\"result\":\"identified\",\"format\":\"Windows library\","
       "\"extension\":\".dll\",\"group\":\"Executables\",\"text\":\"Windows library (.dll)\","
       "\"mime\":\"application/vnd.microsoft.portable-executable\",\"detail\":{\"bits\":\"32\","
       "\"machine\":\"i386\",\"subsystem\":\"gui\",\"dll\":\"true\",\"dotnet\":\"false\"}}\n"
       "{\"path\":\"a.smp\",\"result\":\"identified\",\"format\":\"Sample format\","
       "\"extension\":\".smp\",\"group\":\"Samples\",\"text\":\"Sample format (.smp)\","
       "\"mime\":\"application/octet-stream\"}\n"},
      {{"-q", "--csv", "-v", "lib.dll"},
       "path,result,format,extension,group,text,mime\r\n"
       "lib.dll,identified,Windows library,.dll,Executables,Windows library (.dll),"
       "application/vnd.microsoft.portable-executable\r\n"},
  };
  for (const Case& c : cases) {
    ProgramRun result = testing::runProgram(binary_, c.arguments, workDir_.path(), {"NO_COLOR="});
    EXPECT_EQ(result.exitCode, 0) << c.arguments[1];
    EXPECT_EQ(withoutFormatsPhase(result.output), c.expected) << c.arguments[1];
  }
}

TEST_F(ProgramRunTest, ShippedPatternFilesBesideTheBuiltProgramAreUsed) {
  for (const auto& entry : std::filesystem::directory_iterator(ZEPH_BINARY_DIR)) {
    if (entry.path().extension() == ".pat") {
      std::filesystem::copy_file(entry.path(),
                                 programDir_.pathOf(entry.path().filename().string()));
    }
  }
  workDir_.write("sub/picture.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
  workDir_.write("sub/archive.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
  ProgramRun result = run({"/r", "*"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("Parsing patterns...\n0 error(s), 0 warning(s).\nDone. "),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("archive.gz            : gzip compressed data (.gz)\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("picture.gif           : GIF image (.gif)\n"), std::string::npos)
      << result.output;
}

// "--dump-catalogue" compiles the pattern file beside the program, or the one it names with the
// includes of that one's own directory, and writes the formats on standard output; it writes no
// datafile, identifies nothing, and its status says whether the compile had errors.
TEST_F(ProgramRunTest, DumpCatalogueWritesTheCompiledFormats) {
  writePatterns(kSimplePatterns);
  workDir_.write("mine/main.pat", "#include \"more.pat\"\n");
  workDir_.write("mine/more.pat", "[Mine]\nextension = .mine\n-2:2 = 0D 0A\n");
  workDir_.write("broken.pat", "[Broken]\nextension = .b\n0:2 = 41\n");
  workDir_.write("more.pat", "[Not this one]\nextension = .no\n0:1 = 00\n");
  const std::string summaryOfOne =
      "{\"record\":\"summary\",\"formats\":1,\"errors\":0,"
      "\"warnings\":0}\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> wanted;  // parts of the output, in this order
  };
  const Case cases[] = {
      {{"-q", "--dump-catalogue"},
       0,
       {"{\"record\":\"catalogue\",\"directory\":\"" + programDir_.path() + "/\"}\n",
        "{\"record\":\"format\",\"list\":\"start\",\"name\":\"Sample format\",",
        "\"group\":\"Samples\"", summaryOfOne}},
      {{"-q", "--dump-catalogue=mine/main.pat"},
       0,
       {"{\"record\":\"catalogue\",\"directory\":\"mine/\"}\n",
        "\"list\":\"end\",\"name\":\"Mine\"", "\"file\":\"more.pat\",\"line\":1,", summaryOfOne}},
      {{"-q", "--dump-catalogue=broken.pat"},
       1,
       {"{\"record\":\"diagnostic\",\"file\":\"broken.pat\",\"line\":3,\"kind\":\"error\","
        "\"message\":\"pattern is shotter than declared\"}\n",
        "\"name\":\"Broken\"", "\"errors\":1,"}},
      {{"-q", "--dump-catalogue", "x.smp"},
       2,
       {"zeph: --dump-catalogue identifies nothing; no path may follow it (see zeph --help)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    // Not run(), which masks the second line as the banner's.
    ProgramRun result = testing::runProgram(binary_, c.arguments, workDir_.path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    std::size_t at = 0;
    for (const std::string& part : c.wanted) {
      at = result.output.find(part, at);
      ASSERT_NE(at, std::string::npos) << part << "\nin:\n" << result.output;
    }
    EXPECT_EQ(result.output.find("Not this one"), std::string::npos) << result.output;
  }
  EXPECT_FALSE(std::filesystem::exists(programDir_.pathOf("zeph.ptt")));
  EXPECT_FALSE(std::filesystem::exists(workDir_.pathOf("mine/zeph.ptt")));
}

bool runningAsRoot() {
  return ::geteuid() == 0;
}

// What "another user" owns in a test run as root.
constexpr uid_t kNobody = 65534;

void chmodOrFail(const std::string& path, mode_t mode) {
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void chownToNobody(const std::string& path) {
  ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
}

const std::string kOwnPatterns = "[Mine]\nextension = .min\n0:4 = \"SMPL\"\n";
const std::string kEvilPatterns = "[Evil]\nextension = .evl\n0:4 = \"SMPL\"\n";
const std::string kSampleLine = "a.smp                 : Sample format (.smp)\n";
const std::string kMineLine = "a.smp                 : Mine (.min)\n";

std::string ignoredWarning(const std::string& what, const std::string& path,
                           const std::string& offender) {
  std::string subject = offender == path || offender + "/" == path ? "it" : '"' + offender + '"';
  return "zeph: warning: ignoring " + what + " \"" + path + "\": " + subject +
         " is not owned by you or root, or others can write to it\n";
}

// The user's own places, in a directory of the test: XDG_CONFIG_HOME and XDG_CACHE_HOME.
class UserPlacesTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    writePatterns(kSimplePatterns);
    workDir_.write("a.smp", "SMPL");
  }

  ProgramRun runWithUserPlaces(const std::vector<std::string>& arguments) {
    return run(arguments, {"XDG_CONFIG_HOME=" + user_.pathOf("config"),
                           "XDG_CACHE_HOME=" + user_.pathOf("cache")});
  }

  std::string cacheDirectory() const { return user_.pathOf("cache/zeph") + "/"; }

  // The one datafile in the cache directory.
  std::string cachedDatafile() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(cacheDirectory())) {
      found.push_back(entry.path().string());
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : found.front();
  }

  TempDir user_;
};

// Another user's pattern file, or one others can change, would decide what every file is.
TEST_F(UserPlacesTest, PatternFileAnotherUserCouldWriteIsIgnoredWithAWarning) {
  struct Case {
    const char* what;
    const char* loosened;  // made writable by others
    const char* foreign;   // given to another user
  };
  const Case cases[] = {
      {"group-writable file", "config/zeph/main.pat", nullptr},
      {"directory writable by others", "config/zeph", nullptr},
      {"another user's file", nullptr, "config/zeph/main.pat"},
      {"another user's directory on the way", nullptr, "config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign != nullptr && !runningAsRoot()) continue;
    std::filesystem::remove_all(user_.pathOf("config"));
    std::string file = user_.write("config/zeph/main.pat", kEvilPatterns);
    std::string offender = user_.pathOf(c.loosened != nullptr ? c.loosened : c.foreign);
    if (c.loosened != nullptr) chmodOrFail(offender, 0777);
    if (c.foreign != nullptr) chownToNobody(offender);
    ProgramRun result = runWithUserPlaces({"a.smp"});
    EXPECT_EQ(result.exitCode, 0);
    // The warning comes before the formats phase, whose lines it must not break.
    EXPECT_TRUE(result.output.starts_with(kBanner + ignoredWarning("pattern file", file, offender) +
                                          "Reading datafile... "))
        << result.output;
    EXPECT_EQ(withoutFormatsPhase(result.output), kSampleLine);
  }
}

// A catalogue left in the cache by someone else is never read: with "/nu" nothing else would stop
// it. The fixture: the user's formats compiled once from another set, then the user's file changed.
TEST_F(UserPlacesTest, CachedDatafileAnotherUserCouldWriteIsNotLoaded) {
  struct Case {
    const char* what;
    bool directory;  // the cache directory is at fault, else the datafile
    bool foreign;
  };
  const Case cases[] = {
      {"group-writable datafile", false, false},
      {"group-writable cache directory", true, false},
      {"another user's datafile", false, true},
      {"another user's cache directory", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign && !runningAsRoot()) continue;
    std::filesystem::remove_all(user_.pathOf("cache"));
    user_.write("config/zeph/main.pat", kEvilPatterns);
    ASSERT_EQ(runWithUserPlaces({"a.smp"}).exitCode, 0);
    user_.write("config/zeph/main.pat", kOwnPatterns);
    std::string datafile = cachedDatafile();
    std::string offender = c.directory ? user_.pathOf("cache/zeph") : datafile;
    if (c.foreign) chownToNobody(offender);
    if (!c.foreign) chmodOrFail(offender, c.directory ? 0770 : 0664);
    std::string planted = testing::readFile(datafile);

    ProgramRun result = runWithUserPlaces({"/nu", "a.smp"});
    EXPECT_EQ(result.exitCode, 0);
    std::string warning = c.directory
                              ? ignoredWarning("cache directory", cacheDirectory(), offender)
                              : ignoredWarning("datafile", datafile, offender);
    EXPECT_EQ(result.output, kBanner + warning + kCompiledClean + "37 format(s).\n\n" + kMineLine);
    // An untrusted directory is not written either; a datafile in one's own directory is replaced.
    EXPECT_EQ(testing::readFile(datafile) == planted, c.directory);
  }
}

// Root with HOME=/tmp (as some services run): /tmp/.config and /tmp/.cache are another user's,
// and /tmp/.cache/zeph is their link to root's home.
TEST_F(UserPlacesTest, NothingIsReadOrWrittenThroughAnotherUsersHome) {
  if (!runningAsRoot()) GTEST_SKIP() << "planting another user's files needs root";
  TempDir shared;
  chmodOrFail(shared.path(), 01777);
  std::string victim = user_.makeDirectory("root");
  shared.write(".config/zeph/main.pat", kEvilPatterns);
  shared.makeDirectory(".cache");
  std::filesystem::create_directory_symlink(victim, shared.pathOf(".cache/zeph"));
  for (const char* planted :
       {".config/zeph/main.pat", ".config/zeph", ".config", ".cache/zeph", ".cache"}) {
    chownToNobody(shared.pathOf(planted));
  }
  const std::string home = "HOME=" + shared.path();
  // Without formats of the user's own, then with them (elsewhere), so the cache is needed.
  ProgramRun alone = run({"a.smp"}, {home, "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="});
  EXPECT_EQ(alone.exitCode, 0);
  EXPECT_EQ(alone.output, kBanner +
                              ignoredWarning("pattern file", shared.pathOf(".config/zeph/main.pat"),
                                             shared.pathOf(".config")) +
                              ignoredWarning("cache directory", shared.pathOf(".cache/zeph/"),
                                             shared.pathOf(".cache")) +
                              kCompiledClean + "36 format(s).\n\n" + kSampleLine);

  user_.write("config/zeph/main.pat", kOwnPatterns);
  // Now .cache is like /tmp itself, and only the link in it is another user's.
  ASSERT_EQ(::chown(shared.pathOf(".cache").c_str(), 0, 0), 0);
  chmodOrFail(shared.pathOf(".cache"), 01777);
  ProgramRun own =
      run({"a.smp"}, {home, "XDG_CONFIG_HOME=" + user_.pathOf("config"), "XDG_CACHE_HOME="});
  EXPECT_EQ(own.exitCode, 0);
  EXPECT_EQ(own.output, kBanner +
                            ignoredWarning("cache directory", shared.pathOf(".cache/zeph/"),
                                           shared.pathOf(".cache/zeph")) +
                            kCompiledClean + "37 format(s).\n\n" + kMineLine);
  EXPECT_TRUE(std::filesystem::is_empty(victim));
}

// A datafile beside the pattern files serves every run there: one another user planted (in a
// sticky directory like /tmp) or could change is passed over, even when it looks fresh because the
// pattern file's time was copied, and the compiled set is kept where no one else can change it.
TEST_F(UserPlacesTest, DatafileBesideThePatternsAnotherUserCouldWriteIsNotLoaded) {
  struct Case {
    const char* what;
    mode_t directoryMode;   // the program's directory
    mode_t datafileMode;    // 0: given to another user instead
    bool directoryAtFault;  // the warning names the directory, else the datafile
  };
  const Case cases[] = {
      {"group-writable datafile", 0700, 0664, false},
      {"another user's datafile", 0700, 0, false},
      {"another user's datafile in a sticky directory", 01777, 0, true},
  };
  const std::string datafile = programDir_.pathOf("zeph.ptt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.datafileMode == 0 && !runningAsRoot()) continue;
    chmodOrFail(programDir_.path(), 0700);
    std::filesystem::remove(datafile);
    std::filesystem::remove_all(user_.pathOf("cache"));
    writePatterns("[Poisoned]\nextension = .txt\n0:4 = \"SMPL\"\n");
    auto poisonedTime = std::filesystem::last_write_time(programDir_.pathOf("main.pat"));
    ASSERT_EQ(withoutFormatsPhase(run({"a.smp"}).output),
              "a.smp                 : Poisoned (.txt)\n");
    writePatterns(kSimplePatterns);
    std::filesystem::last_write_time(programDir_.pathOf("main.pat"), poisonedTime);
    chmodOrFail(programDir_.path(), c.directoryMode);
    if (c.datafileMode != 0) chmodOrFail(datafile, c.datafileMode);
    if (c.datafileMode == 0) chownToNobody(datafile);
    std::string planted = testing::readFile(datafile);

    ProgramRun result = runWithUserPlaces({"a.smp"});
    EXPECT_EQ(result.exitCode, 0);
    std::string offender = c.directoryAtFault ? programDir_.path() : datafile;
    EXPECT_EQ(result.output, kBanner + ignoredWarning("datafile", datafile, offender) +
                                 kCompiledClean + "36 format(s).\n\n" + kSampleLine);
    // Replaced where the directory is the user's own; otherwise kept in the user's cache.
    EXPECT_EQ(testing::readFile(datafile) == planted, c.directoryAtFault);
    EXPECT_EQ(std::filesystem::exists(user_.pathOf("cache")), c.directoryAtFault);
  }
  chmodOrFail(programDir_.path(), 0700);
}

// Root in a directory another user owns must not take that user's switches: "/m" could list a
// directory of root's, "/u" change results. The masks form looks in the current directory, the
// paths form in the user's configuration directory.
TEST_F(UserPlacesTest, ConfigurationFileAnotherUserCouldWriteIsIgnoredWithAWarning) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const TempDir& directory;  // where its zeph.cfg is, as `file` in it
    const char* file;
  };
  const Case cases[] = {
      {"masks form", {"a.smp"}, workDir_, "zeph.cfg"},
      {"paths form", {"--no-progress", "a.smp"}, user_, "config/zeph/zeph.cfg"},
  };
  for (const Case& c : cases) {
    for (bool foreign : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (foreign ? ", another user's" : ", writable by others"));
      if (foreign && !runningAsRoot()) continue;
      std::string file = c.directory.write(c.file, "/w3");
      if (foreign) chownToNobody(file);
      if (!foreign) chmodOrFail(file, 0666);
      ProgramRun result = runWithUserPlaces(c.arguments);
      EXPECT_EQ(result.exitCode, 0);
      std::string warning = ignoredWarning("configuration file", file, file);
      EXPECT_TRUE(result.output.starts_with(kBanner + warning)) << result.output;
      EXPECT_EQ(withoutFormatsPhase(result.output), kSampleLine);
      std::filesystem::remove(file);
    }
  }
}

// A Unix tool takes its settings from the user's own directory, never from whatever directory it
// runs in; the masks form keeps looking in the current directory first.
TEST_F(UserPlacesTest, PathsFormReadsTheConfigurationOfTheUsersDirectoryOnly) {
  workDir_.write("zeph.cfg", "/w3");
  EXPECT_EQ(withoutFormatsPhase(runWithUserPlaces({"a.smp"}).output),
            "a.smp: Sample format (.smp)\n");
  EXPECT_EQ(runWithUserPlaces({"-q", "a.smp"}).output, kSampleLine);
  user_.write("config/zeph/zeph.cfg", "/w8");
  EXPECT_EQ(runWithUserPlaces({"-q", "a.smp"}).output, "a.smp   : Sample format (.smp)\n");
  EXPECT_EQ(runWithUserPlaces({"-q", "--no-config", "a.smp"}).output, kSampleLine);
}

// The package's installation: the shipped set alone, compiled beside itself for every user.
TEST_F(UserPlacesTest, UpdateDatafileWritesTheShippedSetForEveryUser) {
  user_.write("config/zeph/main.pat", kOwnPatterns);
  mode_t previous = ::umask(077);
  ProgramRun result = runWithUserPlaces({"--update-datafile", "*"});
  ::umask(previous);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            kBanner + "Parsing patterns...\n0 error(s), 0 warning(s).\nDone. 36 format(s).\n\n");
  struct stat info {};
  ASSERT_EQ(::stat(programDir_.pathOf("zeph.ptt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_FALSE(std::filesystem::exists(user_.pathOf("cache")));
  EXPECT_EQ(run({"a.smp"}).output, kBanner + "Reading datafile... 36 format(s).\n\n" + kSampleLine);

  // Anywhere but first it is a mask like any other.
  EXPECT_EQ(withoutFormatsPhase(run({"/c", "--update-datafile"}).output), "No files found!\n\n");
}

TEST_F(UserPlacesTest, UpdateDatafileFailsWhenItCannotCompileOrWrite) {
  struct Case {
    const char* what;
    std::string patterns;
    bool datafileBlocked;
    std::string ending;
  };
  const Case cases[] = {
      {"compile error", "#bogus\n", false, "\n1 error(s), 0 warning(s).\n"},
      {"datafile blocked", kSimplePatterns, true,
       "0 error(s), 0 warning(s).\nCan not create datafile (\"zeph.ptt\").\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writePatterns(c.patterns);
    if (c.datafileBlocked) programDir_.makeDirectory("zeph.ptt");  // root ignores permissions
    ProgramRun result = run({"--update-datafile"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.ends_with(c.ending)) << result.output;
  }
}

// The program on a real terminal: colours, titles, the pager and the finish pause.
class ProgramTerminalTest : public ProgramRunTest {
 protected:
  std::unique_ptr<testing::PtyChild> start(const std::vector<std::string>& arguments,
                                           const char* noColor = nullptr) {
    std::string binary = binary_;
    std::string directory = workDir_.path();
    return testing::PtyChild::start(
        [=] {
          std::vector<char*> argv{const_cast<char*>(binary.c_str())};
          for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
          }
          argv.push_back(nullptr);
          if (::chdir(directory.c_str()) == 0) ::execv(binary.c_str(), argv.data());
          return 127;
        },
        {{"TERM", "xterm"},
         {"NO_COLOR", noColor},
         {"XDG_CONFIG_HOME", testing::kAbsentUserDirectory},
         {"XDG_CACHE_HOME", testing::kAbsentUserDirectory}});
  }

  void SetUp() override {
    ProgramRunTest::SetUp();
    writePatterns(kSimplePatterns);
    workDir_.write("a.smp", "SMPL");
    workDir_.write("b.txt", "text\n");
    workDir_.write("c.txt", "text\n");
  }
};

const std::string kPushTitle = "\x1b[22;2t";
const std::string kProcessingTitle = "\x1b]2;Zephyra - Processing\x07";
const std::string kRestoreAtExit = "\x1b[0m\x1b[23;2t";

TEST_F(ProgramTerminalTest, FinishPauseWaitsForAKeyAndTheTerminalIsRestored) {
  auto child = start({"/f", "*.smp"});
  ASSERT_TRUE(child->waitFor("-- Finished --"));
  ASSERT_TRUE(child->waitForKeyMode());
  child->send("x");
  testing::ChildEnding ending = child->finish();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.exitCode, 0);
  const std::string& output = child->output();
  EXPECT_EQ(output.find(kPushTitle), output.find("\x1b"));  // the title is saved before anything
  EXPECT_NE(output.find("\x1b]2;Zephyra - Initializing\x07"), std::string::npos);
  EXPECT_NE(output.find(kProcessingTitle), std::string::npos);
  EXPECT_NE(output.find("\x1b]2;Zephyra - Waiting For Input\x07"), std::string::npos);
  // Group "Samples" has attribute 11: bright cyan on the default background.
  EXPECT_NE(output.find("\x1b[96;49ma.smp"), std::string::npos) << output;
  EXPECT_EQ(output.rfind(kRestoreAtExit), output.size() - kRestoreAtExit.size()) << output;
  EXPECT_TRUE(child->terminalInUsualMode());
}

// NO_COLOR counts after the switches, as redirection does: "/c" cannot toggle colours back on
// under it; only a run that asks by name ("--color=always") gets them.
TEST_F(ProgramTerminalTest, NoColorOutlastsTheColourSwitch) {
  const std::string kSampleColour = "\x1b[96;49m";
  struct Case {
    std::vector<std::string> arguments;
    bool coloured;
  };
  const Case cases[] = {
      {{"*.smp"}, false},
      {{"/c", "*.smp"}, false},
      {{"-q", "/c", "a.smp"}, false},
      {{"-q", "--color=always", "a.smp"}, true},
  };
  for (const Case& c : cases) {
    auto child = start(c.arguments, "1");
    testing::ChildEnding ending = child->finish();
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_NE(child->output().find("a.smp"), std::string::npos) << child->output();
    EXPECT_EQ(child->output().find(kSampleColour) != std::string::npos, c.coloured)
        << c.arguments[0] << ": " << child->output();
  }
}

TEST_F(ProgramTerminalTest, FullPageIsHeldAtTheEndWithoutAMorePrompt) {
  auto child = start({"/p3", "*"});  // exactly three result lines
  ASSERT_TRUE(child->waitFor("-- Finished --"));
  child->send(" ");
  testing::ChildEnding ending = child->finish();
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(child->output().find("-- More --"), std::string::npos);
}

TEST_F(ProgramTerminalTest, QuitAtThePagerEndsWithExitCode1) {
  auto child = start({"/p1", "*"});
  ASSERT_TRUE(child->waitFor("-- More --"));
  ASSERT_TRUE(child->waitForKeyMode());
  child->send("Q");
  testing::ChildEnding ending = child->finish();
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.exitCode, 1);
  const std::string& output = child->output();
  EXPECT_EQ(output.find("b.txt"), std::string::npos);  // nothing after the first line
  EXPECT_EQ(output.rfind(kRestoreAtExit), output.size() - kRestoreAtExit.size());
  EXPECT_TRUE(child->terminalInUsualMode());
}

TEST_F(ProgramTerminalTest, DelimiterAndC1ControlsAreShownAsQuestionMarks) {
  workDir_.write(
      "csi\xC2\x9B"
      "2J.smp",
      "SMPL");
  auto child = start({"/c", "/d\x1b[2J\xC2\x9B: ", "/w10", "csi*"});
  testing::ChildEnding ending = child->finish();
  EXPECT_EQ(ending.exitCode, 0);
  // The delimiter keeps its first 7 bytes; the terminal turns the line end into CR LF.
  EXPECT_NE(child->output().find("csi?2J.smp?[2J?:Sample format (.smp)\r\n"), std::string::npos)
      << child->output();
}

// A filter leaves the window's title as it found it, whatever else it is told; the masks form,
// a console program, sets and restores it.
TEST_F(ProgramTerminalTest, OnlyTheMasksFormTouchesTheWindowTitle) {
  struct Case {
    std::vector<std::string> arguments;
    bool titles;
  };
  const Case cases[] = {
      {{"-q", "--color=never", "a.smp"}, false},
      {{"-r", "."}, false},
      {{"--version"}, false},
      {{"a.smp"}, true},
  };
  for (const Case& c : cases) {
    auto child = start(c.arguments);
    testing::ChildEnding ending = child->finish();
    EXPECT_EQ(ending.exitCode, 0) << c.arguments[0];
    const std::string& output = child->output();
    EXPECT_NE(output.find(c.arguments[0] == "--version" ? kVersionLine : "a.smp"),
              std::string::npos)
        << output;
    for (std::string_view title : {std::string_view("\x1b]2;"), std::string_view(kPushTitle),
                                   std::string_view("\x1b[23;2t")}) {
      EXPECT_EQ(output.find(title) != std::string::npos, c.titles)
          << c.arguments[0] << ": " << output;
    }
  }
}

// A byte that is no part of a UTF-8 character shows as one "?" on a terminal, in both forms: no
// terminal takes it for a control or for some other width, and the padding stays true.
TEST_F(ProgramTerminalTest, BytesOutsideUtf8AreQuestionMarksInTheirColumn) {
  workDir_.write("n\xFF\xE6\x97.smp", "SMPL");
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"/c", "n*"}, "n???.smp              : Sample format (.smp)\r\n"},
      {{"--color=never", "-q", "n\xFF\xE6\x97.smp"},
       "n???.smp              : Sample format (.smp)\r\n"},
  };
  for (const Case& c : cases) {
    auto child = start(c.arguments);
    testing::ChildEnding ending = child->finish();
    EXPECT_EQ(ending.exitCode, 0);
    const std::string& output = child->output();
    EXPECT_NE(output.find(c.line), std::string::npos) << c.arguments[0] << ": " << output;
    EXPECT_EQ(output.find('\xFF'), std::string::npos) << c.arguments[0];
  }
}

// Text from outside the program, each kind by the way it reaches the terminal, carrying each
// kind of control; "<P>" marks where it goes.
struct HostileSource {
  std::string_view label;
  std::string patterns;
  std::string config;  // empty: no zeph.cfg
  std::string fileName;
  std::vector<std::string> arguments;
  std::string expected;  // as the terminal must show it
  bool json = false;     // shown as JSON text rather than with "?"
};

struct HostilePayload {
  std::string_view label;
  std::string raw;
  std::string shown;
  std::string shownInJson;
};

std::string withPayload(std::string text, const std::string& payload) {
  for (std::size_t at = text.find("<P>"); at != std::string::npos; at = text.find("<P>", at)) {
    text.replace(at, 3, payload);
    at += payload.size();
  }
  return text;
}

// The output without the program's own sequences: its titles, colours and their restoration.
// The length of the program's own sequence at `at`, or 0: a title "ESC]2;Zephyra - Words BEL",
// a colour or title-stack sequence "ESC[N;N" ending in "m" or "t", or the reset "ESC[0m".
std::size_t ownSequenceAt(std::string_view text, std::size_t at) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::string_view rest = text.substr(at);
  if (rest.starts_with("\x1b[0m")) return 4;
  constexpr std::string_view kTitle = "\x1b]2;Zephyra - ";
  if (rest.starts_with(kTitle)) {
    std::size_t end = kTitle.size();
    while (end < rest.size() &&
           (std::isalpha(static_cast<unsigned char>(rest[end])) != 0 || rest[end] == ' ')) {
      ++end;
    }
    return end > kTitle.size() && end < rest.size() && rest[end] == '\x07' ? end + 1 : 0;
  }
  if (!rest.starts_with("\x1b[")) return 0;
  std::size_t end = 2;
  std::size_t digits = end;
  while (end < rest.size() && isDigit(rest[end])) ++end;
  if (end == digits || end >= rest.size() || rest[end] != ';') return 0;
  digits = ++end;
  while (end < rest.size() && isDigit(rest[end])) ++end;
  if (end == digits || end >= rest.size() || (rest[end] != 'm' && rest[end] != 't')) return 0;
  return end + 1;
}

// The output without the program's own sequences: its titles, colours and their restoration.
std::string withoutOwnSequences(const std::string& output) {
  std::string kept;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t own = ownSequenceAt(output, at);
    if (own == 0) kept += output[at++];
    at += own;
  }
  return kept;
}

TEST_F(ProgramTerminalTest, NoTextFromOutsideReachesTheTerminalWithItsControls) {
  const std::string simpleFormat = "[Sample]\nextension = .smp\n0:4 = \"SMPL\"\n";
  const HostileSource sources[] = {
      {"zeph.cfg token",
       simpleFormat,
       "/x<P>",
       "",
       {"*.smp"},
       "zeph.cfg: error: bad switch \"/x<P>\""},
      {"command-line switch",
       simpleFormat,
       "",
       "",
       {"/x<P>"},
       "command-line: error: bad switch \"/x<P>\""},
      {"command-line switch, messages on standard error",
       simpleFormat,
       "",
       "",
       {"/ojson", "/x<P>"},
       "command-line: error: bad switch \"/x<P>\""},
      {"file name", simpleFormat, "", "n<P>.smp", {"n*"}, "n<P>.smp"},
      {"format name",
       "[F<P>]\nextension = .smp\n0:4 = \"SMPL\"\n",
       "",
       "",
       {"a.smp"},
       "F<P> (.smp)"},
      {"extension",
       "[Sample]\nextension = .<P>\n0:4 = \"SMPL\"\n",
       "",
       "",
       {"a.smp"},
       "Sample (.<P>)"},
      {"group name in CSV",
       "#format_group G<P> 11\n" + simpleFormat,
       "",
       "",
       {"/ocsv", "a.smp"},
       ",G<P>,"},
      {"format name in JSON",
       "[F<P>]\nextension = .smp\n0:4 = \"SMPL\"\n",
       "",
       "",
       {"/ojson", "a.smp"},
       "\"format\":\"F<P>\"",
       true},
      {"file name in JSON",
       simpleFormat,
       "",
       "n<P>.smp",
       {"/ojson", "n*"},
       "\"path\":\"n<P>.smp\"",
       true},
      {"pattern file diagnostic",
       "#include \"x<P>\"\n" + simpleFormat,
       "",
       "",
       {"a.smp"},
       "x<P>(0): error: can not open file"},
      {"file list name",
       simpleFormat,
       "",
       "",
       {"/@list<P>"},
       "zeph: can not read file list \"list<P>\""},
  };
  const HostilePayload payloads[] = {
      {"ESC", "\x1b[31m", "?[31m", "\\u001b[31m"},
      {"BEL", "\x07", "?", "\\u0007"},
      {"byte 9B",
       "\x9b"
       "31m",
       "?31m", "\\udc9b31m"},
      {"U+009B",
       "\xc2\x9b"
       "31m",
       "?31m", "\\u009b31m"},
      {"invalid UTF-8 ending in 9B",
       "\xe2\x9b"
       "31m",
       "??31m", "\\udce2\\udc9b31m"},
  };
  for (const HostileSource& source : sources) {
    for (const HostilePayload& payload : payloads) {
      std::string label = std::string(source.label) + " x " + std::string(payload.label);
      writePatterns(withPayload(source.patterns, payload.raw));
      std::filesystem::remove(programDir_.pathOf("zeph.ptt"));
      std::filesystem::remove(workDir_.pathOf("zeph.cfg"));
      if (!source.config.empty())
        workDir_.write("zeph.cfg", withPayload(source.config, payload.raw));
      if (!source.fileName.empty())
        workDir_.write(withPayload(source.fileName, payload.raw), "SMPL");
      std::vector<std::string> arguments;
      for (const std::string& argument : source.arguments) {
        arguments.push_back(withPayload(argument, payload.raw));
      }
      std::string expected =
          withPayload(source.expected, source.json ? payload.shownInJson : payload.shown);
      // The second run reads the formats from the datafile the first one wrote.
      for (std::string_view formatsFrom : {"pattern files", "datafile"}) {
        auto child = start(arguments);
        child->finish();
        std::string shown = withoutOwnSequences(child->output());
        EXPECT_NE(shown.find(expected), std::string::npos) << label << ", " << formatsFrom << ":\n"
                                                           << shown;
        EXPECT_EQ(shown.find_first_of("\x1b\x07\x9b"), std::string::npos)
            << label << ", " << formatsFrom << ":\n"
            << shown;
      }
      if (!source.fileName.empty()) {
        std::filesystem::remove(workDir_.pathOf(withPayload(source.fileName, payload.raw)));
      }
    }
  }
}

}  // namespace
}  // namespace zeph
