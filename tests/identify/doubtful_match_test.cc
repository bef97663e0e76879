#include "identify/doubtful_match.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "identify/pattern_matcher.h"
#include "identify_fixtures.h"

namespace zeph {
namespace {

using Missing = std::vector<std::pair<std::int32_t, std::uint16_t>>;

Missing missingIn(const FormatRecord& format, std::string_view bytes) {
  MemoryByteSource source({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  std::optional<std::vector<MissingPattern>> found = missingOptionalPatterns(format, source);
  EXPECT_TRUE(found.has_value());
  Missing pairs;
  for (const MissingPattern& pattern : found.value_or(std::vector<MissingPattern>())) {
    pairs.emplace_back(pattern.offset, pattern.size);
  }
  return pairs;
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
      {"the middle one", "BOX1....no..END", {{8, 2}}},
      {"both", "BOX1....no..XYZ", {{8, 2}, {-3, 3}}},
      {"only the last", "BOX1....OK..XYZ", {{-3, 3}}},
      {"too short for either", "BOX1.", {{8, 2}, {-3, 3}}},
      {"the first differs too", "XXXX....no..END", {{8, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(missingIn(*format, c.bytes), c.missing);
    // The listing agrees with the matcher's verdict whenever the first pattern matches.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    if (c.bytes.starts_with("BOX1")) {
      MatchResult result = matchFormat(*format, bytes, bytes);
      EXPECT_EQ(result == MatchResult::fullMatch, c.missing.empty());
    }
  }
}

TEST(DoubtfulMatch, AFormatWithoutPatternsHasNothingMissing) {
  FormatRecord builtin("Built-in", "", 1);
  EXPECT_EQ(missingIn(builtin, "anything"), Missing());
}

}  // namespace
}  // namespace zeph
