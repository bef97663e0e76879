/*
 * Tests parsePropertyLine, which applies one definition line to a FormatRecord: "extension =
 * text", or a pattern line "offset:size = literal" that fills the next pattern slot and widens the
 * head or tail extent. Each table row starts from a fresh record and checks the result, the
 * pattern count, both extents and the extension text. Some outcomes leave the count at 0 and
 * others take a slot, depending on which check failed. The standalone tests feed several lines to
 * one record: duplicate extensions, extents as maxima, slots taken by rejected literals, and the
 * pattern limit. A last table checks platform::readPatternNumber, whose sign rules match those of
 * the offset rows.
 */
#include "patterns/property_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/decimal.h"

namespace zeph {
namespace {

// Expected state after one line: patternCount is the number of slots taken, headExtent is how far
// patterns reach from the start, tailExtent is how far they reach back from the end.
struct PropertyCase {
  std::string line;
  PropertyResult result;
  int patternCount;
  int headExtent;
  int tailExtent;
  std::string extension;
};

void PrintTo(const PropertyCase& row, std::ostream* out) {
  *out << '"' << row.line << '"';
}

class PropertyTable : public testing::TestWithParam<PropertyCase> {};

TEST_P(PropertyTable, AppliesTheLineToAFreshFormat) {
  const PropertyCase& row = GetParam();
  // A new record for each row, so no row sees slots or extents left by another.
  FormatRecord format("F", "", 0);
  EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
  EXPECT_EQ(format.patternCount, row.patternCount);
  EXPECT_EQ(format.headExtent, row.headExtent);
  EXPECT_EQ(format.tailExtent, row.tailExtent);
  EXPECT_EQ(format.extensionText(), row.extension);
}

using P = PropertyResult;

// The key is matched without regard to case, while the value is kept as written, quotes included.
// Values longer than ".abcdef" (7 characters) are cut to 7 and give extensionTruncated. Only the
// first "=" splits the line, so "extension==" stores "=". A line containing ":" is read as a
// pattern line, so "extension: 4" is a bad offset.
INSTANTIATE_TEST_SUITE_P(
    Extension, PropertyTable,
    testing::Values(PropertyCase{"extension = .txt", P::accepted, 0, 0, 0, ".txt"},
                    PropertyCase{"Extension = .TXT", P::accepted, 0, 0, 0, ".TXT"},
                    PropertyCase{"EXTENSION=\". a\"", P::accepted, 0, 0, 0, "\". a\""},
                    PropertyCase{"extension = .abcdef", P::accepted, 0, 0, 0, ".abcdef"},
                    PropertyCase{"extension = .abcdefg", P::extensionTruncated, 0, 0, 0, ".abcdef"},
                    PropertyCase{"extension = .abcdefghijk", P::extensionTruncated, 0, 0, 0,
                                 ".abcdef"},
                    PropertyCase{"extension = !", P::accepted, 0, 0, 0, "!"},
                    PropertyCase{"extension==", P::accepted, 0, 0, 0, "="},
                    PropertyCase{"ext = .x", P::unknownProperty, 0, 0, 0, ""},
                    PropertyCase{"extensions = .x", P::unknownProperty, 0, 0, 0, ""},
                    PropertyCase{"extension: 4 = 00", P::badOffset, 0, 0, 0, ""}));

// A missing "=", or an empty part on either side of it, is a syntax error that takes no slot. Once
// offset and size are read, any literal failure still takes slot 1. "0:4096" is a valid size, but
// the zero-filled body is tooLarge, unlike size 4097, which is a badSize.
INSTANTIATE_TEST_SUITE_P(
    Syntax, PropertyTable,
    testing::Values(PropertyCase{"0:1 00", P::syntaxError, 0, 0, 0, ""},
                    PropertyCase{"= 00", P::syntaxError, 0, 0, 0, ""},
                    PropertyCase{"0:1 =", P::syntaxError, 0, 0, 0, ""},
                    PropertyCase{"extension =", P::syntaxError, 0, 0, 0, ""},
                    PropertyCase{"0:1 = 4", P::syntaxError, 1, 0, 0, ""},
                    PropertyCase{"0:2 = \"A", P::unclosedQuote, 1, 0, 0, ""},
                    PropertyCase{"0:2 = 41", P::shorterThanDeclared, 1, 0, 0, ""},
                    PropertyCase{"0:1 = 4142", P::longerThanDeclared, 1, 0, 0, ""},
                    PropertyCase{"0:4096 = -", P::tooLarge, 1, 0, 0, ""},
                    PropertyCase{"0:2 = L\"\xFF\"", P::conversionFailed, 1, 0, 0, ""}));

// Blanks are allowed around ":" and "=", and an empty offset reads as 0. A non-negative offset
// sets headExtent to offset + size (10:2 gives 12), which may reach 1048575 (1048000:575) but not
// 1048576 (1048000:576 or 1048575:1 give badSize with the slot taken). A negative offset anchors
// at the end with tailExtent = -offset, down to -65535. "-2:4" runs past the end and gives
// badSize. Sizes outside 1..4096, and offsets that are malformed or out of range (such as
// 4294967296), take no slot.
INSTANTIATE_TEST_SUITE_P(
    Positions, PropertyTable,
    testing::Values(PropertyCase{"0:4 = 41424344", P::accepted, 1, 4, 0, ""},
                    PropertyCase{" 0 : 4 = 41424344", P::accepted, 1, 4, 0, ""},
                    PropertyCase{"0\t:\t4\t=\t41424344", P::accepted, 1, 4, 0, ""},
                    PropertyCase{":2 = 4142", P::accepted, 1, 2, 0, ""},
                    PropertyCase{"10:2 = 4142-", P::unneededFiller, 1, 12, 0, ""},
                    PropertyCase{"65534:1 = 00", P::accepted, 1, 65535, 0, ""},
                    // Beyond 16 bits: superblocks at 64 KiB and after.
                    PropertyCase{"65535:1 = 00", P::accepted, 1, 65536, 0, ""},
                    PropertyCase{"65600:8 = \"_BHRfS_M\"", P::accepted, 1, 65608, 0, ""},
                    PropertyCase{"1048574:1 = 00", P::accepted, 1, 1048575, 0, ""},
                    PropertyCase{"1048575:1 = 00", P::badSize, 1, 0, 0, ""},
                    PropertyCase{"1048000:575 = -", P::accepted, 1, 1048575, 0, ""},
                    PropertyCase{"1048000:576 = -", P::badSize, 1, 0, 0, ""},
                    PropertyCase{"1048576:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"-65535:1 = 00", P::accepted, 1, 0, 65535, ""},
                    PropertyCase{"-65536:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"-70000:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"2000000:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"+-8:1 = 00", P::accepted, 1, 0, 8, ""},
                    PropertyCase{"-+8:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"--8:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"0x10:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"4294967296:1 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"x:0 = 00", P::badOffset, 0, 0, 0, ""},
                    PropertyCase{"0:0 = 00", P::badSize, 0, 0, 0, ""},
                    PropertyCase{"0:-1 = 00", P::badSize, 0, 0, 0, ""},
                    PropertyCase{"0:4097 = 00", P::badSize, 0, 0, 0, ""},
                    PropertyCase{"0: = 00", P::badSize, 0, 0, 0, ""},
                    PropertyCase{"0:4x = 00", P::badSize, 0, 0, 0, ""},
                    PropertyCase{"0:4294967297 = 00", P::badSize, 0, 0, 0, ""},
                    PropertyCase{"-4:4 = 41424344", P::accepted, 1, 0, 4, ""},
                    PropertyCase{"-2:4 = 41424344", P::badSize, 1, 0, 0, ""}));

// The second extension is refused and does not overwrite the first.
TEST(PropertyLine, SecondExtensionKeepsTheFirst) {
  FormatRecord format("F", "", 0);
  ASSERT_EQ(parsePropertyLine(format, "extension = .one"), PropertyResult::accepted);
  EXPECT_EQ(parsePropertyLine(format, "extension = .two"), PropertyResult::duplicateExtension);
  EXPECT_EQ(format.extensionText(), ".one");
}

// Each extent is a maximum over all accepted lines: head is max(0+4, 100+2, 50+2) = 102, and tail
// is max(16, 8) = 16. Slots keep the order of the lines.
TEST(PropertyLine, ExtentsTakeTheLargestOfEachAnchor) {
  FormatRecord format("F", "", 0);
  ASSERT_EQ(parsePropertyLine(format, "0:4 = \"ABCD\""), PropertyResult::accepted);
  ASSERT_EQ(parsePropertyLine(format, "100:2 = 0102"), PropertyResult::accepted);
  ASSERT_EQ(parsePropertyLine(format, "-16:4 = -"), PropertyResult::accepted);
  ASSERT_EQ(parsePropertyLine(format, "-8:8 = -"), PropertyResult::accepted);
  ASSERT_EQ(parsePropertyLine(format, "50:2 = 0102"), PropertyResult::accepted);
  EXPECT_EQ(format.headExtent, 102);
  EXPECT_EQ(format.tailExtent, 16);
  ASSERT_EQ(format.patternCount, 5);
  EXPECT_EQ(format.patterns[1].offset, 100);
  EXPECT_EQ(format.patterns[2].offset, -16);
  EXPECT_EQ(format.patterns[2].body.length(), 4);
}

TEST(PropertyLine, RejectedLiteralStillTakesItsSlot) {
  FormatRecord format("F", "", 0);
  // The literal gives 1 byte where 4 were declared; slot 0 is still taken, keeping offset 0 and an
  // empty body.
  ASSERT_EQ(parsePropertyLine(format, "0:4 = 41"), PropertyResult::shorterThanDeclared);
  ASSERT_EQ(parsePropertyLine(format, "2:1 = 42"), PropertyResult::accepted);
  EXPECT_EQ(format.patternCount, 2);
  EXPECT_TRUE(format.patterns[0].body.empty());
  EXPECT_EQ(format.patterns[0].offset, 0);
  EXPECT_EQ(format.patterns[1].offset, 2);
  EXPECT_EQ(format.headExtent, 3);  // the rejected pattern adds nothing
}

// Fills every slot with "i:1 = 0i", then shows that a full record reports offset and size errors
// before tooManyPatterns.
TEST(PropertyLine, NinthPatternIsRefusedAfterTheSizeCheck) {
  FormatRecord format("F", "", 0);
  for (int index = 0; index < kMaxPatterns; ++index) {
    std::string line = std::to_string(index) + ":1 = 0" + std::to_string(index);
    ASSERT_EQ(parsePropertyLine(format, line), PropertyResult::accepted) << line;
  }
  EXPECT_EQ(parsePropertyLine(format, "8:1 = 08"), PropertyResult::tooManyPatterns);
  // The size check comes before the slot limit, so this reports badSize rather than
  // tooManyPatterns.
  EXPECT_EQ(parsePropertyLine(format, "8:0 = 08"), PropertyResult::badSize);
  EXPECT_EQ(parsePropertyLine(format, "x:0 = 08"), PropertyResult::badOffset);
  EXPECT_EQ(format.patternCount, kMaxPatterns);
  // The last accepted line, 7:1, sets headExtent to 8; the refused lines change nothing.
  EXPECT_EQ(format.headExtent, 8);
  EXPECT_EQ(format.patterns[7].body.bytes()[0], 0x07);
}

struct DecimalCase {
  std::string text;
  std::int32_t value;
  bool valid;
};

void PrintTo(const DecimalCase& row, std::ostream* out) {
  *out << '"' << row.text << '"';
}

class DecimalTable : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTable, ReadsSignsAndDigitsOnly) {
  const DecimalCase& row = GetParam();
  // Starts the flag at the opposite of the expected value, so a function that never writes the
  // flag fails the test.
  bool valid = !row.valid;
  std::int32_t value = platform::readPatternNumber(row.text, &valid);
  EXPECT_EQ(valid, row.valid);
  if (row.valid) {
    EXPECT_EQ(value, row.value);
  }
  // Calling without the flag must return the same value as calling with it.
  EXPECT_EQ(platform::readPatternNumber(row.text), value);  // the flag is optional
}

// An empty text or a sign alone reads as a valid 0. Leading blanks are skipped, but trailing
// blanks and inner blanks are not. "+-" may prefix a negative number, but "-+" and "--" are
// refused. The full int32 range is accepted, including its minimum; values beyond it are refused
// rather than wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalTable,
    testing::Values(
        DecimalCase{"", 0, true}, DecimalCase{"+", 0, true}, DecimalCase{"-", 0, true},
        DecimalCase{"+-", 0, true}, DecimalCase{"42", 42, true}, DecimalCase{" \t42", 42, true},
        DecimalCase{"+42", 42, true}, DecimalCase{"-42", -42, true}, DecimalCase{"+-5", -5, true},
        DecimalCase{"-+5", 0, false}, DecimalCase{"--5", 0, false}, DecimalCase{"42 ", 0, false},
        DecimalCase{"4 2", 0, false}, DecimalCase{"0x10", 0, false},
        DecimalCase{"2147483647", 2147483647, true}, DecimalCase{"-2147483647", -2147483647, true},
        DecimalCase{"2147483648", 0, false}, DecimalCase{"99999999999999999999", 0, false},
        // The lowest 32-bit value is still in range; one below it is not.
        DecimalCase{"-2147483648", std::numeric_limits<std::int32_t>::min(), true},
        DecimalCase{"+-2147483648", std::numeric_limits<std::int32_t>::min(), true},
        DecimalCase{"+2147483648", 0, false}, DecimalCase{"-2147483649", 0, false}));

}  // namespace
}  // namespace zeph
