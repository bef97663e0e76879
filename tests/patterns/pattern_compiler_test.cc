/*
 * Exercises PatternCompiler by writing pattern files into a temporary directory, compiling them
 * into a FormatCatalogue, and checking the catalogue's records, lists, groups, buffer sizes and
 * source-file times along with the exact diagnostic text. Each test goes through the fixture.
 * write() and compile() put files on disk, and compiler() builds one compiler on first use from
 * the catalogue, the directory and the diagnostics pointer. reset() drops both the catalogue and
 * the compiler so a loop can start again. Diagnostics gather in output, which reset() leaves
 * alone, so looping tests empty it themselves. Formats are read back per list through names() and
 * only().
 */
#include "patterns/pattern_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/catalogue_invariants.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

namespace fs = std::filesystem;

class PatternCompilerTest : public ::testing::Test {
 protected:
  // The compiler of the test's catalogue, made on first use.
  zeph::PatternCompiler& compiler() {
    // diagnostics is handed over only when the compiler is built, so a test that changes it must
    // do so before its first compiler() call, as the null-stream test does.
    if (!compiler_) {
      compiler_ =
          std::make_unique<zeph::PatternCompiler>(catalogue, directory_.path() + "/", diagnostics);
    }
    return *compiler_;
  }
  // Starts again with an empty catalogue and a new compiler.
  void reset() {
    // Values a test presets on the catalogue, such as the buffer sizes in the rounding test, must
    // be set after reset(), since this replaces the whole catalogue.
    catalogue = FormatCatalogue();
    // Dropping the compiler makes the next compiler() call build one for the new catalogue.
    compiler_.reset();
  }

  void write(const std::string& name, const std::string& text) { directory_.write(name, text); }
  // Every call rewrites main.pat, so each compile replaces the previous top file's text.
  bool compile(const std::string& mainText) {
    write("main.pat", mainText);
    return compiler().compileFile("main.pat");
  }
  // List order is filing order, and a format is filed when it closes, so formats from an include
  // come before the format left open around that include.
  std::vector<std::string> names(AnchorList which) const {
    std::vector<std::string> result;
    for (const auto& record : catalogue.list(which)) result.emplace_back(record->nameText());
    return result;
  }
  // EXPECT_EQ records a mismatch but does not stop, so the first record is returned even when the
  // count is wrong.
  const FormatRecord& only(AnchorList which) const {
    EXPECT_EQ(catalogue.list(which).size(), 1u);
    return *catalogue.list(which).front();
  }
  std::string path(const std::string& name) const { return directory_.pathOf(name); }

  FormatCatalogue catalogue;
  std::ostringstream output;
  std::ostream* diagnostics = &output;

 private:
  testing::TempDir directory_;
  std::unique_ptr<zeph::PatternCompiler> compiler_;
};

// Copies one alternative into a vector so EXPECT_EQ can compare it with Bytes and print both sides
// on a mismatch.
std::vector<std::uint8_t> bytesOf(const PatternRecord& slot, std::size_t alternative) {
  auto bytes = slot.body.alternative(alternative);
  return {bytes.begin(), bytes.end()};
}

using Bytes = std::vector<std::uint8_t>;

TEST_F(PatternCompilerTest, MissingMainFileIsOneErrorAtLineZero) {
  EXPECT_FALSE(compiler().compileFile("main.pat"));
  EXPECT_EQ(output.str(), "main.pat(0): error: can not open file\n");
  EXPECT_EQ(compiler().errorCount(), 1u);
  EXPECT_EQ(compiler().warningCount(), 0u);
  // The missing file is still recorded among the source files, with a time of zero.
  EXPECT_EQ(catalogue.findSourceFile("main.pat"), FileTime{0});
}

TEST_F(PatternCompilerTest, EmptyOrCommentOnlyFileGivesMinimumBuffers) {
  // One text is empty; the other holds only comments, blank lines, tabs and a CRLF ending. Both
  // must compile silently.
  for (const char* text : {"", "; only a comment\n\n   \t ; another\r\n"}) {
    reset();
    ASSERT_TRUE(compile(text));
    EXPECT_EQ(output.str(), "");
    EXPECT_EQ(catalogue.formatCount(), 0u);
    // With no formats, the buffer sizes stay at their minimums of 128 and 32.
    EXPECT_EQ(catalogue.headBufferSize, 128u);
    EXPECT_EQ(catalogue.tailBufferSize, 32u);
  }
}

TEST_F(PatternCompilerTest, SampleFileFillsRecordsListsAndGroups) {
  write("more.pat", "[More]\nextension = .m\n-1:1 = 4D\n");
  ASSERT_TRUE(
      compile("; sample definitions\n"
              "#format_group Archives 11\n"
              "[Sample archive]\n"
              "extension = .sar\n"
              "0:4 = \"SAR\" 1A\n"
              "-2:2 = 00 00\n"
              "[Sample library]\n"
              "extension = !\n"
              "0:8 = \"SLIB\" -| \"SLIX\" -\n"
              "#optional\n"
              "8:2 = 01 00 | 02 00\n"
              "#last_start\n"
              "[Sample text dump]\n"
              "extension = .txt\n"
              "0:4 = L\"TX\"\n"
              "#last_end\n"
              "#include \"more.pat\"\n"));
  EXPECT_EQ(output.str(), "");
  // A fresh catalogue holds two groups, so Archives is created at index 2 with attribute 11.
  ASSERT_EQ(catalogue.groups.size(), 3u);
  EXPECT_EQ(catalogue.groups[2].nameText(), "Archives");
  EXPECT_EQ(catalogue.groups[2].attribute, 11);

  // Both formats have a tail pattern (-2:2 and -1:1), and that places them in the end list.
  EXPECT_EQ(names(AnchorList::end), (std::vector<std::string>{"Sample archive", "More"}));
  const FormatRecord& archive = *catalogue.endList[0];
  EXPECT_EQ(archive.extensionText(), ".sar");
  EXPECT_EQ(archive.group, 2);
  EXPECT_EQ(archive.patternCount, 2);
  EXPECT_EQ(archive.optionalCount, 1);
  // headExtent is the farthest end of a head pattern, here 0+4 = 4; tailExtent 2 comes from -2:2.
  EXPECT_EQ(archive.headExtent, 4);
  EXPECT_EQ(archive.tailExtent, 2);
  EXPECT_EQ(bytesOf(archive.patterns[0], 0), (Bytes{'S', 'A', 'R', 0x1A}));
  EXPECT_EQ(archive.patterns[1].offset, -2);
  EXPECT_EQ(catalogue.endList[1]->group, 2);  // the group carries into the included file

  // The library has only head patterns, so it lands in the start list.
  const FormatRecord& library = only(AnchorList::start);
  EXPECT_EQ(library.nameText(), "Sample library");
  EXPECT_EQ(library.extensionText(), "");
  EXPECT_EQ(library.patternCount, 2);
  EXPECT_EQ(library.optionalCount, 1);
  // 8:2 ends at 10, past the 8 reached by 0:8. optionalCount 1 counts the one pattern after
  // #optional.
  EXPECT_EQ(library.headExtent, 10);
  EXPECT_EQ(library.patterns[0].body.alternativeCount(), 2);
  // The trailing - pads the "SLIX" alternative to the declared 8 bytes; the four padding bytes
  // read back as 0.
  EXPECT_EQ(bytesOf(library.patterns[0], 1), (Bytes{'S', 'L', 'I', 'X', 0, 0, 0, 0}));
  EXPECT_EQ(bytesOf(library.patterns[1], 1), (Bytes{2, 0}));

  const FormatRecord& dump = only(AnchorList::last);
  EXPECT_EQ(dump.nameText(), "Sample text dump");
  EXPECT_TRUE(dump.inLastList);
  // L"TX" stores each character as two bytes, low byte first.
  EXPECT_EQ(bytesOf(dump.patterns[0], 0), (Bytes{'T', 0, 'X', 0}));

  // Extents of 10, 4 and 2 stay below the minimums, so the sizes do not grow.
  EXPECT_EQ(catalogue.headBufferSize, 128u);
  EXPECT_EQ(catalogue.tailBufferSize, 32u);
  EXPECT_TRUE(catalogue.findSourceFile("more.pat").has_value());
  EXPECT_EQ(findCompiledInvariantViolation(catalogue), "");
}

TEST_F(PatternCompilerTest, DiagnosticsNameFileLineAndKind) {
  ASSERT_TRUE(
      compile("[A]\n"                                   // 1
              "extension = .a\n"                        // 2
              "0:2 = 41\n"                              // 3
              "ext = x\n"                               // 4
              "#optional extra\n"                       // 5
              "#OPTIONAL\n"                             // 6
              "#bogus\n"                                // 7
              "[]\n"                                    // 8
              "[0123456789012345678901234567890123]\n"  // 9
              "#optional\n"                             // 10
              "#last_end\n"                             // 11
              "#last_start x\n"                         // 12
              "#last_start\n"                           // 13
              "#include more.pat\n"                     // 14
              "#include\"x.pat\"\n"                     // 15
              "extension = .abcdefgh\n"                 // 16
              "extension = .b\n"));                     // 17
  EXPECT_EQ(output.str(),
            "main.pat(3): error: pattern is shotter than declared\n"
            "main.pat(4): error: unknown property\n"
            "main.pat(5): warning: parameter was ignored\n"
            "main.pat(6): warning: more than one #optional per format\n"
            "main.pat(7): error: unknown directive\n"
            "main.pat(8): warning: empty format name\n"
            "main.pat(9): error: format has no patterns\n"
            "main.pat(9): warning: format has empty extension\n"
            "main.pat(9): warning: format name truncated\n"
            "main.pat(10): error: at least one pattern required before #optional\n"
            "main.pat(11): error: #last_end without #last_start\n"
            "main.pat(12): warning: parameter was ignored\n"
            "main.pat(13): warning: nested #last_start\n"
            "main.pat(14): error: syntax error\n"
            "main.pat(15): error: unknown directive\n"
            "main.pat(16): warning: extension truncated\n"
            "main.pat(17): warning: duplicate extension\n"
            "main.pat(18): error: format has no patterns\n"
            "main.pat(18): warning: #last_start unclosed to the end of file\n");
  EXPECT_EQ(compiler().errorCount(), 9u);
  EXPECT_EQ(compiler().warningCount(), 10u);
  // The 34-character name keeps 31 characters. "[]" still creates a format, with an empty name.
  EXPECT_EQ(names(AnchorList::start),
            (std::vector<std::string>{"A", "", "0123456789012345678901234567890"}));
  // ".abcdefgh" keeps its first seven characters.
  EXPECT_EQ(catalogue.startList[2]->extensionText(), ".abcdef");
  EXPECT_EQ(catalogue.startList[0]->patternCount, 1);  // the rejected literal holds its slot
}

// Each outcome of a pattern line reaches the user with its own kind and text, and a warning
// keeps the pattern.
TEST_F(PatternCompilerTest, EveryPatternLineOutcomeIsReportedWithItsText) {
  std::string text = "[A]\nextension = .a\n";
  for (const char* line : {"0:1 = zz", "0:1 = \"A", "0:2 = 41", "0:1 = 4142", "0:4096 = -",
                           "0:2 = L\"\xC3\"", "0:2 = ????", "0:2 = \"AB\"-"}) {
    text.append(line).append("\n");
  }
  text += "[B]\nextension = .b\n";
  for (int slot = 0; slot < 9; ++slot) text += std::to_string(slot) + ":1 = 00\n";
  ASSERT_TRUE(compile(text));
  EXPECT_EQ(output.str(),
            "main.pat(3): error: syntax error\n"
            "main.pat(4): error: unclosed quote\n"
            "main.pat(5): error: pattern is shotter than declared\n"
            "main.pat(6): error: pattern is longer than declared\n"
            "main.pat(7): error: pattern is too large (more than 4091 bytes or 255 alternatives)\n"
            "main.pat(8): error: error while converting to Unicode\n"
            "main.pat(9): error: pattern of wildcards only\n"
            "main.pat(10): warning: unneeded filler\n"
            "main.pat(21): error: too many patterns\n");
  EXPECT_EQ(compiler().errorCount(), 8u);
  EXPECT_EQ(compiler().warningCount(), 1u);
  // Index 7 is the eighth line. It is filled because each of the seven refused lines before it
  // still took a slot.
  EXPECT_FALSE(catalogue.startList[0]->patterns[7].body.empty());
}

TEST_F(PatternCompilerTest, EndOfFileDiagnosticsNameTheLastLinePlusOne) {
  for (const char* text : {"[A]\n0:1 = 41", "[A]\n0:1 = 41\n", "[A]\r\n0:1 = 41\r\n"}) {
    output.str("");
    reset();
    ASSERT_TRUE(compile(text));
    EXPECT_EQ(output.str(), "main.pat(3): warning: format has empty extension\n") << text;
  }
}

TEST_F(PatternCompilerTest, CommentsStopOutsideQuotesOnly) {
  ASSERT_TRUE(
      compile("[Name] ; a comment\n"
              "extension = .x;no\n"
              "0:4 = \"a;b\" 3B \"\" ; \"quoted\"\n"));
  EXPECT_EQ(output.str(), "");
  const FormatRecord& format = only(AnchorList::start);
  EXPECT_EQ(format.nameText(), "Name");
  // The ; also ends the extension value, leaving ".x".
  EXPECT_EQ(format.extensionText(), ".x");
  EXPECT_EQ(bytesOf(format.patterns[0], 0), (Bytes{'a', ';', 'b', ';'}));
}

TEST_F(PatternCompilerTest, IncludedFormatsComeBeforeTheFormatOpenAroundTheInclude) {
  write("b.pat", "[B1]\nextension = .b\n0:1 = 01\n[B2]\nextension = .b\n0:1 = 02\n");
  ASSERT_TRUE(
      compile("[A]\nextension = .a\n0:1 = 0A\n#include \"b.pat\"\n"
              "[C]\nextension = .c\n0:1 = 0C\n"));
  EXPECT_EQ(output.str(), "");
  // [A] is still open while b.pat is read. B1 and B2 are filed first, and A is filed only when [C]
  // closes it.
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"B1", "B2", "A", "C"}));
}

// Each format is told with the file and line of its declaration and of the MIME type that stands,
// in the order it is filed, which is not always the order of the lines.
TEST_F(PatternCompilerTest, FormatsAreFiledWithTheirPlaces) {
  write("b.pat",
        "; one\n"                                     // 1
        "[B1]\n"                                      // 2
        "extension = .b\n"                            // 3
        "0:1 = 01\n"                                  // 4
        "mime = text/x-b1 ; the line it stands on\n"  // 5
        "mime = text/x-other\n");                     // 6
  std::vector<std::string> told;
  // The callback is registered before compiling and is called once per filed format, in filing
  // order. A mimeLine of 0 means no MIME type stands.
  compiler().reportPlaces([&told](const FormatRecord& format, const FormatPlace& place) {
    told.push_back(std::string(format.nameText()) + " " + std::string(place.file) + " " +
                   std::to_string(place.line) + " " + std::to_string(place.mimeLine));
  });
  compile(
      "[A]\n"                 // 1
      "extension = .a\n"      // 2
      "mime = bad type\n"     // 3: refused, so no MIME type stands
      "0:1 = 0A\n"            // 4
      "#include \"b.pat\"\n"  // 5
      "\n"                    // 6
      "[C]\n"                 // 7
      "extension = .c\n"      // 8
      "-1:1 = 0C\n"           // 9
      "MIME = Text/X-C\n"     // 10
      "#last_start\n"         // 11
      "[D]\n"                 // 12
      "extension = .d\n"      // 13
      "0:1 = 0D\n"            // 14
      "#last_end\n");
  EXPECT_EQ(told, (std::vector<std::string>{"B1 b.pat 2 5", "A main.pat 1 0", "C main.pat 7 10",
                                            "D main.pat 12 0"}));
}

TEST_F(PatternCompilerTest, EachFormOfANameIsCompiledOnce) {
  // b.pat includes itself and main.pat. Both names are already recorded, so neither is read again
  // and neither draws a diagnostic.
  write("b.pat", "[B]\nextension = .b\n0:1 = 0B\n#include \"b.pat\"\n#include \"main.pat\"\n");
  // The second "b.pat" is skipped as already recorded. "./b.pat" is another form of the name, so
  // it is compiled once more. #INCLUDE in capitals is accepted.
  ASSERT_TRUE(compile("#include \"b.pat\"\n#include \"b.pat\"\n#INCLUDE \"./b.pat\"\n"));
  EXPECT_EQ(output.str(), "");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"B", "B"}));
  // Three entries, keyed by the names as written: main.pat, b.pat and ./b.pat.
  EXPECT_EQ(catalogue.sourceFiles.size(), 3u);
  EXPECT_EQ(catalogue.findSourceFile("main.pat"), platform::lastWriteTime(path("main.pat")));
  EXPECT_EQ(catalogue.findSourceFile("./b.pat"), platform::lastWriteTime(path("b.pat")));
  EXPECT_NE(catalogue.findSourceFile("b.pat"), FileTime{0});
}

// A user's own set lives outside the compiler's directory: named by its absolute path, with its
// includes (nested ones too) taken from its own directory, never from the shipped one.
TEST_F(PatternCompilerTest, AnAbsoluteTopFileKeepsItsIncludesInItsOwnDirectory) {
  testing::TempDir user;
  user.write("main.pat", "[U]\nextension = .u\n0:1 = 55\n#include \"sub/more.pat\"\n");
  // The include of "last.pat" inside sub/more.pat resolves next to the user's main.pat, not in
  // sub/ and not in the compiler's directory.
  user.write("sub/more.pat", "#include \"last.pat\"\n");
  user.write("last.pat", "[L]\nextension = .l\n0:1 = 4C\nbogus\n");
  write("last.pat", "[Shipped]\nextension = .s\n0:1 = 53\n");
  std::string userMain = user.pathOf("main.pat");
  ASSERT_TRUE(compiler().compileFile(userMain));
  // The shipped main.pat then includes the shipped last.pat, which is a separate entry from the
  // user's absolute one, so it is compiled too.
  ASSERT_TRUE(compile("#include \"last.pat\"\n"));
  // L is filed while U is still open around its include, so L comes first.
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"L", "U", "Shipped"}));
  EXPECT_EQ(catalogue.findSourceFile(userMain), platform::lastWriteTime(userMain));
  EXPECT_EQ(catalogue.findSourceFile(user.pathOf("sub/more.pat")),
            platform::lastWriteTime(user.pathOf("sub/more.pat")));
  EXPECT_TRUE(catalogue.findSourceFile("last.pat"));
  // Its diagnostics name it by that path.
  EXPECT_TRUE(output.str().starts_with(user.pathOf("last.pat") + "(4): ")) << output.str();
}

TEST_F(PatternCompilerTest, PropertyLineBeforeADeclarationEndsOnlyThatFile) {
  // A pattern line with no open format stops b.pat there, so [Never] is not compiled, while
  // main.pat goes on to [After].
  write("b.pat", "0:1 = 41\n[Never]\nextension = .n\n0:1 = 4E\n");
  ASSERT_TRUE(compile("#include \"b.pat\"\n[After]\nextension = .a\n0:1 = 41\n"));
  EXPECT_EQ(output.str(), "b.pat(1): error: format declaration expected\n");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"After"}));
}

TEST_F(PatternCompilerTest, FailedIncludeEndsTheIncludingFile) {
  // The failed include in mid.pat ends mid.pat, so [NotRead] is never read, and M is filed when
  // mid.pat stops.
  write("mid.pat",
        "[M]\nextension = .m\n0:1 = 4D\n#include \"missing.pat\"\n[NotRead]\n0:1 = 00\n");
  ASSERT_TRUE(
      compile("[A]\nextension = .a\n0:1 = 41\n#include \"mid.pat\"\n"
              "#include \"missing.pat\"\n[Z]\nextension = .z\n0:1 = 5A\n"));
  EXPECT_EQ(output.str(), "missing.pat(0): error: can not open file\n");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"M", "A", "Z"}));
  EXPECT_EQ(catalogue.findSourceFile("missing.pat"), FileTime{0});
}

// Each file holds its lines and then, up to its size, a sparse stretch of zero bytes that
// "#stop" keeps the compiler from reading through.
TEST_F(PatternCompilerTest, PatternTextBeyondWhatMayBeHeldIsRefusedUnread) {
  const std::string tooLarge =
      "(0): error: file too large (more than 64 MiB with the files "
      "including it)\n";
  // In every case #stop sits right after the text, so the zero padding that resize_file appends is
  // counted toward the limit but never parsed.
  const std::string includesB = "#include \"b.pat\"\n#stop\n";
  const std::string includesBAndC = "#include \"b.pat\"\n#include \"c.pat\"\n#stop\n";
  struct Case {
    std::string_view label;
    std::string mainText;
    std::uint64_t mainSize, bSize, cSize;
    std::string diagnostics;
    std::vector<std::string> formats;
  };
  const std::uint64_t kHeld = kMaxPatternTextHeld;
  // The limit counts the sizes of the files open at once along the include chain. Main alone at
  // kHeld passes. One more byte refuses main.pat itself. Main and b at half each sum to kHeld. One
  // more byte in b refuses b.pat. b and c at half each both pass because b's room is released
  // before c opens.
  const Case cases[] = {
      {"one file at the bound", "[M]\nextension = .m\n0:1 = 4D\n#stop\n", kHeld, 0, 0, "", {"M"}},
      {"one file over",
       "[M]\nextension = .m\n0:1 = 4D\n#stop\n",
       kHeld + 1,
       0,
       0,
       "main.pat" + tooLarge,
       {}},
      {"chain at the bound", includesB, kHeld / 2, kHeld / 2, 0, "", {"B"}},
      {"chain over", includesB, kHeld / 2, kHeld / 2 + 1, 0, "b.pat" + tooLarge, {}},
      {"closed files give their room back",
       includesBAndC,
       kHeld / 2,
       kHeld / 2,
       kHeld / 2,
       "",
       {"B", "C"}},
  };
  for (const Case& c : cases) {
    reset();
    output.str("");
    auto writeSized = [&](const std::string& name, const std::string& text, std::uint64_t size) {
      write(name, text);
      fs::resize_file(path(name), size);
    };
    writeSized("b.pat", "[B]\nextension = .b\n0:1 = 42\n#stop\n", c.bSize);
    writeSized("c.pat", "[C]\nextension = .c\n0:1 = 43\n#stop\n", c.cSize);
    writeSized("main.pat", c.mainText, c.mainSize);
    // Only the top file's own refusal makes the compile call fail.
    EXPECT_EQ(compiler().compileFile("main.pat"), c.label != "one file over") << c.label;
    EXPECT_EQ(output.str(), c.diagnostics) << c.label;
    EXPECT_EQ(names(AnchorList::start), c.formats) << c.label;
  }
}

TEST_F(PatternCompilerTest, DirectoryIsNotAPatternFile) {
  fs::create_directory(path("sub"));
  ASSERT_TRUE(compile("[A]\nextension = .a\n0:1 = 41\n#include \"sub\"\n[NotRead]\n"));
  EXPECT_EQ(output.str(), "sub(0): error: can not open file\n");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"A"}));
}

TEST_F(PatternCompilerTest, StopEndsTheFileWithoutReadingFurther) {
  // "#stop extra" warns about its parameter but still stops b.pat, so "[Junk" and "nonsense" are
  // never read.
  write("b.pat", "[B]\nextension = .b\n0:1 = 42\n#stop extra\n[Junk\nnonsense\n");
  // main.pat's own #stop likewise keeps #bogus from being reported.
  ASSERT_TRUE(compile("#include \"b.pat\"\n[After]\nextension = .a\n0:1 = 41\n#stop\n#bogus\n"));
  EXPECT_EQ(output.str(), "b.pat(4): warning: parameter was ignored\n");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"B", "After"}));
}

TEST_F(PatternCompilerTest, BrokenDeclarationClosesTheOpenFormatAndEndsTheFile) {
  ASSERT_TRUE(compile("[A]\nextension = .a\n0:1 = 41\n[Broken\n[B]\n"));
  EXPECT_EQ(output.str(), "main.pat(4): error: format declaration syntax\n");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"A"}));
}

TEST_F(PatternCompilerTest, FormatGroupsSelectFindOrCreate) {
  // "executables" finds group 1, which keeps its attribute 10 rather than taking 12. Docs is
  // created at 2, and "0x0E" leaves its attribute 0. Archives, given no number, is created at 3
  // with 7. "docs 9" and "  DOCS" find group 2 ignoring case and do not change it. A bare
  // #format_group selects group 0. Neg is created at 4 and Wrap at 5. The 40-character name is cut
  // to 31 characters at 6.
  ASSERT_TRUE(
      compile("[Zero]\nextension = .0\n0:1 = 00\n"
              "#format_group executables 12\n[Exe]\nextension = .e\n0:1 = 00\n"
              "#format_group Docs 0x0E\n[Doc]\nextension = .d\n0:1 = 00\n"
              "#format_group Archives\n[Arc]\n#format_group docs 9\nextension = .r\n0:1 = 00\n"
              "#format_group  DOCS\n[Doc2]\nextension = .d\n0:1 = 00\n"
              "#format_group\n[Plain]\nextension = .p\n0:1 = 00\n"
              "#format_group Neg -2\n#format_group Wrap 65547\n"
              "#format_group " +
              std::string(40, 'g') + " 3\n[Last]\nextension = .l\n0:1 = 00\n"));
  EXPECT_EQ(output.str(), "");
  ASSERT_EQ(catalogue.groups.size(), 7u);
  EXPECT_EQ(catalogue.groups[1].attribute, 10);
  EXPECT_EQ(catalogue.groups[2].nameText(), "Docs");
  EXPECT_EQ(catalogue.groups[2].attribute, 0);
  EXPECT_EQ(catalogue.groups[3].nameText(), "Archives");
  EXPECT_EQ(catalogue.groups[3].attribute, 7);
  EXPECT_EQ(catalogue.groups[4].attribute, -2);
  // 65547 - 65536 = 11.
  EXPECT_EQ(catalogue.groups[5].attribute, 11);  // 65547 keeps its low 16 bits
  EXPECT_EQ(catalogue.groups[6].nameText(), std::string(31, 'g'));
  std::vector<int> groups;
  for (const auto& record : catalogue.startList) groups.push_back(record->group);
  // [Arc] keeps the group it was declared in, although "#format_group docs" follows it.
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 2, 3, 2, 0, 6}));
}

TEST_F(PatternCompilerTest, TwoHundredFiftySeventhGroupIsRefused) {
  std::string text;
  for (int index = 2; index < 256; ++index)
    text += "#format_group g" + std::to_string(index) + "\n";
  text += "#format_group one-too-many 5\n[F]\nextension = .f\n0:1 = 00\n";
  ASSERT_TRUE(compile(text));
  EXPECT_EQ(output.str(), "main.pat(255): error: too many format groups\n");
  EXPECT_EQ(catalogue.groups.size(), 256u);
  EXPECT_EQ(catalogue.startList[0]->group, 255);
}

TEST_F(PatternCompilerTest, LastSectionIsSharedAcrossIncludes) {
  write("b.pat", "[InB]\nextension = .b\n0:1 = 42\n");
  write("c.pat", "#last_end\n");
  ASSERT_TRUE(
      compile("#last_start\n[L]\n#last_end\nextension = .l\n-4:1 = 00\n"
              "#last_start\n#include \"b.pat\"\n#include \"c.pat\"\n"
              "[S]\nextension = .s\n-4:1 = 00\n"));
  EXPECT_EQ(output.str(), "b.pat(4): warning: #last_start unclosed to the end of file\n");
  // [L] stays open until [S] closes it, after the included [InB] was closed.
  EXPECT_EQ(names(AnchorList::last), (std::vector<std::string>{"InB", "L"}));
  // [S] is declared after the section was closed in c.pat, and its tail pattern places it in the
  // end list.
  EXPECT_EQ(names(AnchorList::end), (std::vector<std::string>{"S"}));
}

TEST_F(PatternCompilerTest, TopLevelCompileStartsWithDefaultState) {
  write("first.pat", "#format_group Docs 3\n#last_start\n");
  write("second.pat", "[F]\nextension = .f\n0:1 = 00\n");
  ASSERT_TRUE(compiler().compileFile("first.pat"));
  ASSERT_TRUE(compiler().compileFile("second.pat"));
  EXPECT_EQ(output.str(), "first.pat(3): warning: #last_start unclosed to the end of file\n");
  // The second top-level compile starts in group 0 and outside any last section, so [F] is in the
  // start list with group 0.
  EXPECT_EQ(only(AnchorList::start).group, 0);
}

TEST_F(PatternCompilerTest, BufferSizesRoundUpToPowersOfTwo) {
  ASSERT_TRUE(compile("[Far]\nextension = .f\n65534:1 = 00\n-300:4 = 00 00 00 00\n"));
  EXPECT_EQ(output.str(), "");
  // 65534:1 ends at 65535, which rounds up to 65536. The tail extent of 300 rounds up to 512.
  EXPECT_EQ(catalogue.headBufferSize, 65536u);
  EXPECT_EQ(catalogue.tailBufferSize, 512u);
  EXPECT_EQ(only(AnchorList::end).headExtent, 65535);

  reset();
  catalogue.headBufferSize = 200;  // a value already present is a lower bound
  catalogue.tailBufferSize = 33;
  ASSERT_TRUE(compile("[Near]\nextension = .n\n0:129 = -\n-32:1 = 00\n"));
  // Preset sizes are lower bounds before rounding: max(200, 129) = 200 rounds to 256, and max(33,
  // 32) = 33 rounds to 64.
  EXPECT_EQ(catalogue.headBufferSize, 256u);
  EXPECT_EQ(catalogue.tailBufferSize, 64u);
}

TEST_F(PatternCompilerTest, OptionalMarkBecomesTheCountOfOptionalPatterns) {
  ASSERT_TRUE(
      compile("[None]\nextension = .n\n0:1 = 00\n1:1 = 00\n2:1 = 00\n"
              "[AfterTwo]\nextension = .t\n0:1 = 00\n1:1 = 00\n#optional\n2:1 = 00\n"
              "[AfterLast]\nextension = .l\n0:1 = 00\n1:1 = 00\n#optional\n"
              "[Moved]\nextension = .m\n0:1 = 00\n#optional\n1:1 = 00\n#optional\n"
              "2:1 = 00\n"
              "[Rejected]\nextension = .r\n0:1 = 0\n#optional\n1:1 = 00\n"));
  EXPECT_EQ(output.str(),
            "main.pat(22): warning: more than one #optional per format\n"
            "main.pat(26): error: syntax error\n");
  std::vector<int> optional;
  for (const auto& record : catalogue.startList) optional.push_back(record->optionalCount);
  // Without a mark, the count is one less than the pattern count (three patterns give 2). A mark
  // after the last pattern gives 0. A second mark warns and the later position is used, leaving
  // one pattern after it. In [Rejected], "0:1 = 0" is a syntax error but holds its slot, so one
  // pattern follows the mark.
  EXPECT_EQ(optional, (std::vector<int>{2, 1, 0, 1, 1}));
}

TEST_F(PatternCompilerTest, OptionalWithoutFormatIsAnErrorAndReadingGoesOn) {
  // Unlike a pattern line before any declaration, a #optional with no format is reported without
  // stopping the file, so [F] still compiles.
  ASSERT_TRUE(compile("#optional\n[F]\nextension = .f\n0:1 = 00\n"));
  EXPECT_EQ(output.str(), "main.pat(1): error: format declaration expected\n");
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"F"}));
}

TEST_F(PatternCompilerTest, ExtensionBangMeansNoExtensionWithoutWarning) {
  ASSERT_TRUE(compile("[Bang]\nextension = !x\n0:1 = 00\n[None]\n0:1 = 00\n"));
  EXPECT_EQ(output.str(), "main.pat(6): warning: format has empty extension\n");
  // All eight bytes of the extension stay zero.
  EXPECT_EQ(catalogue.startList[0]->extension, (std::array<char, 8>{}));
}

TEST_F(PatternCompilerTest, NoPatternsOnlyWhenNoSlotWasTaken) {
  ASSERT_TRUE(
      compile("[Literal]\nextension = .l\n0:2 = 41\n"
              "[Offset]\nextension = .o\n2000000:1 = 00\n"
              "[Size]\nextension = .s\n0:0 = 00\n"));
  EXPECT_EQ(output.str(),
            "main.pat(3): error: pattern is shotter than declared\n"
            "main.pat(6): error: bad offset\n"
            "main.pat(7): error: format has no patterns\n"
            "main.pat(9): error: bad size\n"
            "main.pat(10): error: format has no patterns\n");
  // A format that took no slot is left with an optionalCount of 255.
  EXPECT_EQ(catalogue.startList[2]->optionalCount, 255);
}

TEST_F(PatternCompilerTest, FarSuperblockOffsetsRaiseTheHeadBufferBeyond64KiB) {
  ASSERT_TRUE(
      compile("[Btrfs]\nextension = .img\n65600:8 = \"_BHRfS_M\"\n"
              "[Tail]\nextension = .t\n-65535:1 = 00\n"));
  EXPECT_EQ(output.str(), "");
  // 65600:8 ends at 65600 + 8 = 65608.
  EXPECT_EQ(only(AnchorList::start).headExtent, 65608u);
  // 65608 is above 65536, so the head buffer rounds up to 131072. The tail start of -65535 gives
  // 65536.
  EXPECT_EQ(catalogue.headBufferSize, 131072u);
  EXPECT_EQ(catalogue.tailBufferSize, 65536u);
}

// Each limit of the far offsets is told on its own line: where a pattern may begin, where it may
// end, how wide a window may be, and how far from the end a pattern may start.
TEST_F(PatternCompilerTest, OffsetsPastTheFarthestAreReportedOnTheirLines) {
  ASSERT_TRUE(
      compile("[Begins]\nextension = .b\n1048576:1 = 00\n"
              "[Ends]\nextension = .e\n1048572:4 = 00 00 00 00\n"
              "[Wide]\nextension = .w\n65536..131072:1 = 00\n"
              "[Tail]\nextension = .t\n-65536:1 = 00\n"
              "[Fits]\nextension = .f\n1048571:4 = 00 00 00 00\n"));
  EXPECT_EQ(output.str(),
            "main.pat(3): error: bad offset\n"
            "main.pat(4): error: format has no patterns\n"
            "main.pat(6): error: bad size\n"
            "main.pat(9): error: bad offset\n"
            "main.pat(10): error: format has no patterns\n"
            "main.pat(12): error: bad offset\n"
            "main.pat(13): error: format has no patterns\n");
  // [Fits] ends at 1048575, which rounds up to a head buffer of 1048576.
  EXPECT_EQ(catalogue.headBufferSize, 1048576u);
}

TEST_F(PatternCompilerTest, LongLineIsReportedAndItsRestDropped) {
  // The 3000 spaces push the line past the length limit. The part before the cut still compiles as
  // 0:1, and "junk" is dropped.
  std::string longPattern = "0:1 = 41" + std::string(3000, ' ') + "junk";
  ASSERT_TRUE(compile("[F]\nextension = .f\n" + longPattern +
                      "\n1:1 = 42\n"
                      "; " +
                      std::string(2045, 'x') + "\n[G]\nextension = .g\n0:1 = 47\n"));
  EXPECT_EQ(output.str(), "main.pat(3): error: line too long\n");
  ASSERT_EQ(names(AnchorList::start), (std::vector<std::string>{"F", "G"}));
  // Two patterns: the shortened 0:1 line and 1:1 = 42.
  EXPECT_EQ(catalogue.startList[0]->patternCount, 2);
}

TEST_F(PatternCompilerTest, IncludeNameMustBeQuotedAndShortEnough) {
  std::string tooLong(256, 'n');
  ASSERT_TRUE(compile("#include \"\n#include 'a.pat'\n#include \"" + tooLong + "\"\n#include \"" +
                      std::string(255, 'n') + "\"\n[After]\n"));
  // An unclosed quote and single quotes are syntax errors. A 256-character name is refused before
  // any file is opened. A 255-character name is tried, and its failed open ends main.pat, so
  // [After] is never read.
  EXPECT_EQ(output.str(),
            "main.pat(1): error: syntax error\n"
            "main.pat(2): error: syntax error\n"
            "main.pat(3): error: file name too long\n" +
                std::string(255, 'n') + "(0): error: can not open file\n");
  EXPECT_FALSE(catalogue.findSourceFile(tooLong).has_value());
}

TEST_F(PatternCompilerTest, IncludeNameWithANulByteIsRefused) {
  write("a.pat", "[A]\nextension = .a\n0:1 = 41\n");
  ASSERT_TRUE(
      compile(std::string("#include \"a.pat\0.x\"\n[After]\nextension = .b\n0:1 = 42\n", 52)));
  EXPECT_EQ(output.str(), "main.pat(1): error: file name contains a NUL byte\n");
  // This refusal does not end main.pat, unlike a failed open, so [After] compiles and a.pat is
  // never opened.
  EXPECT_EQ(names(AnchorList::start), (std::vector<std::string>{"After"}));
  EXPECT_EQ(catalogue.sourceFiles.size(), 1u);  // only main.pat: nothing the datafile cannot list
}

std::string chainFileName(std::size_t index) {
  // Index 0 is the top file, so the chain begins at main.pat.
  if (index == 0) return "main.pat";
  std::string name = "c";
  name += std::to_string(index);
  name += ".pat";
  return name;
}

// A chain main.pat -> c1.pat -> c2.pat -> ...: each file declares one format and includes the
// next. Depth counts the files open at once, main.pat being the first.
TEST_F(PatternCompilerTest, IncludeChainsStopAtTheDepthLimit) {
  struct Case {
    std::size_t chainLength;  // files after main.pat
    std::size_t formatsCompiled;
    std::string diagnostics;
  };
  const Case cases[] = {
      {kMaxIncludeDepth - 1, kMaxIncludeDepth, ""},
      {kMaxIncludeDepth, kMaxIncludeDepth,
       chainFileName(kMaxIncludeDepth - 1) + "(4): error: #include nesting too deep\n"},
      // Thousands of distinct files once overflowed the stack; now they stop at the same place.
      {1000, kMaxIncludeDepth,
       chainFileName(kMaxIncludeDepth - 1) + "(4): error: #include nesting too deep\n"},
  };
  for (const Case& c : cases) {
    reset();
    output.str("");
    for (std::size_t index = 0; index <= c.chainLength; ++index) {
      std::string text = "[F" + std::to_string(index) + "]\nextension = .f\n0:1 = 46\n";
      // The include is the fourth line, after the three format lines. The last file of the chain
      // has none.
      if (index < c.chainLength) text += "#include \"" + chainFileName(index + 1) + "\"\n";
      write(chainFileName(index), text);
    }
    ASSERT_TRUE(compiler().compileFile("main.pat")) << c.chainLength;
    EXPECT_EQ(catalogue.formatCount(), c.formatsCompiled) << c.chainLength;
    EXPECT_EQ(output.str(), c.diagnostics) << c.chainLength;
  }
}

TEST_F(PatternCompilerTest, DiagnosticsAreCountedWithoutAStream) {
  // Set before the first compiler() call, so the compiler is built without a stream.
  diagnostics = nullptr;
  ASSERT_TRUE(compile("[F]\n0:1 = 4\n"));
  // Nothing is written, but both counts still rise: one error from the pattern line and one
  // warning for the missing extension.
  EXPECT_EQ(compiler().errorCount(), 1u);
  EXPECT_EQ(compiler().warningCount(), 1u);
}

}  // namespace
}  // namespace zeph

namespace zeph {
namespace {

TEST_F(PatternCompilerTest, ContainerRequirementDiagnosticsNameFileAndLine) {
  ASSERT_TRUE(
      compile("[Docx]\n"                         // 1
              "extension = .docx\n"              // 2
              "0:4 = \"PK\" 03 04\n"             // 3
              "zip_member = \"word/\"\n"         // 4
              "ole2_entry = \"WordDocument\"\n"  // 5
              "zip_member = word/\n"             // 6
              "[Raw]\n"                          // 7
              "extension = .nef\n"               // 8
              "0:4 = \"II\" 2A 00\n"             // 9
              "tiff_tag = 271 NIKON\n"));        // 10
  EXPECT_EQ(output.str(),
            "main.pat(5): error: container requirement of another family than the format's "
            "others\n"
            "main.pat(6): error: bad member name (1 to 255 bytes in double quotes expected)\n"
            "main.pat(10): error: bad TIFF tag (a number from 0 to 65535, then an optional "
            "quoted value)\n");
  EXPECT_EQ(compiler().errorCount(), 3u);
  ASSERT_EQ(catalogue.startList.size(), 2u);
  EXPECT_EQ(catalogue.startList[0]->requirements.size(), 1u);
  EXPECT_TRUE(catalogue.startList[1]->requirements.empty());
}

}  // namespace
}  // namespace zeph
