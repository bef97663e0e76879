#include "identify/doubtful_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "identify/pattern_matcher.h"
#include "support/format_fixtures.h"

namespace zeph {
namespace {

using Missing = std::vector<MissingPattern>;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What a doubtful match of `format` with `bytes` (the whole file, as head and as tail) reports.
Missing missingIn(const FormatRecord& format, std::string_view bytes,
                  SearchOutcomes searched = {}) {
  return missingPatterns(format,
                         missingOptionalSlots(format, bytesOf(bytes), bytesOf(bytes), searched));
}

// A format compiled from property lines, every pattern after the first optional.
std::unique_ptr<FormatRecord> compiledFormat(const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat("Probe", ".p", lines, &rejected);
  EXPECT_EQ(rejected, std::vector<std::string>{});
  return format;
}

// Every optional pattern is looked at, also those after the first that fails (where matching
// stops), at the same places the matcher uses; the mandatory first pattern is never listed.
TEST(DoubtfulMatch, ListsEveryOptionalPatternTheBytesDoNotHold) {
  auto format = testing::makeFormat("Box", {{0, {"BOX1"}}, {8, {"OK"}}, {-3, {"END", "FIN"}}});
  struct Case {
    const char* what;
    std::string bytes;
    Missing missing;
  };
  const Case cases[] = {
      {"all there", "BOX1....OK..END", {}},
      {"another alternative", "BOX1....OK..FIN", {}},
      {"the middle one", "BOX1....no..END", {{8, {}, 2}}},
      {"both", "BOX1....no..XYZ", {{8, {}, 2}, {-3, {}, 3}}},
      {"only the last", "BOX1....OK..XYZ", {{-3, {}, 3}}},
      {"too short for either", "BOX1.", {{8, {}, 2}, {-3, {}, 3}}},
      {"the first differs too", "XXXX....no..END", {{8, {}, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(missingIn(*format, c.bytes), c.missing);
    // The listing agrees with the matcher's verdict whenever the first pattern matches.
    if (c.bytes.starts_with("BOX1")) {
      MatchResult result = matchFormat(*format, bytesOf(c.bytes), bytesOf(c.bytes));
      EXPECT_EQ(result == MatchResult::fullMatch, c.missing.empty());
    }
  }
}

// A window is given by both ends, as the pattern file writes it; a fixed pattern has no end.
TEST(DoubtfulMatch, AWindowIsListedWithItsFirstAndLastOffset) {
  auto format =
      compiledFormat({"0:4 = \"BOX1\"", "8..20:2 = \"OK\"", "-1024..-5:5 = \"%%EOF\"", "4:1 = 00"});
  std::string start = "BOX1";
  start += '\0';
  std::string middle(40, '.');
  struct Case {
    const char* what;
    std::string bytes;
    Missing missing;
  };
  const Case cases[] = {
      {"all there", start + "..........OK" + middle + "%%EOF.....", {}},
      {"the end window", start + "..........OK" + middle, {{-1024, -5, 5}}},
      {"the end window, too far from the end",
       start + "..........OK" + middle + "%%EOF" + std::string(1020, '.'),
       {{-1024, -5, 5}}},
      {"both windows", start + middle, {{8, 20, 2}, {-1024, -5, 5}}},
      {"the fixed one", "BOX1x.....OK" + middle + "%%EOF.....", {{4, {}, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(missingIn(*format, c.bytes), c.missing);
  }
}

// A scan of the whole catalogue may already have searched the windows; its outcomes count, in
// the matcher's numbering, which includes the mandatory search patterns.
TEST(DoubtfulMatch, SearchOutcomesGivenAreTakenAsTheMatcherTakesThem) {
  auto format = compiledFormat({"0..4:2 = \"AB\"", "10..20:2 = \"CD\"", "30..40:2 = \"EF\""});
  std::string bytes = "xAB........CD.................EF.....";
  const std::uint8_t found[] = {1, 1, 1};
  const std::uint8_t thirdNotFound[] = {1, 1, 0};
  const std::uint8_t secondNotFound[] = {1, 0, 1};
  EXPECT_EQ(missingIn(*format, bytes), Missing());
  EXPECT_EQ(missingIn(*format, bytes, found), Missing());
  EXPECT_EQ(missingIn(*format, bytes, thirdNotFound), (Missing{{30, 40, 2}}));
  EXPECT_EQ(missingIn(*format, bytes, secondNotFound), (Missing{{10, 20, 2}}));
  EXPECT_EQ(matchFormat(*format, bytesOf(bytes), bytesOf(bytes), secondNotFound),
            MatchResult::doubtful);
}

TEST(DoubtfulMatch, AFormatWithoutPatternsHasNothingMissing) {
  FormatRecord builtin("Built-in", "", 1);
  EXPECT_EQ(missingOptionalSlots(builtin, bytesOf("anything"), bytesOf("anything")), 0);
  EXPECT_EQ(missingPatterns(builtin, 0), Missing());
}

}  // namespace
}  // namespace zeph
