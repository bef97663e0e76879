/*
 * Checks how parsePropertyLine reads container-requirement lines into a FormatRecord. A
 * parameterised table pairs each line with the PropertyResult it must return and, when the line is
 * accepted, the single ContainerRequirement it must append; a refused line must append nothing.
 * Further tests hold a format to one container family and at most eight requirements. They also
 * check that requirementKey names each kind by the key the parser reads it with. The last test
 * pins the exact text and error kind that propertyMessageText gives for every refusal.
 */
#include "patterns/container_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "formats/container_family.h"
#include "patterns/diagnostics.h"
#include "patterns/property_line.h"

namespace zeph {
namespace {

using P = PropertyResult;
using K = RequirementKind;

// One table row: a pattern-file line, the result it must produce, and the requirement it adds when
// that result is accepted.
struct RequirementCase {
  std::string line;
  PropertyResult result;
  // What the accepted line adds; unused otherwise.
  ContainerRequirement added{};
};

// Google Test finds PrintTo by argument-dependent lookup, so a failing row is printed as its
// quoted line rather than as raw struct bytes; it must stay in the same namespace as
// RequirementCase.
void PrintTo(const RequirementCase& row, std::ostream* out) {
  *out << '"' << row.line << '"';
}

// Both the Accepted and the Refused instantiations below run through this one test body.
class RequirementTable : public testing::TestWithParam<RequirementCase> {};

TEST_P(RequirementTable, AppliesTheLineToAFreshFormat) {
  const RequirementCase& row = GetParam();
  // Every row starts from a fresh format, so requirements left by earlier rows cannot set off the
  // family or count checks.
  FormatRecord format("F", "", 0);
  EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
  // An accepted line must add exactly one requirement equal to row.added; any other result must
  // add none, so a refused line never leaves a partial requirement behind.
  if (row.result == P::accepted) {
    ASSERT_EQ(format.requirements.size(), 1u);
    EXPECT_EQ(format.requirements[0], row.added);
  } else {
    EXPECT_TRUE(format.requirements.empty());
  }
}

// These are the 16 bytes that both spellings of the ole2_class value must yield. The hyphenated
// upper-case form and the braced lower-case form both map to them, so braces and letter case make
// no difference.
std::string classBytes() {
  return std::string("\x84\x10\x0C\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
}

// Requirement fields read as kind, two numbers, name, content. A range "10..4000" stores 10 and
// 3990 (4000 − 10); a plain "4:" stores 4 and 0; "*" stores kAnyOffset as the second number. Hex
// content "50 4B 03" becomes the raw bytes "PK\x03". Keys are case-insensitive and spaces around
// '=' are optional. ole2_user_type keeps its value as content with an empty name, and tiff_tag
// puts the tag number in the first number.
INSTANTIATE_TEST_SUITE_P(
    Accepted, RequirementTable,
    testing::Values(
        RequirementCase{"zip_member = \"word/document.xml\"",
                        P::accepted,
                        {K::zipMember, 0, 0, "word/document.xml", ""}},
        RequirementCase{"ZIP_MEMBER=\"word/\"", P::accepted, {K::zipMember, 0, 0, "word/", ""}},
        RequirementCase{"zip_member = \"mimetype\" 0:\"application/epub+zip\"",
                        P::accepted,
                        {K::zipMember, 0, 0, "mimetype", "application/epub+zip"}},
        RequirementCase{
            "zip_member = \"a\" 10..4000:\"x\"", P::accepted, {K::zipMember, 10, 3990, "a", "x"}},
        RequirementCase{
            "zip_member = \"a\" 4:50 4B 03", P::accepted, {K::zipMember, 4, 0, "a", "PK\x03"}},
        RequirementCase{"zip_member = \"[Content_Types].xml\" *:\"main+xml\"",
                        P::accepted,
                        {K::zipMember, 0, kAnyOffset, "[Content_Types].xml", "main+xml"}},
        RequirementCase{
            "zip_member = \"a\" *: 50 4B", P::accepted, {K::zipMember, 0, kAnyOffset, "a", "PK"}},
        RequirementCase{
            "ole2_entry = \"WordDocument\"", P::accepted, {K::ole2Entry, 0, 0, "WordDocument", ""}},
        RequirementCase{"ole2_entry = \"CONTENTS\" 0:\"CHNKWKS\"",
                        P::accepted,
                        {K::ole2Entry, 0, 0, "CONTENTS", "CHNKWKS"}},
        RequirementCase{"ole2_user_type = \"StarImpress\"",
                        P::accepted,
                        {K::ole2UserType, 0, 0, "", "StarImpress"}},
        RequirementCase{"ole2_class = 000C1084-0000-0000-C000-000000000046",
                        P::accepted,
                        {K::ole2Class, 0, 0, "", classBytes()}},
        RequirementCase{"ole2_class = {000c1084-0000-0000-c000-000000000046}",
                        P::accepted,
                        {K::ole2Class, 0, 0, "", classBytes()}},
        RequirementCase{"xml_root = svg", P::accepted, {K::xmlRoot, 0, 0, "svg", ""}},
        RequirementCase{"xml_root = feed \"http://www.w3.org/2005/Atom\"",
                        P::accepted,
                        {K::xmlRoot, 0, 0, "feed", "http://www.w3.org/2005/Atom"}},
        RequirementCase{"xml_attribute = mimetype \"a/b\"",
                        P::accepted,
                        {K::xmlAttribute, 0, 0, "mimetype", "a/b"}},
        RequirementCase{"tiff_tag = 50706", P::accepted, {K::tiffTag, 50706, 0, "", ""}},
        RequirementCase{
            "tiff_tag = 271 \"NIKON\"", P::accepted, {K::tiffTag, 271, 0, "", "NIKON"}}));

// Each malformed line draws one specific diagnostic. Offsets must stay below 8192, so both 8192
// and a range ending at 8192 are refused. Ranges must go upward, content may not be empty, and
// text after the content is refused. A 34-byte ole2_entry name is too long, a tiff_tag of 65536 is
// out of range, and the plural key zip_members is an unknown property.
INSTANTIATE_TEST_SUITE_P(
    Refused, RequirementTable,
    testing::Values(
        RequirementCase{"zip_member = word/", P::badMemberName},
        RequirementCase{"zip_member = \"\"", P::badMemberName},
        RequirementCase{"zip_member = \"unclosed", P::badMemberName},
        RequirementCase{"zip_member = \"a\" junk", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 0:", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 0:\"\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 0:4G", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 9..3:\"x\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 8192:\"x\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 0..8192:\"x\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" -1:\"x\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 0:\"x\" more", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" *:\"\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" 4..*:\"x\"", P::badMemberContent},
        RequirementCase{"zip_member = \"a\" **:\"x\"", P::badMemberContent},
        RequirementCase{"ole2_entry = \"0123456789012345678901234567890123\"", P::badMemberName},
        RequirementCase{"ole2_entry = \"a\" \"b\"", P::badMemberContent},
        RequirementCase{"ole2_entry = \"a\" 8192:\"x\"", P::badMemberContent},
        RequirementCase{"ole2_user_type = \"\"", P::badUserType},
        RequirementCase{"ole2_user_type = StarImpress", P::badUserType},
        RequirementCase{"ole2_user_type = \"a\" \"b\"", P::badUserType},
        RequirementCase{"ole2_class = 000C1084-0000-0000-C000-00000000004", P::badClassId},
        RequirementCase{"ole2_class = 000C1084+0000-0000-C000-000000000046", P::badClassId},
        RequirementCase{"ole2_class = 000C108G-0000-0000-C000-000000000046", P::badClassId},
        RequirementCase{"xml_root = <svg>", P::badXmlName},
        RequirementCase{"xml_root = svg urn:x", P::badXmlName},
        RequirementCase{"xml_attribute = mimetype", P::badXmlName},
        RequirementCase{"tiff_tag = 65536", P::badTiffTag},
        RequirementCase{"tiff_tag = x271", P::badTiffTag},
        RequirementCase{"tiff_tag = 271 NIKON", P::badTiffTag},
        RequirementCase{"tiff_tag = 271 \"\"", P::badTiffTag},
        RequirementCase{"zip_members = \"a\"", P::unknownProperty}));

// After a zip_member line, an ole2_entry line is refused as mixedContainers and is not counted.
TEST(RequirementLines, AFormatKeepsToOneFamilyAndEightRequirements) {
  FormatRecord format("F", "", 0);
  ASSERT_EQ(parsePropertyLine(format, "zip_member = \"a\""), P::accepted);
  EXPECT_EQ(parsePropertyLine(format, "ole2_entry = \"b\""), P::mixedContainers);
  // Indexes 1 to 7 add seven more, so the format holds eight including the first.
  for (int index = 1; index < 8; ++index) {
    ASSERT_EQ(parsePropertyLine(format, "zip_member = \"m" + std::to_string(index) + "\""),
              P::accepted);
  }
  // The ninth requirement is refused and the list stays at eight.
  EXPECT_EQ(parsePropertyLine(format, "zip_member = \"m9\""), P::tooManyRequirements);
  EXPECT_EQ(format.requirements.size(), 8u);
}

// The key named for each kind is the one a line of that kind is read with, so whatever shows a
// requirement by its key writes what the pattern file would say.
TEST(RequirementLines, EachKindIsNamedByTheKeyThatReadsIt) {
  // One value each kind accepts, so a line can be rebuilt from the kind's key alone.
  const std::pair<RequirementKind, std::string> kValues[] = {
      {K::zipMember, "\"a\""},
      {K::ole2Entry, "\"a\""},
      {K::ole2Class, "000C1084-0000-0000-C000-000000000046"},
      {K::ole2UserType, "\"StarImpress\""},
      {K::xmlRoot, "svg"},
      {K::xmlAttribute, "version \"1\""},
      {K::tiffTag, "271"},
  };
  for (const auto& [kind, value] : kValues) {
    // The line is built from requirementKey's own name for the kind, and the parser must record
    // that same kind, so the key table and the parser cannot drift apart.
    std::string key(requirementKey(kind));
    FormatRecord format("F", "", 0);
    ASSERT_EQ(parsePropertyLine(format, key + " = " + value), P::accepted) << key;
    ASSERT_EQ(format.requirements.size(), 1u) << key;
    EXPECT_EQ(format.requirements[0].kind, kind) << key;
  }
  // The enum value 0 gets an empty key, so it names no line the parser reads.
  EXPECT_EQ(requirementKey(static_cast<RequirementKind>(0)), "");
}

struct MessageCase {
  PropertyResult result;
  std::string text;
};

// The exact texts the user sees, all of them errors.
TEST(RequirementLines, DiagnosticTexts) {
  // Covers every container refusal, including the family and count limits tested above.
  const MessageCase cases[] = {
      {P::badMemberName, "bad member name (1 to 255 bytes in double quotes expected)"},
      {P::badMemberContent,
       "bad member content (offset:\"text\" or offset:hex bytes, within the first 8192 bytes of "
       "the member)"},
      {P::badClassId, "bad class identifier (such as 000C1084-0000-0000-C000-000000000046)"},
      {P::badXmlName, "bad XML requirement (a name, then an optional quoted value)"},
      {P::badTiffTag, "bad TIFF tag (a number from 0 to 65535, then an optional quoted value)"},
      {P::mixedContainers, "container requirement of another family than the format's others"},
      {P::tooManyRequirements, "too many container requirements (at most 8)"},
      {P::badUserType, "bad user type (1 to 255 bytes in double quotes expected)"},
  };
  // Each result must have a message with exactly this text, and every one of them must be an error
  // rather than a warning.
  for (const MessageCase& c : cases) {
    std::optional<CompilerMessageText> text = propertyMessageText(c.result);
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(text->kind, DiagnosticKind::error) << c.text;
  }
}

}  // namespace
}  // namespace zeph
