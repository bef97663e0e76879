/*
 * Tests that format patterns match at offsets counted from the start of the head or back from the
 * end of the tail, that each alternative of a pattern is tried, and that comparison is byte for
 * byte. Formats are built with makeFormat from pattern specs, then run through matchFormat or
 * matchPattern.
 */
#include "identify/pattern_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <string_view>

#include "support/format_fixtures.h"

namespace zeph {
namespace {

using testing::makeFormat;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  // The span points into the viewed text without copying, so the text must outlive it; string
  // literals do here.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(PatternMatcher, PositionsCountFromTheHeadOrFromTheEndOfTheValidTail) {
  struct Case {
    std::string label;
    testing::PatternSpec pattern;
    std::string_view head;
    std::string_view tail;
    MatchResult expected;
  };
  // A positive offset counts from the head's start, a negative one back from the tail's end. In
  // the ten-byte tail, -10 lands on '0' and -11 would start one byte before it. The three-byte run
  // at -2 would end one byte past the tail.
  const Case cases[] = {
      {"offset 0", {0, {"HEAD"}}, "HEADER", "", MatchResult::fullMatch},
      {"offset 2", {2, {"AD"}}, "HEADER", "", MatchResult::fullMatch},
      {"ending exactly at the head's end", {4, {"ER"}}, "HEADER", "", MatchResult::fullMatch},
      {"reaching past the head", {5, {"RX"}}, "HEADER", "", MatchResult::noMatch},
      {"starting past the head", {60000, {"R"}}, "HEADER", "", MatchResult::noMatch},
      {"offset -1 is the last tail byte", {-1, {"9"}}, "", "0123456789", MatchResult::fullMatch},
      {"offset -10 is the first of ten", {-10, {"01"}}, "", "0123456789", MatchResult::fullMatch},
      {"offset -11 of a ten-byte tail", {-11, {"x"}}, "", "0123456789", MatchResult::noMatch},
      {"longer than its distance to the end",
       {-2, {std::string("89\0", 3)}},
       "",
       "0123456789",
       MatchResult::noMatch},
      {"end offset before the tail is read", {-1, {"9"}}, "0123456789", "", MatchResult::noMatch},
      {"most negative offset", {INT32_MIN, {"0"}}, "", "0123456789", MatchResult::noMatch},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    auto format = makeFormat("Probe", {test.pattern});
    // Head and tail are passed separately, so an end offset finds nothing when only the head holds
    // the bytes.
    EXPECT_EQ(matchFormat(*format, bytesOf(test.head), bytesOf(test.tail)), test.expected);
  }
}

TEST(PatternMatcher, EachAlternativeIsTriedInTurn) {
  auto format = makeFormat("Alternatives", {{0, {"aa", "bb", "cc"}}});
  const PatternRecord& pattern = format->patterns[0];
  EXPECT_TRUE(matchPattern(pattern, bytesOf("aa")));
  EXPECT_TRUE(matchPattern(pattern, bytesOf("ccx")));
  EXPECT_FALSE(matchPattern(pattern, bytesOf("ab")));
  EXPECT_FALSE(matchPattern(pattern, bytesOf("c")));  // fewer bytes than the pattern is long
  // A default record is expected to match nothing.
  EXPECT_FALSE(matchPattern(PatternRecord{}, bytesOf("aa")));
}

TEST(PatternMatcher, ComparisonIsExactBytes) {
  auto format = makeFormat("Case", {{0, {"Ab\x80"}}});
  // The lower-case 'a' and the 0x81 byte show that there is no case folding and that bytes above
  // 127 are compared exactly.
  EXPECT_TRUE(matchPattern(format->patterns[0], bytesOf("Ab\x80")));
  EXPECT_FALSE(matchPattern(format->patterns[0], bytesOf("ab\x80")));
  EXPECT_FALSE(matchPattern(format->patterns[0], bytesOf("Ab\x81")));
}

}  // namespace
}  // namespace zeph
