// The "search = after-text" property: what the compiler takes, what it refuses and with which
// diagnostic, and that it reaches the datafile and the catalogue dump only for formats that
// carry it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/catalogue_dump.h"
#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"
#include "formats/format_property.h"
#include "patterns/pattern_compiler.h"
#include "patterns/property_line.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using P = PropertyResult;

// One line with its expected result, and whether the after-text rule should be set afterwards.
struct SearchCase {
  std::string line;
  PropertyResult result;
  bool afterText;
};

// Only the exact word after-text is taken, with the key and the value matched without regard to
// case. A quoted value, a trailing comma or any other word gives badSearchRule. An empty value is
// a syntax error, and a misspelt key is an unknown property.
TEST(SearchLine, SetsTheRuleOfAFreshFormatOrRefusesIt) {
  const SearchCase cases[] = {
      {"search = after-text", P::accepted, true},
      {"SEARCH=After-Text", P::accepted, true},
      {"search = aftertext", P::badSearchRule, false},
      {"search = after-text,", P::badSearchRule, false},
      {"search = anywhere", P::badSearchRule, false},
      {"search = \"after-text\"", P::badSearchRule, false},
      {"search =", P::syntaxError, false},
      {"searches = after-text", P::unknownProperty, false},
  };
  for (const SearchCase& row : cases) {
    SCOPED_TRACE(row.line);
    // A fresh record for each row, so a rule set by an earlier row cannot make a later row pass.
    FormatRecord format("F", "", 0);
    EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
    EXPECT_EQ(format.properties.find(kSearchRuleProperty),
              row.afterText ? std::optional<std::string_view>(kSearchAfterText) : std::nullopt);
  }
}

// Format A repeats the rule, format B names an unknown rule, and format C has no rule. Each
// pattern line uses a 0..20 window.
TEST(SearchLine, DiagnosticsNameFileLineAndKind) {
  testing::TempDir directory;
  directory.write("main.pat",
                  "[A]\n"                   // 1
                  "extension = .a\n"        // 2
                  "search = after-text\n"   // 3
                  "search = after-text\n"   // 4
                  "0..20:1 = 41\n"          // 5
                  "[B]\n"                   // 6
                  "extension = .b\n"        // 7
                  "search = before-text\n"  // 8
                  "0..20:1 = 42\n"          // 9
                  "[C]\n"                   // 10
                  "extension = .c\n"        // 11
                  "0..20:1 = 43\n");        // 12
  FormatCatalogue catalogue;
  std::ostringstream output;
  PatternCompiler compiler(catalogue, directory.path() + "/", &output);
  // The duplicate is a warning and the bad rule is an error, yet compileFile still returns true
  // and every format is kept.
  ASSERT_TRUE(compiler.compileFile("main.pat"));
  EXPECT_EQ(output.str(),
            "main.pat(4): warning: duplicate property (the first one stands)\n"
            "main.pat(8): error: bad search rule (after-text expected)\n");
  EXPECT_EQ(compiler.errorCount(), 1u);
  EXPECT_EQ(compiler.warningCount(), 1u);
  // All three formats reach the catalogue. Only A carries the rule: B's refused value is not
  // stored, and A keeps a single entry despite its repeated line.
  ASSERT_EQ(catalogue.startList.size(), 3u);
  EXPECT_EQ(catalogue.startList[0]->properties.find(kSearchRuleProperty), kSearchAfterText);
  EXPECT_TRUE(catalogue.startList[1]->properties.empty());
  EXPECT_TRUE(catalogue.startList[2]->properties.empty());
}

// The rule is required: a reader that does not know it refuses the datafile rather than read the
// format's windows as matching anywhere.
TEST(SearchProperty, IsARequiredTextPropertyOfOneWord) {
  const PropertyKind* kind = findPropertyKind(kSearchRuleProperty);
  ASSERT_NE(kind, nullptr);
  EXPECT_TRUE(isRequiredProperty(kSearchRuleProperty));
  EXPECT_EQ(kind->key, "search");
  FormatProperties properties;
  properties.set(kSearchRuleProperty, std::string(kSearchAfterText));
  // A set holding after-text is accepted, while any other value breaks the rule's fixed word list.
  EXPECT_EQ(propertiesViolation(properties), "");
  properties.set(kSearchRuleProperty, "after-blank");
  EXPECT_EQ(propertiesViolation(properties), "property value not one of its words");
  // Given an empty second argument, the same properties are refused as holding an unknown required
  // property.
  EXPECT_EQ(propertiesViolation(properties, {}), "unknown required property");
}

class SearchPropertyDatafile : public DatafileRoundTrip {};

TEST_F(SearchPropertyDatafile, TheRuleSurvivesARoundTripAndShowsInTheDump) {
  FormatCatalogue catalogue;
  catalogue.appendFormat(AnchorList::start,
                         compileFormat("Page", {"search = after-text", "0..60:3 = \"<p>\""}));
  catalogue.appendFormat(AnchorList::start, compileFormat("Other", {"0..60:3 = \"<q>\""}));
  // Both buffer sizes exceed what the patterns need: a 0..60 window with a size of 3 reaches 63
  // bytes from the start.
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  std::optional<FormatCatalogue> loaded = load(save(catalogue));
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->startList.size(), 2u);
  EXPECT_EQ(loaded->startList[0]->properties, catalogue.startList[0]->properties);
  EXPECT_TRUE(loaded->startList[1]->properties.empty());
  // The dump writes each property as one JSON object with its tag, key, required flag and value; a
  // format without properties gives "[]".
  EXPECT_EQ(propertiesJson(loaded->startList[0]->properties),
            "[{\"tag\":32769,\"key\":\"search\",\"required\":true,\"value\":\"after-text\"}]");
  EXPECT_EQ(propertiesJson(loaded->startList[1]->properties), "[]");
}

}  // namespace
}  // namespace zeph
