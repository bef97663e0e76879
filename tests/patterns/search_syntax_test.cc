// Search windows ("A..B:size") and any-byte wildcards ("??"): what the compiler accepts, what it
// refuses, and what it stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/diagnostics.h"
#include "patterns/pattern_literal.h"
#include "patterns/property_line.h"

namespace zeph {
namespace {

// Expected state of one window line: the stored offset is the window's start A, windowSpan is B −
// A, and the extents cover the last byte the window can reach.
struct WindowCase {
  std::string line;
  PropertyResult result;
  std::int32_t offset;  // of the accepted pattern
  std::uint16_t windowSpan;
  int headExtent;
  int tailExtent;
};

void PrintTo(const WindowCase& row, std::ostream* out) {
  *out << '"' << row.line << '"';
}

class WindowTable : public testing::TestWithParam<WindowCase> {};

// Extents are compared even for rejected lines, where they must stay 0.
TEST_P(WindowTable, ReadsTheWindowAndCoversItWithTheExtents) {
  const WindowCase& row = GetParam();
  FormatRecord format("F", "", 0);
  EXPECT_EQ(parsePropertyLine(format, row.line), row.result);
  EXPECT_EQ(format.headExtent, row.headExtent);
  EXPECT_EQ(format.tailExtent, row.tailExtent);
  if (row.result != PropertyResult::accepted) return;
  ASSERT_EQ(format.patternCount, 1);
  EXPECT_EQ(format.patterns[0].offset, row.offset);
  EXPECT_EQ(format.patterns[0].windowSpan, row.windowSpan);
}

using P = PropertyResult;

// "0..1024:5" stores offset 0 and span 1024, with headExtent 1024 + 5 = 1029. "-100..-4:4" stores
// span 96 and tailExtent 100, and its last match ends exactly at the end (-4 + 4 = 0). A span of
// 65535 is accepted ("65536..131071").
INSTANTIATE_TEST_SUITE_P(
    Valid, WindowTable,
    testing::Values(WindowCase{"0..1024:5 = \"%PDF-\"", P::accepted, 0, 1024, 1029, 0},
                    WindowCase{" 3 .. 7 : 2 = 4142", P::accepted, 3, 4, 9, 0},
                    WindowCase{"4..4:2 = 4142", P::accepted, 4, 0, 6, 0},
                    WindowCase{"0..65533:2 = 4142", P::accepted, 0, 65533, 65535, 0},
                    WindowCase{"65534..65534:1 = 00", P::accepted, 65534, 0, 65535, 0},
                    WindowCase{"0..65534:2 = 4142", P::accepted, 0, 65534, 65536, 0},
                    WindowCase{"65536..131071:1 = 00", P::accepted, 65536, 65535, 131072, 0},
                    WindowCase{"1048000..1048573:2 = 4142", P::accepted, 1048000, 573, 1048575, 0},
                    WindowCase{"-100..-4:4 = \"%EOF\"", P::accepted, -100, 96, 0, 100},
                    WindowCase{"-65535..-1:1 = 0A", P::accepted, -65535, 65534, 0, 65535},
                    WindowCase{"-8..-8:8 = -", P::accepted, -8, 0, 0, 8}));

// Refused windows: the end is before the start, the signs are mixed (including "-4..0"), a bound
// is missing, the dots are wrong, the span exceeds 65535, or a bound is out of range. These give
// badOffset. A window whose reach exceeds 1048575 from the start, or runs past the end
// ("-100..-2:4"), gives badSize.
INSTANTIATE_TEST_SUITE_P(
    Invalid, WindowTable,
    testing::Values(WindowCase{"7..3:2 = 4142", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0..-1:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"-4..0:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"-4..-8:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"..10:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0..:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0...10:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0..10..20:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0.10:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0..65536:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"-65536..-1:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"0..x:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"65536..131072:1 = 00", P::badOffset, 0, 0, 0, 0},
                    WindowCase{"1048000..1048574:2 = 4142", P::badSize, 0, 0, 0, 0},
                    WindowCase{"1048575..1048575:1 = 00", P::badSize, 0, 0, 0, 0},
                    WindowCase{"-100..-2:4 = \"%EOF\"", P::badSize, 0, 0, 0, 0},
                    WindowCase{"0..10:0 = 00", P::badSize, 0, 0, 0, 0}));

// Bytes and mask of each alternative, written as hexadecimal with "??" for a wildcard.
std::string describe(const PatternBody& body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t alternative = 0; alternative < body.alternativeCount(); ++alternative) {
    if (alternative > 0) text += "| ";
    auto bytes = body.alternative(alternative);
    auto mask = body.alternativeMask(alternative);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
      bool wildcard = !mask.empty() && mask[index] == kAnyByteMask;
      // A wildcard must be stored as byte 0; any other byte returns a marker text that fails the
      // comparison.
      if (wildcard && bytes[index] != 0) return "wildcard holding a byte";
      text += wildcard ? std::string("??")
                       : std::string{kHex[bytes[index] >> 4], kHex[bytes[index] & 15]};
      text += ' ';
    }
  }
  return text;
}

// masked tells whether the body should carry a mask at all.
struct WildcardCase {
  std::size_t size;
  std::string literal;
  PropertyResult result;
  std::string encoded;  // as `describe` writes it, when accepted
  bool masked;
};

void PrintTo(const WildcardCase& row, std::ostream* out) {
  *out << row.size << " " << row.literal;
}

class WildcardTable : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTable, EncodesWildcardsAsMaskedBytes) {
  const WildcardCase& row = GetParam();
  PatternRecord slot;
  ASSERT_EQ(parsePatternLiteral(slot, row.literal, row.size, 0), row.result);
  bool accepted =
      row.result == PropertyResult::accepted || row.result == PropertyResult::unneededFiller;
  // A body exists exactly when the literal is kept.
  ASSERT_EQ(slot.body.empty(), !accepted);
  if (!accepted) return;
  EXPECT_EQ(describe(slot.body), row.encoded);
  EXPECT_EQ(slot.body.masked(), row.masked);
}

using R = PropertyResult;

INSTANTIATE_TEST_SUITE_P(
    Hex, WildcardTable,
    testing::Values(WildcardCase{3, "41 ?? 43", R::accepted, "41 ?? 43 ", true},
                    WildcardCase{3, "41??43", R::accepted, "41 ?? 43 ", true},
                    WildcardCase{2, "??42", R::accepted, "?? 42 ", true},
                    WildcardCase{2, "41??", R::accepted, "41 ?? ", true},
                    WildcardCase{4, "41 ??+", R::accepted, "41 ?? ?? ?? ", true},
                    WildcardCase{4, "?? 41-", R::accepted, "?? 41 00 00 ", true},
                    WildcardCase{2, "41 ?? | 42 43", R::accepted, "41 ?? | 42 43 ", true},
                    WildcardCase{3, "\"??\" 41", R::accepted, "3F 3F 41 ", false},
                    WildcardCase{4, "\"A\"??\"B\"??", R::accepted, "41 ?? 42 ?? ", true},
                    WildcardCase{2, "????", R::onlyWildcards, "", false},
                    WildcardCase{1, "??", R::onlyWildcards, "", false},
                    WildcardCase{3, "??+", R::onlyWildcards, "", false},
                    WildcardCase{2, "4142 | ????", R::onlyWildcards, "", false},
                    WildcardCase{2, "???", R::syntaxError, "", false},
                    WildcardCase{2, "4?", R::syntaxError, "", false},
                    WildcardCase{2, "?4", R::syntaxError, "", false},
                    WildcardCase{2, "41 ? ?", R::syntaxError, "", false},
                    WildcardCase{2, "41 ?? 42", R::longerThanDeclared, "", false}));

TEST(SearchSyntax, WildcardOnlyPatternIsReportedAsSuch) {
  FormatRecord format("F", "", 0);
  // The window and size are valid, so the literal is reached and rejected there.
  EXPECT_EQ(parsePropertyLine(format, "0..10:2 = ????"), PropertyResult::onlyWildcards);
  EXPECT_EQ(format.patternCount, 1);  // the slot is taken, as for any rejected literal
  // A rejected pattern adds nothing to the extents.
  EXPECT_EQ(format.headExtent, 0);
  // The result code maps to the text and kind that the compiler prints for it.
  std::optional<CompilerMessageText> message = propertyMessageText(PropertyResult::onlyWildcards);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->text, "pattern of wildcards only");
  EXPECT_EQ(message->kind, DiagnosticKind::error);
}

}  // namespace
}  // namespace zeph
