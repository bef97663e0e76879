// The "kind = LABEL" property: what the compiler takes and refuses, a format that is a text kind
// and nothing else (no patterns), and that it reaches the datafile and the catalogue dump.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/catalogue_dump.h"
#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"
#include "formats/record_checks.h"
#include "formats/text_kind_property.h"
#include "identify/candidate_index.h"
#include "patterns/pattern_compiler.h"
#include "patterns/property_line.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using P = PropertyResult;

// The key is matched without regard to case, and the label is stored in lower case ("KIND=JSON"
// stores "json"). A label outside the known set is refused and nothing is stored; an empty value
// is a syntax error.
TEST(TextKindLine, SetsTheLabelOfAFreshFormatOrRefusesIt) {
  struct Row {
    std::string line;
    PropertyResult result;
    std::optional<std::string_view> kind;
  };
  const Row cases[] = {
      {"kind = python", P::accepted, "python"},
      {"KIND=JSON", P::accepted, "json"},
      {"kind = c-header", P::accepted, "c-header"},
      {"kind = text", P::accepted, "text"},
      {"kind = pyhton", P::unknownTextKind, std::nullopt},
      {"kind = python3", P::unknownTextKind, std::nullopt},
      {"kind = xml", P::unknownTextKind, std::nullopt},
      {"kind =", P::syntaxError, std::nullopt},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.line);
    FormatRecord format("F", "", 0);
    EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
    // find gives nullopt when the property was never set.
    EXPECT_EQ(format.properties.find(kTextKindProperty), row.kind);
  }
}

TEST(TextKindLine, AKindNeedsNoPatternsAndOtherDiagnosticsStay) {
  testing::TempDir directory;
  directory.write("main.pat",
                  "[JSON data]\n"        // 1
                  "kind = json\n"        // 2
                  "kind = csv\n"         // 3
                  "extension = .json\n"  // 4
                  "[Nothing]\n"          // 5
                  "extension = .n\n"     // 6
                  "[Any]\n"              // 7
                  "kind = text\n"        // 8
                  "extension = .a\n"     // 9
                  "[Odd]\n"              // 10
                  "kind = cobol\n"       // 11
                  "extension = .o\n"     // 12
                  "0:1 = 4F\n");         // 13
  FormatCatalogue catalogue;
  std::ostringstream output;
  PatternCompiler compiler(catalogue, directory.path() + "/", &output);
  // The errors are reported, but compileFile still returns true.
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  // "Any" is a text of some kind, not one kind: without patterns it could never be named.
  EXPECT_EQ(output.str(),
            "main.pat(3): warning: duplicate property (the first one stands)\n"
            "main.pat(7): error: format has no patterns\n"
            "main.pat(10): error: format has no patterns\n"
            "main.pat(11): error: unknown text kind (a label such as python, json or csv, or "
            "text)\n");
}

class TextKindDatafile : public DatafileRoundTrip {};

TEST_F(TextKindDatafile, AKindOnlyFormatSurvivesARoundTripAndNoListTriesIt) {
  FormatCatalogue catalogue;
  // A format whose only line sets a kind; isTextKindOnly must see it as such before it is
  // appended.
  std::unique_ptr<FormatRecord> kindOnly = compileFormat("JSON data", {"kind = json"});
  EXPECT_TRUE(isTextKindOnly(*kindOnly));
  catalogue.appendFormat(AnchorList::start, std::move(kindOnly));
  catalogue.appendFormat(AnchorList::start,
                         compileFormat("Python script", {"kind = python", "0:9 = \"#!/bin/py\""}));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  std::optional<FormatCatalogue> loaded = load(save(catalogue));
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->startList.size(), 2u);
  // The kind-only format comes back with no patterns and keeps its label.
  EXPECT_EQ(loaded->startList[0]->patternCount, 0);
  EXPECT_EQ(textKindOf(*loaded->startList[0]), "json");
  EXPECT_EQ(textKindOf(*loaded->startList[1]), "python");
  // Unlike the search rule, the kind is dumped with required set to false.
  EXPECT_EQ(propertiesJson(loaded->startList[0]->properties),
            "[{\"tag\":5,\"key\":\"kind\",\"required\":false,\"value\":\"json\"}]");
  // A format without patterns is never routed to a first pattern, so the candidate index does not
  // put it in the always-tried set.
  EXPECT_EQ(firstPatternRoute(*loaded->startList[0]), FirstPatternRoute::neverTried);
  CandidateIndex index(loaded->startList);
  EXPECT_TRUE(index.alwaysTried().empty());
}

// Only a text kind may go without patterns: any other record without them is damage.
TEST(TextKindRecord, OnlyAKindOtherThanAnyTextExcusesNoPatterns) {
  RecordLimits limits{128, 32, 1};
  FormatRecord plain("Plain", ".p", 0);
  // A record with neither patterns nor a kind is reported for its pattern count; a kind of "text"
  // gives the same report.
  EXPECT_EQ(recordViolation(plain, AnchorList::start, limits), "pattern count");
  FormatRecord any("Any", ".a", 0);
  any.properties.set(kTextKindProperty, "text");
  EXPECT_EQ(recordViolation(any, AnchorList::start, limits), "pattern count");
  FormatRecord json("JSON data", ".json", 0);
  json.properties.set(kTextKindProperty, "json");
  // A specific kind such as json lets the record pass with no patterns.
  EXPECT_EQ(recordViolation(json, AnchorList::start, limits), "");
  json.optionalCount = 1;
  // With no patterns, one optional pattern is still a violation.
  EXPECT_EQ(recordViolation(json, AnchorList::start, limits), "optional count");
}

}  // namespace
}  // namespace zeph
