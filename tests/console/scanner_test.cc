/*
 * Runs the console scanner over small trees built in a temporary directory, and compares its
 * output, counters and the paths it asked for with exact expected text. FakeIdentifier chooses a
 * result from the file's name, so every result code comes from one-byte files, and it can run a
 * hook mid-walk that changes the tree. ScannerTest::scan wires options, a ConsoleSession over a
 * string stream, a ConsoleReport and a Scanner. It then copies the outcome, the files found and
 * the line count into fields that the assertions read.
 */
#include "console/scanner.h"

#include "console/console_report.h"
#include "identify/identify_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/current_directory_guard.h"
#include "support/indexed_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::identifyFileIn;

namespace fs = std::filesystem;

// Identifies by name, so that every result code can be produced from plain files: "*.exe"
// is a sure executable, "*.doubt" a doubtful format without extension, anything else unknown;
// what cannot be opened as a regular file cannot be opened.
class FakeIdentifier {
 public:
  // The doubtful record's group is whatever findOrAddGroup returns for "Odd", narrowed to uint8_t;
  // the stray record's group 200 is one the colour test expects to get the neutral colour.
  explicit FakeIdentifier(FormatCatalogue& catalogue)
      : executable_("DOS executable", ".exe", 1, "application/x-ms-dos-executable"),
        doubtful_("Odd thing", "",
                  static_cast<std::uint8_t>(catalogue.findOrAddGroup("Odd", 0x1E))),
        stray_("Stray", ".str", 200) {}

  // The path is recorded and the hook run before the open, so files that fail to open still appear
  // in paths; the open comes before the name checks, so a FIFO or broken link gets cannotOpen
  // whatever its name.
  IdentifyResult operator()(const platform::DirectoryHandle& directory, const FoundFile& file) {
    const std::string& path = file.path;
    paths.push_back(path);
    if (onIdentify) onIdentify(path);
    if (!platform::InputFile::openAt(directory, file.name)) {
      return {IdentifyCode::cannotOpen, nullptr};
    }
    if (path.ends_with(".exe")) return {IdentifyCode::identified, &executable_};
    if (path.ends_with(".doubt")) return {IdentifyCode::doubtful, &doubtful_};
    if (path.ends_with(".stray")) return {IdentifyCode::identified, &stray_};
    return {IdentifyCode::unknownFormat, nullptr};
  }

  // Paths as the scanner passed them, relative to the current directory (for example "sub/x.exe"
  // for a mask with a directory part), in the order the files were identified.
  std::vector<std::string> paths;
  // Runs as each file is identified: after its directory was listed, before any sub-directory
  // of it is entered.
  std::function<void(const std::string& path)> onIdentify;

 private:
  FormatRecord executable_;
  FormatRecord doubtful_;
  FormatRecord stray_;
};

class ScannerTest : public ::testing::Test {
 protected:
  // guard_ switches into the tree before catalogue_ and identifier_ are built, and identifier_ is
  // declared after catalogue_, which its constructor uses.
  ScannerTest() : guard_(tree_.path()), identifier_(catalogue_) {}

  // Scans from the tree's top, as the driver's call does, and returns the output.
  std::string scan(std::vector<std::string> masks, bool terminal = false, std::string keys = "") {
    // Only out_ is cleared for each scan; errors_ accumulates unless a test clears it.
    out_.str("");
    // As a run without --color=always does, no colours for a file or a pipe.
    ScanOptions options = options_;
    // On a terminal the fixture's colour setting stands, so the colour tests pass terminal as
    // true.
    if (!terminal) options.colorOutput = false;
    ConsoleSession session(options, ConsoleDevice{&out_,
                                                  terminal,
                                                  false,
                                                  25,
                                                  80,
                                                  [&keys] {
                                                    // Keys are consumed one per read; once none are
                                                    // left, the reader returns -1.
                                                    if (keys.empty()) return -1;
                                                    int key = keys.front();
                                                    keys.erase(0, 1);
                                                    return key;
                                                  },
                                                  {}});
    ConsoleReport report(session, options, catalogue_, errors_);
    // The lambda forwards to identifier_, so every scan records paths and runs whatever hook the
    // test set.
    Scanner scanner(
        options,
        [this](const platform::DirectoryHandle& directory, const FoundFile& file) {
          return identifier_(directory, file);
        },
        report);
    outcome_ = scanner.scanMasks("", masks, 1);
    filesFound_ = scanner.filesFound();
    // lineCounter counts header lines as well as result lines: after the depth-0 case of
    // RecursionDepthRules it is 5 headers plus 5 results, which makes 10.
    lineCounter_ = session.lineCounter;
    return out_.str();
  }

  // A result line with the default width and delimiter.
  static std::string line(const std::string& name, const std::string& result) {
    // Names shorter than 22 bytes are padded with spaces to 22, and longer ones are left whole;
    // "a.exe" gets 17 spaces before ": ".
    std::string padded = name;
    if (padded.size() < 22) padded.resize(22, ' ');
    return padded + ": " + result + "\n";
  }

  // The header names the absolute directory: scanning("a/b/") gives "-- scanning " followed by the
  // current directory, "/a/b/" and a newline.
  std::string scanning(const std::string& prefix) const {
    return "-- scanning " + fs::current_path().string() + "/" + prefix + "\n";
  }

  testing::TempDir tree_;
  testing::CurrentDirectoryGuard guard_;
  FormatCatalogue catalogue_;
  FakeIdentifier identifier_;
  ScanOptions options_;
  std::ostringstream out_;
  std::ostringstream errors_;
  ScanOutcome outcome_ = ScanOutcome::completed;
  std::int32_t filesFound_ = 0;
  std::int32_t lineCounter_ = 0;
};

TEST_F(ScannerTest, LinesInNameOrderWithEveryKindOfResult) {
  // Byte order puts "A.txt" before "a.exe"; the directory d.exe matches "*" but is neither
  // identified nor counted, and with the fixture's default options no header line is printed.
  for (std::string name : {"b.txt", "a.exe", "c.doubt", "A.txt"}) tree_.write(name, "x");
  tree_.makeDirectory("d.exe");
  EXPECT_EQ(scan({"*"}), line("A.txt", "Unknown format") + line("a.exe", "DOS executable (.exe)") +
                             line("b.txt", "Unknown format") + line("c.doubt", "Odd thing (?)"));
  EXPECT_EQ(outcome_, ScanOutcome::completed);
  EXPECT_EQ(filesFound_, 4);
  EXPECT_EQ(lineCounter_, 4);
  EXPECT_EQ(identifier_.paths, (std::vector<std::string>{"A.txt", "a.exe", "b.txt", "c.doubt"}));
}

// The seam of the MIME-type output: the same lines, the MIME type in place of the result text.
TEST_F(ScannerTest, MimeContentReplacesTheResultText) {
  for (std::string name : {"a.exe", "b.txt", "c.doubt"}) tree_.write(name, "x");
  // The MIME type replaces the text whole: the unknown file and the doubtful record, which was
  // built without a MIME type, both show application/octet-stream, with no "(?)".
  options_.resultContent = ResultContent::mimeType;
  EXPECT_EQ(scan({"*"}), line("a.exe", "application/x-ms-dos-executable") +
                             line("b.txt", "application/octet-stream") +
                             line("c.doubt", "application/octet-stream"));
}

TEST_F(ScannerTest, ResultTexts) {
  FormatRecord withExtension("Text file (DOS format)", ".txt", 0);
  FormatRecord withoutExtension("Binary file", "", 0);
  // The text is the format name, then " (extension)" when the extension is not empty, then " (?)"
  // when the result is doubtful.
  EXPECT_EQ(resultText({IdentifyCode::cannotOpen, nullptr}), "! can not open file !");
  EXPECT_EQ(resultText({IdentifyCode::unknownFormat, nullptr}), "Unknown format");
  EXPECT_EQ(resultText({IdentifyCode::identified, &withExtension}),
            "Text file (DOS format) (.txt)");
  EXPECT_EQ(resultText({IdentifyCode::doubtful, &withExtension}),
            "Text file (DOS format) (.txt) (?)");
  EXPECT_EQ(resultText({IdentifyCode::identified, &withoutExtension}), "Binary file");
  EXPECT_EQ(resultText({IdentifyCode::doubtful, &withoutExtension}), "Binary file (?)");
}

TEST_F(ScannerTest, RecursionDepthRules) {
  tree_.write("top.txt", "x");
  tree_.write("a/one.txt", "x");
  tree_.write("a/b/two.txt", "x");
  tree_.write("a/b/c/three.txt", "x");
  tree_.write("z/four.txt", "x");
  const std::string top = line("top.txt", "Unknown format");
  const std::string one = line("one.txt", "Unknown format");
  const std::string two = line("two.txt", "Unknown format");
  const std::string three = line("three.txt", "Unknown format");
  const std::string four = line("four.txt", "Unknown format");
  struct Case {
    std::int32_t depth;
    std::string expected;
  };
  // A negative depth scans only the top directory with no header, 1 adds a header for it, 2 adds
  // one level of sub-directories, 3 adds two, and 0 takes every level; each subtree is finished
  // before its next sibling, so a/b/ comes before z/.
  const Case cases[] = {
      {-1, top},
      {-7, top},
      {1, scanning("") + top},
      {2, scanning("") + top + scanning("a/") + one + scanning("z/") + four},
      {3,
       scanning("") + top + scanning("a/") + one + scanning("a/b/") + two + scanning("z/") + four},
      {0, scanning("") + top + scanning("a/") + one + scanning("a/b/") + two + scanning("a/b/c/") +
              three + scanning("z/") + four},
  };
  for (const Case& c : cases) {
    options_.recursionDepth = c.depth;
    EXPECT_EQ(scan({"*.txt"}), c.expected) << "depth " << c.depth;
  }
  // These counts come from the last case, depth 0: five files and five headers.
  EXPECT_EQ(filesFound_, 5);
  EXPECT_EQ(lineCounter_, 10);
}

TEST_F(ScannerTest, AllMasksOfADirectoryBeforeItsSubdirectories) {
  tree_.write("x.a", "x");
  tree_.write("x.b", "x");
  tree_.write("sub/y.a", "x");
  tree_.write("sub/y.b", "x");
  // Sub-directories are visited whether their names match a mask or not.
  tree_.write(".hidden/z.b", "x");
  options_.recursionDepth = 0;
  // In each directory every file of the first mask comes before any file of the second, and
  // sub-directories follow in name order, ".hidden/" before "sub/".
  EXPECT_EQ(scan({"*.b", "*.a"}),
            scanning("") + line("x.b", "Unknown format") + line("x.a", "Unknown format") +
                scanning(".hidden/") + line("z.b", "Unknown format") + scanning("sub/") +
                line("y.b", "Unknown format") + line("y.a", "Unknown format"));
}

TEST_F(ScannerTest, MaskWithDirectoryPartShowsBareNames) {
  tree_.write("sub/x.exe", "x");
  tree_.write("sub/y.txt", "x");
  tree_.write("x.exe", "x");
  // The backslash is accepted as a separator; only sub/x.exe is identified, the top x.exe is not,
  // and its line shows the bare name.
  for (std::string mask : {"sub/*.exe", "sub\\*.exe"}) {
    identifier_.paths.clear();
    EXPECT_EQ(scan({mask}), line("x.exe", "DOS executable (.exe)")) << mask;
    EXPECT_EQ(identifier_.paths, std::vector<std::string>{"sub/x.exe"}) << mask;
  }
}

TEST_F(ScannerTest, MaskFromTheRootNamesRootEntries) {
  std::vector<std::string> expected;
  // is_directory follows links, so links to directories are left out of the expected list too;
  // expected paths start with "/", as the scanner passes them.
  for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
    std::string name = entry.path().filename().string();
    if (!entry.is_directory()) expected.push_back("/" + name);
  }
  if (expected.empty()) GTEST_SKIP() << "the root directory holds no files here";
  std::sort(expected.begin(), expected.end());
  scan({"/*"});
  EXPECT_EQ(identifier_.paths, expected);
}

TEST_F(ScannerTest, TwoMasksMatchingOneFileReportItTwice) {
  tree_.write("a.exe", "x");
  // Each mask is a separate pass over the directory, so a file matching two masks is identified,
  // printed and counted once per mask.
  EXPECT_EQ(scan({"*.exe", "a.*"}),
            line("a.exe", "DOS executable (.exe)") + line("a.exe", "DOS executable (.exe)"));
  EXPECT_EQ(filesFound_, 2);
}

TEST_F(ScannerTest, MasksMatchingNothingOrOnlyDirectoriesPrintNothing) {
  tree_.makeDirectory("only.dir");
  tree_.write("file.txt", "x");
  // Masks that match only a directory, nothing at all, a missing directory or a path through a
  // file leave the output empty and the counters at zero.
  EXPECT_EQ(scan({"*.dir", "nothing*", "missing/*", "file.txt/*", ""}), "");
  EXPECT_EQ(filesFound_, 0);
  EXPECT_EQ(lineCounter_, 0);
}

TEST_F(ScannerTest, LinksToDirectoriesAreNeitherReportedNorDescended) {
  tree_.write("sub/in.txt", "x");
  // loop points at the tree itself and sub/up at its parent, so following either would walk
  // without end; the link to a file is identified under its own name.
  fs::create_directory_symlink(".", tree_.pathOf("loop"));
  fs::create_directory_symlink("..", tree_.pathOf("sub/up"));
  fs::create_symlink("sub/in.txt", tree_.pathOf("to-file.txt"));
  options_.recursionDepth = 0;
  EXPECT_EQ(scan({"*"}), scanning("") + line("to-file.txt", "Unknown format") + scanning("sub/") +
                             line("in.txt", "Unknown format"));
}

// Between the listing of a directory and the walk's descent, its sub-directories change: the
// walk follows only what is still the real directory, and says which it could not enter.
TEST_F(ScannerTest, ASubdirectoryChangedAfterTheListingIsNeverFollowedElsewhere) {
  // secret.txt would appear only if the walk followed the swapped link into this directory.
  testing::TempDir outside;
  outside.write("secret.txt", "x");
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string error;
  };
  const Case cases[] = {
      {"swapped for a link to a directory",
       [&] {
         fs::rename(tree_.pathOf("sub"), tree_.pathOf("was-sub"));
         fs::create_directory_symlink(outside.path(), tree_.pathOf("sub"));
       },
       "Not a directory"},
      {"removed", [&] { fs::remove_all(tree_.pathOf("sub")); }, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree_.pathOf("was-sub"));
    // fs::remove on the link left by the first case deletes only the link, so outside and its file
    // stay; was-sub from that case is cleared on the line above.
    fs::remove(tree_.pathOf("sub"));
    tree_.write("a.txt", "x");
    tree_.write("sub/in.txt", "x");
    // The hook fires while a.txt is identified, after the top directory was listed and before sub/
    // is entered, so the listing already named sub as a directory.
    identifier_.onIdentify = [&](const std::string& path) {
      if (path == "a.txt") c.change();
    };
    options_.recursionDepth = 0;
    errors_.str("");
    std::string output = scan({"*"});
    // The header for sub/ is still printed, but neither in.txt nor secret.txt is; the error line
    // carries the system's text for the failure.
    EXPECT_EQ(output, scanning("") + line("a.txt", "Unknown format") + scanning("sub/"));
    EXPECT_EQ(errors_.str(), "zeph: sub/: " + c.error + "\n");
  }
}

TEST_F(ScannerTest, NamesLongerThanTheWidthAndOtherWidths) {
  tree_.write("a_name_much_longer_than_the_width.exe", "x");
  // A name longer than the 22-column field is written whole, with the delimiter straight after it,
  // and is never cut.
  EXPECT_EQ(scan({"*"}), "a_name_much_longer_than_the_width.exe: DOS executable (.exe)\n");
  struct Case {
    std::int32_t width;
    std::string delimiter;
    std::string expected;
  };
  tree_.write("ab.txt", "x");
  // Zero and negative widths mean no padding; width 8 pads "ab.txt" (6 columns) with 2 spaces, and
  // an empty delimiter puts the result right after the padding.
  const Case cases[] = {
      {0, ": ", "ab.txt: Unknown format\n"},
      {-5, ": ", "ab.txt: Unknown format\n"},
      {8, "", "ab.txt  Unknown format\n"},
      {8, " | ", "ab.txt   | Unknown format\n"},
  };
  for (const Case& c : cases) {
    options_.nameWidth = c.width;
    options_.delimiter = c.delimiter;
    EXPECT_EQ(scan({"ab.txt"}), c.expected) << c.width << " [" << c.delimiter << "]";
  }
}

TEST_F(ScannerTest, NamesArePaddedByTheColumnsTheyTake) {
  struct Case {
    std::string name;
    std::string onTerminal;  // name and padding to 22 columns as a terminal shows them
    std::string redirected;
  };
  // Padding counts the columns a terminal shows, not bytes: "plain.txt" takes 9 columns and gets
  // 13 spaces, while the multi-byte names get more spaces than their byte length alone would
  // leave.
  const Case cases[] = {
      {"plain.txt", "plain.txt" + std::string(13, ' '), "plain.txt" + std::string(13, ' ')},
      {"r\xC3\xA9sum\xC3\xA9.txt", "r\xC3\xA9sum\xC3\xA9.txt" + std::string(12, ' '),
       "r\xC3\xA9sum\xC3\xA9.txt" + std::string(12, ' ')},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt" + std::string(12, ' '),
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt" + std::string(12, ' ')},
      {"e\xCC\x81t\xCC\x81\xC3\xA9", "e\xCC\x81t\xCC\x81\xC3\xA9" + std::string(19, ' '),
       "e\xCC\x81t\xCC\x81\xC3\xA9" + std::string(19, ' ')},
      {"\xF0\x9F\x98\x80.png", "\xF0\x9F\x98\x80.png" + std::string(16, ' '),
       "\xF0\x9F\x98\x80.png" + std::string(16, ' ')},
      // Bytes outside UTF-8 are "?" on a terminal, where their width is anyone's guess.
      {"bad\xFF\xFE.bin", "bad??.bin" + std::string(13, ' '),
       "bad\xFF\xFE.bin" + std::string(13, ' ')},
      {"tab\there", "tab?here" + std::string(14, ' '), "tab\there" + std::string(14, ' ')},
      {"csi\xC2\x9B"
       "1m",
       "csi?1m" + std::string(16, ' '),
       "csi\xC2\x9B"
       "1m" +
           std::string(16, ' ')},
  };
  options_.colorOutput = false;
  for (const Case& c : cases) {
    tree_.write(c.name, "x");
    // Redirected output keeps the raw bytes but pads by the same column count as the terminal:
    // "tab\there" gets 14 spaces either way, since "tab?here" takes 8 columns.
    EXPECT_EQ(scan({c.name}, true), c.onTerminal + ": Unknown format\n") << c.name;
    EXPECT_EQ(scan({c.name}, false), c.redirected + ": Unknown format\n") << c.name;
    fs::remove(tree_.pathOf(c.name));
  }
  // Wider than the field: written whole without padding, as an ASCII name would be.
  std::string wide;
  // Twelve copies of one multi-byte character, wider than the 22-column field.
  for (int i = 0; i < 12; ++i) wide += "\xE6\x97\xA5";
  tree_.write(wide, "x");
  EXPECT_EQ(scan({wide}, true), wide + ": Unknown format\n");
}

TEST_F(ScannerTest, ColoursFollowTheRecordsGroup) {
  tree_.write("a.exe", "x");
  tree_.write("b.doubt", "x");
  tree_.write("c.stray", "x");
  tree_.write("d.txt", "x");
  options_.recursionDepth = 1;
  const std::string cwd = fs::current_path().string();
  // The header is drawn in the neutral colour, and a record whose group has no colour and an
  // unknown result also get \x1b[0m.
  EXPECT_EQ(scan({"*"}, true),
            "\x1b[0m-- scanning " + cwd + "/\n" +                         // neutral
                "\x1b[92;49m" + line("a.exe", "DOS executable (.exe)") +  // group 1
                "\x1b[93;44m" + line("b.doubt", "Odd thing (?)") +        // group 2
                "\x1b[0m" + line("c.stray", "Stray (.str)") +             // no such group
                "\x1b[0m" + line("d.txt", "Unknown format"));
  options_.colorOutput = false;
  options_.recursionDepth = -1;
  // With colour off and a negative depth, the terminal gets neither escape sequences nor a header.
  EXPECT_EQ(scan({"a.exe"}, true), line("a.exe", "DOS executable (.exe)"));
}

TEST_F(ScannerTest, ControlBytesInNamesReachNoTerminal) {
  const std::string evil = "evil\x1b]2;owned\a\x1b[2J.txt";
  tree_.write(evil, "x");
  tree_.write("dir\x1b[31m/in.txt", "x");
  options_.colorOutput = false;
  options_.recursionDepth = 0;
  std::string shown = scan({"*.txt"}, true);
  EXPECT_EQ(shown, scanning("") + "evil?]2;owned??[2J.txt: Unknown format\n" +
                       scanning("dir?[31m/") + line("in.txt", "Unknown format"));
  // Redirected output carries the names as they are.
  EXPECT_NE(scan({"*.txt"}, false).find(evil), std::string::npos);
}

TEST_F(ScannerTest, FifosAndBrokenLinksAreReportedWithoutHanging) {
  ASSERT_EQ(::mkfifo(tree_.pathOf("pipe").c_str(), 0600), 0);
  fs::create_symlink("nowhere", tree_.pathOf("broken"));
  // A blocking open of a FIFO would wait for a writer, so the scan returning at all shows the open
  // does not wait; "broken" sorts first, and both count as found files though neither opens.
  EXPECT_EQ(scan({"*"}),
            line("broken", "! can not open file !") + line("pipe", "! can not open file !"));
  EXPECT_EQ(filesFound_, 2);
}

TEST_F(ScannerTest, RealIdentificationNeverOpensFifosOrBrokenLinks) {
  ASSERT_EQ(::mkfifo(tree_.pathOf("pipe").c_str(), 0600), 0);
  fs::create_symlink("nowhere", tree_.pathOf("broken"));
  tree_.write("empty", "");
  options_.colorOutput = false;
  // Built by hand rather than through scan(), so the real identifyFileIn runs with one
  // IdentifyBuffers, and nothing is recorded in identifier_.
  ConsoleSession session(options_, ConsoleDevice{&out_, false, false, 25, 80, {}, {}});
  ConsoleReport report(session, options_, catalogue_, errors_);
  IdentifyBuffers buffers(catalogue_);
  Scanner scanner(
      options_,
      [&](const platform::DirectoryHandle& directory, const FoundFile& file) {
        return identifyFileIn(catalogue_, buffers, directory, file.name);
      },
      report);
  EXPECT_EQ(scanner.scanMasks("", std::vector<std::string>{"*"}, 1), ScanOutcome::completed);
  std::string output = out_.str();
  // "broken" sorts first, so its line starts the output; the empty file gets a result, but not "!
  // can not open file !".
  EXPECT_EQ(output.find(line("broken", "! can not open file !")), 0u) << output;
  EXPECT_NE(output.find(line("pipe", "! can not open file !")), std::string::npos) << output;
  EXPECT_NE(output.find("empty                 : "), std::string::npos) << output;
  EXPECT_EQ(output.find("empty                 : !"), std::string::npos) << output;
  EXPECT_EQ(scanner.filesFound(), 3);
}

TEST_F(ScannerTest, QuitAtThePagerStopsTheWalk) {
  for (std::string name : {"a", "b", "c"}) tree_.write(name, "x");
  options_.pauseEvery = 1;
  // Redirected output never pauses, so the key "q" is never read and the scan completes.
  EXPECT_EQ(scan({"*"}, false, "q"), line("a", "Unknown format") + line("b", "Unknown format") +
                                         line("c", "Unknown format"));
  EXPECT_EQ(outcome_, ScanOutcome::completed);
  const std::string neutral = "\x1b[0m";
  // On a terminal each line is preceded by the neutral colour; the space answers the first "--
  // More --" and "q" the second, so c is neither shown nor counted.
  EXPECT_EQ(scan({"*"}, true, " q"), neutral + line("a", "Unknown format") + neutral +
                                         "-- More --\n" + neutral + line("b", "Unknown format") +
                                         neutral + "-- More --\n");
  EXPECT_EQ(outcome_, ScanOutcome::stopped);
  EXPECT_EQ(filesFound_, 2);
}

TEST_F(ScannerTest, ThousandDirectoriesDeep) {
  fs::path deepest = tree_.path();
  std::string prefix;
  for (int level = 0; level < 1000; ++level) {
    deepest /= "d";
    prefix += "d/";
  }
  fs::create_directories(deepest);
  tree_.write(prefix + "bottom.txt", "x");
  options_.recursionDepth = 0;
  std::string output = scan({"*.txt"});
  EXPECT_EQ(filesFound_, 1);
  // That is 1001 headers, one for the top and one per level, plus the single result line.
  EXPECT_EQ(lineCounter_, 1002);
  EXPECT_TRUE(output.ends_with(scanning(prefix) + line("bottom.txt", "Unknown format")));
}

// Deeper than the levels that keep their directories open, and longer than any path the system
// takes: every level is walked, and the levels that let go of their directory are reached again
// on the way back, for the sub-directory "z" that comes after the deep one.
TEST_F(ScannerTest, TreesOfAnyDepthAndPathLengthAreWalkedWhole) {
  // Each deep directory's name is 200 bytes, so 30 levels make a path over 6000 bytes long.
  constexpr int kLevels = 30;
  // Built step by step from inside, since the whole path is too long for one call.
  const std::string name(200, 'n');
  {
    testing::CurrentDirectoryGuard inside(tree_.path());
    // Each level gets a deep directory and a "z" directory holding a file; "n" sorts before "z",
    // so the walk must climb back through levels it has left to reach each z. The top holds no
    // f.txt, which gives 30 plus 30 files.
    for (int level = 0; level < kLevels; ++level) {
      fs::create_directory(name);
      fs::create_directory("z");
      std::ofstream(fs::path("z/f.txt")) << "x";
      fs::current_path(name);
      std::ofstream(fs::path("f.txt")) << "x";
    }
  }
  options_.recursionDepth = 0;
  std::string output = scan({"f.txt"});
  EXPECT_EQ(filesFound_, 2 * kLevels);
  EXPECT_EQ(output.find("! can not open file !"), std::string::npos);
  EXPECT_EQ(errors_.str(), "");
  std::size_t announced = 0;
  // The search restarts one byte past each match, so each header is counted once.
  for (std::size_t at = output.find("-- scanning "); at != std::string::npos;
       at = output.find("-- scanning ", at + 1)) {
    ++announced;
  }
  // The headers are the top, 30 deep levels and 30 z directories: 61 in all.
  EXPECT_EQ(announced, static_cast<std::size_t>(2 * kLevels + 1));
}

}  // namespace
}  // namespace zeph
