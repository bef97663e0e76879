// The "mime = type/subtype" property: what the compiler takes, what it refuses and with which
// diagnostic, and that formats without it compile as before.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formats/mime_type.h"
#include "patterns/diagnostics.h"
#include "patterns/pattern_compiler.h"
#include "patterns/property_line.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// One row: a line, its result, and format.mime afterwards, which is empty for every refused row.
struct MimeCase {
  std::string line;
  PropertyResult result;
  std::string stored;
};

// Failing rows are printed as their quoted line.
void PrintTo(const MimeCase& row, std::ostream* out) {
  *out << '"' << row.line << '"';
}

class MimeLine : public ::testing::TestWithParam<MimeCase> {};

TEST_P(MimeLine, SetsTheTypeOfAFreshFormatOrRefusesIt) {
  const MimeCase& row = GetParam();
  FormatRecord format("F", "", 0);
  // Each row starts from a fresh format, so a refused line must leave mime empty.
  EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
  EXPECT_EQ(format.mime, row.stored);
}

using P = PropertyResult;
// k127 makes either half exactly 127 characters long, which is accepted; one character more on
// either side of the slash is refused.
const std::string k127(127, 'a');

// The key is case-insensitive and the value is stored lower-cased, so "Image/SVG+XML" becomes
// "image/svg+xml". The listed punctuation and a leading digit are allowed.
INSTANTIATE_TEST_SUITE_P(
    Accepted, MimeLine,
    ::testing::Values(MimeCase{"mime = application/pdf", P::accepted, "application/pdf"},
                      MimeCase{"MIME=image/png", P::accepted, "image/png"},
                      MimeCase{"Mime = Image/SVG+XML", P::accepted, "image/svg+xml"},
                      MimeCase{"mime = application/vnd.ms-excel", P::accepted,
                               "application/vnd.ms-excel"},
                      MimeCase{"mime = a/b!#$&-^_.+", P::accepted, "a/b!#$&-^_.+"},
                      MimeCase{"mime = 3d/x", P::accepted, "3d/x"},
                      MimeCase{"mime = " + k127 + "/" + k127, P::accepted, k127 + "/" + k127}));

// Refused: a missing or extra slash, spaces, parameters, quotes, a leading '-' or '.' on a part,
// '*', non-ASCII bytes and halves over 127 characters. An empty value is a syntax error rather
// than a bad type.
INSTANTIATE_TEST_SUITE_P(
    Refused, MimeLine,
    ::testing::Values(MimeCase{"mime = application", P::badMimeType, ""},
                      MimeCase{"mime = application/", P::badMimeType, ""},
                      MimeCase{"mime = /pdf", P::badMimeType, ""},
                      MimeCase{"mime = application/pdf/x", P::badMimeType, ""},
                      MimeCase{"mime = application /pdf", P::badMimeType, ""},
                      MimeCase{"mime = text/plain charset=utf-8", P::badMimeType, ""},
                      MimeCase{"mime = \"application/pdf\"", P::badMimeType, ""},
                      MimeCase{"mime = application/-pdf", P::badMimeType, ""},
                      MimeCase{"mime = .x/pdf", P::badMimeType, ""},
                      MimeCase{"mime = application/p*f", P::badMimeType, ""},
                      MimeCase{"mime = application/p\xC3\xA9", P::badMimeType, ""},
                      MimeCase{"mime = " + k127 + "a/b", P::badMimeType, ""},
                      MimeCase{"mime = a/b" + k127, P::badMimeType, ""},
                      MimeCase{"mime =", P::syntaxError, ""},
                      MimeCase{"mimetype = a/b", P::unknownProperty, ""}));

TEST(MimeType, CanonicalFormIsLowerCaseTypeSlashSubtype) {
  EXPECT_TRUE(isCanonicalMimeType("application/x-executable"));
  EXPECT_FALSE(isCanonicalMimeType("Application/pdf"));
  EXPECT_FALSE(isCanonicalMimeType(""));
  EXPECT_FALSE(isCanonicalMimeType("text/plain; charset=utf-8"));
  // The string is built with length 5 so that the embedded NUL is kept and checked.
  EXPECT_FALSE(isCanonicalMimeType(std::string("a/b\0c", 5)));
}

TEST(MimeLine, TheFirstDeclarationStands) {
  FormatRecord format("F", "", 0);
  EXPECT_EQ(parsePropertyLine(format, "mime = image/png"), P::accepted);
  // Neither a second valid type nor a malformed one replaces the type already set.
  EXPECT_EQ(parsePropertyLine(format, "mime = image/gif"), P::duplicateMimeType);
  EXPECT_EQ(parsePropertyLine(format, "mime = bad"), P::badMimeType);
  EXPECT_EQ(format.mime, "image/png");
}

TEST(MimeLine, DiagnosticsNameFileLineAndKind) {
  testing::TempDir directory;
  directory.write("main.pat",
                  "[A]\n"                               // 1
                  "extension = .a\n"                    // 2
                  "mime = application/x-a\n"            // 3
                  "mime = application/x-b\n"            // 4
                  "0:1 = 41\n"                          // 5
                  "[B]\n"                               // 6
                  "extension = .b\n"                    // 7
                  "mime = text/plain; charset=utf-8\n"  // 8: the comment cuts the parameter
                  "mime = text\n"                       // 9
                  "0:1 = 42\n");                        // 10
  FormatCatalogue catalogue;
  std::ostringstream output;
  PatternCompiler compiler(catalogue, directory.path() + "/", &output);
  // A bad MIME type is an error but does not make compileFile fail, and both formats are kept.
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  EXPECT_EQ(output.str(),
            "main.pat(4): warning: duplicate MIME type (the first one stands)\n"
            "main.pat(9): error: bad MIME type (type/subtype expected, such as application/pdf)\n");
  EXPECT_EQ(compiler.errorCount(), 1u);
  EXPECT_EQ(compiler.warningCount(), 1u);
  ASSERT_EQ(catalogue.startList.size(), 2u);
  EXPECT_EQ(catalogue.startList[0]->mime, "application/x-a");
  EXPECT_EQ(catalogue.startList[1]->mime, "text/plain");
}

}  // namespace
}  // namespace zeph
