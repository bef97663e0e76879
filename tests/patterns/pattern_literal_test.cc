/*
 * Tests parsePatternLiteral, which turns a literal (hexadecimal bytes, quoted runs, L-prefixed
 * wide runs, "|" between alternatives, and a trailing "+" or "-" filler) into the body of a
 * PatternRecord of a declared size and returns a PropertyResult. The parameterized tables pair
 * each size and literal with the expected result and, when the body is kept, the expected
 * alternatives in hexadecimal. alternativesFrom parses that hexadecimal and alternativesOf reads
 * the same shape back from the body, so the two compare with ==. The standalone tests cover the
 * largest bodies, tooLarge taking precedence over length errors, the limit on the alternative
 * count, and a slot that is reused after a rejection.
 */
#include "patterns/pattern_literal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zeph {
namespace {

// Alternatives written as hexadecimal bytes, separated by "|": "41 00 | 42 00".
std::vector<std::vector<std::uint8_t>> alternativesFrom(std::string_view text) {
  // Starts with one empty alternative so bytes before the first "|" have somewhere to go; "41 00 |
  // 42 00" yields {{0x41, 0x00}, {0x42, 0x00}}.
  std::vector<std::vector<std::uint8_t>> alternatives(1);
  std::istringstream in{std::string(text)};
  std::string token;
  while (in >> token) {
    if (token == "|") {
      alternatives.emplace_back();
    } else {
      // std::stoul with base 16 reads each whitespace-separated token; a token that is not
      // hexadecimal makes it throw, which fails the test instead of comparing.
      alternatives.back().push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    }
  }
  return alternatives;
}

// Copies each alternative's bytes out of the body in index order, giving the same nested-vector
// shape as alternativesFrom.
std::vector<std::vector<std::uint8_t>> alternativesOf(const PatternBody& body) {
  std::vector<std::vector<std::uint8_t>> alternatives;
  for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
    auto bytes = body.alternative(index);
    alternatives.emplace_back(bytes.begin(), bytes.end());
  }
  return alternatives;
}

// One table row: the declared size passed to the parser, the literal text, and the expected
// result.
struct LiteralCase {
  std::size_t size;
  std::string literal;
  PropertyResult result;
  std::string bytes;  // expected alternatives when accepted
};

// Lets gtest label a failing row by its size and the first 40 characters of its literal, so rows
// with very long literals still get short labels.
void PrintTo(const LiteralCase& row, std::ostream* out) {
  *out << row.size << " " << row.literal.substr(0, 40);
}

class LiteralTable : public testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralTable, EncodesOrRejects) {
  const LiteralCase& row = GetParam();
  PatternRecord slot;
  // -1234 is passed only so that it can be read back below; no row depends on its value.
  PropertyResult result = parsePatternLiteral(slot, row.literal, row.size, -1234);
  EXPECT_EQ(result, row.result);
  EXPECT_EQ(slot.offset, -1234);  // stored whatever the outcome
  // unneededFiller still keeps a body: at size 2, "\"AB\"-" is already two bytes long, so the zero
  // filler adds nothing and the body is 41 42.
  if (result != PropertyResult::accepted && result != PropertyResult::unneededFiller) {
    EXPECT_TRUE(slot.body.empty());
    return;
  }
  ASSERT_FALSE(slot.body.empty());
  // length() is the size of one alternative, not the total; "-|-" at 2045 has length 2045 while
  // byteCount() is 4090.
  EXPECT_EQ(slot.body.length(), row.size);
  EXPECT_EQ(alternativesOf(slot.body), alternativesFrom(row.bytes));
}

using R = PropertyResult;

// Traced rows: "+" repeats the last byte up to the size ("\"AB\"+" at 5 gives 41 42 42 42 42); "-"
// pads with zeros; a doubled quote inside quotes is one quote byte (22). A filler must follow its
// run directly, so "\"AB\" - | \"CD\" -" is a syntax error while "\"AB\"-| \"CD\"-" is accepted. A
// "|" must have bytes on both sides.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, LiteralTable,
    testing::Values(
        LiteralCase{3, "41 42 43", R::accepted, "41 42 43"},
        LiteralCase{3, "414243", R::accepted, "41 42 43"},
        LiteralCase{3, "\"ABC\"", R::accepted, "41 42 43"},
        LiteralCase{3, "41\"BC\"", R::accepted, "41 42 43"},
        LiteralCase{4, "L\"AB\"", R::accepted, "41 00 42 00"},
        LiteralCase{2, "L\"A\"", R::accepted, "41 00"},
        LiteralCase{4, "L\"AB\"|\"CD\"", R::accepted, "41 00 42 00 | 43 00 44 00"},
        LiteralCase{4, "L\"AB\"|L\"CDEF\"", R::accepted, "41 00 42 00 | 43 44 45 46"},
        LiteralCase{5, "\"AB\"+", R::accepted, "41 42 42 42 42"},
        LiteralCase{4, "\"AB\"-", R::accepted, "41 42 00 00"},
        LiteralCase{4, "-", R::accepted, "00 00 00 00"},
        LiteralCase{3, "\"ZIP\"|\"zip\"", R::accepted, "5A 49 50 | 7A 69 70"},
        LiteralCase{2, "\"AB\"-", R::unneededFiller, "41 42"},
        LiteralCase{4, "\"AB\" - | \"CD\" -", R::syntaxError, ""},
        LiteralCase{4, "\"AB\"-| \"CD\"-", R::accepted, "41 42 00 00 | 43 44 00 00"},
        LiteralCase{3, "\"A\"\"B\"", R::accepted, "41 22 42"},
        LiteralCase{1, "\"\"\"\"", R::accepted, "22"},
        LiteralCase{1, "\"\"\"", R::unclosedQuote, ""},
        LiteralCase{2, "\"A\"", R::shorterThanDeclared, ""},
        LiteralCase{2, "\"ABC\"", R::longerThanDeclared, ""},
        LiteralCase{2, "41 42 43 +", R::longerThanDeclared, ""},
        LiteralCase{1, "4", R::syntaxError, ""}, LiteralCase{1, "4 1", R::syntaxError, ""},
        LiteralCase{1, "4G", R::syntaxError, ""}, LiteralCase{1, "|41", R::syntaxError, ""},
        LiteralCase{1, "41|", R::syntaxError, ""}, LiteralCase{1, "+41", R::syntaxError, ""},
        LiteralCase{3, "\"AB", R::unclosedQuote, ""}, LiteralCase{4092, "-", R::tooLarge, ""}));

// Cases beyond the table: the wide mode's encoding, the limits, and the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Edges, LiteralTable,
    testing::Values(
        LiteralCase{1, "", R::syntaxError, ""}, LiteralCase{1, "ab", R::accepted, "AB"},
        LiteralCase{2, "\"a;b\"", R::longerThanDeclared, ""},
        LiteralCase{3, "\"a;b\"", R::accepted, "61 3B 62"},
        LiteralCase{3, "\"a\\b\"", R::accepted, "61 5C 62"},
        LiteralCase{2, "L\"\"\"\"", R::accepted, "22 00"},
        LiteralCase{4, "L\"\xC3\xA9\xE2\x82\xAC\"", R::accepted, "E9 00 AC 20"},
        LiteralCase{4, "L\"\xF0\x9F\x98\x80\"", R::accepted, "3D D8 00 DE"},
        LiteralCase{2, "L\"\xC3\"", R::conversionFailed, ""},
        LiteralCase{2, "L\"\xC3", R::conversionFailed, ""},
        LiteralCase{2, "L\"A", R::unclosedQuote, ""},
        LiteralCase{4, "\"AB\"+|\"C\"+", R::accepted, "41 42 42 42 | 43 43 43 43"},
        LiteralCase{2, "-|41-", R::accepted, "00 00 | 41 00"},
        LiteralCase{2, "L41+", R::accepted, "41 41"},
        LiteralCase{1, "41+", R::unneededFiller, "41"}, LiteralCase{2, "41+ ", R::syntaxError, ""},
        LiteralCase{2, "41 + ", R::syntaxError, ""}, LiteralCase{2, "+", R::syntaxError, ""},
        LiteralCase{1, "41||42", R::syntaxError, ""},
        LiteralCase{2, "41|42 43 44", R::shorterThanDeclared, ""},
        LiteralCase{1, "41 X", R::syntaxError, ""}, LiteralCase{2, "\"A", R::unclosedQuote, ""},
        LiteralCase{4096, "-", R::tooLarge, ""}, LiteralCase{2046, "-|-", R::tooLarge, ""},
        LiteralCase{1364, "-|-|-", R::tooLarge, ""},
        // Beyond the limit a size is too large whatever its literal holds.
        LiteralCase{4092, "41", R::tooLarge, ""}, LiteralCase{1, "41 \"A", R::unclosedQuote, ""}));

// The limit applies to the total over all alternatives: 4091 bytes of one alternative or 2 × 2045
// = 4090 are accepted here, while the rows 4092, 2 × 2046 and 3 × 1364 (each 4092) are tooLarge.
TEST(PatternLiteral, LongAcceptedPatternsHoldTheirBytes) {
  PatternRecord slot;
  // The last row of the table: the largest body that still stays below 4096 bytes.
  ASSERT_EQ(parsePatternLiteral(slot, "-", 4091, 0), PropertyResult::accepted);
  // byteCount() counts every stored byte, summed across alternatives.
  ASSERT_EQ(slot.body.byteCount(), 4091u);
  for (std::uint8_t byte : slot.body.bytes()) ASSERT_EQ(byte, 0);
  // Reusing the slot for a second accepted literal replaces the earlier body: two alternatives of
  // 2045 bytes now give 4090 bytes.
  ASSERT_EQ(parsePatternLiteral(slot, "-|-", 2045, 0), PropertyResult::accepted);
  EXPECT_EQ(slot.body.alternativeCount(), 2);
  EXPECT_EQ(slot.body.byteCount(), 4090u);

  // "+" repeats the quoted byte 4090 more times, filling the declared 4091.
  ASSERT_EQ(parsePatternLiteral(slot, "\"X\"+", 4091, 7), PropertyResult::accepted);
  ASSERT_EQ(slot.body.byteCount(), 4091u);
  for (std::uint8_t byte : slot.body.bytes()) ASSERT_EQ(byte, 'X');
  EXPECT_EQ(slot.offset, 7);
}

// The text alone exceeds the buffer, so the declared size of 10 never decides the result.
TEST(PatternLiteral, TooLargeWinsOverWrongLength) {
  // 4092 bytes of text in one quoted run: too large for the buffer, and longer than declared.
  std::string literal = "\"" + std::string(4092, 'a') + "\"";
  PatternRecord slot;
  EXPECT_EQ(parsePatternLiteral(slot, literal, 10, 0), PropertyResult::tooLarge);
  // A wide run that does not fit is reported the same way, not as a conversion failure.
  std::string wide = "L\"" + std::string(2046, 'a') + "\"";
  // 2046 wide characters of 2 bytes each make 4092 bytes, one more than 4091.
  EXPECT_EQ(parsePatternLiteral(slot, wide, 10, 0), PropertyResult::tooLarge);
  std::string fitting = "L\"" + std::string(2045, 'a') + "\"";
  // 2045 wide characters make 4090 bytes, exactly the declared size, so this is accepted.
  EXPECT_EQ(parsePatternLiteral(slot, fitting, 4090, 0), PropertyResult::accepted);
}

// A literal with 255 one-byte alternatives is accepted; the 256th alternative turns it into
// tooLarge, and the body is emptied even though the slot held the accepted one.
TEST(PatternLiteral, AlternativeCountFitsInItsByte) {
  std::string literal = "00";
  // Appends "|00" 254 times after the first "00", giving 255 alternatives.
  for (int index = 1; index < 255; ++index) literal += "|00";
  PatternRecord slot;
  ASSERT_EQ(parsePatternLiteral(slot, literal, 1, 0), PropertyResult::accepted);
  EXPECT_EQ(slot.body.alternativeCount(), 255);
  EXPECT_EQ(slot.body.byteCount(), 255u);
  EXPECT_EQ(parsePatternLiteral(slot, literal + "|00", 1, 0), PropertyResult::tooLarge);
  EXPECT_TRUE(slot.body.empty());
}

// A rejection clears the body kept by an earlier accepted literal, yet the new offset 5 is still
// stored.
TEST(PatternLiteral, RejectedLiteralLeavesNoBodyInAReusedSlot) {
  PatternRecord slot;
  ASSERT_EQ(parsePatternLiteral(slot, "41", 1, 0), PropertyResult::accepted);
  EXPECT_EQ(parsePatternLiteral(slot, "\"A", 1, 5), PropertyResult::unclosedQuote);
  EXPECT_TRUE(slot.body.empty());
  EXPECT_EQ(slot.offset, 5);
}

}  // namespace
}  // namespace zeph
