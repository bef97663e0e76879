// The automaton against a plain search of each run at each position: runs that share prefixes,
// suffixes and middles, runs inside runs, one-byte runs (each first byte looked at) and long ones
// (every few pairs looked at), over bytes drawn from the same few letters.
#include "identify/run_automaton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace zeph {
namespace {

using Occurrences = std::vector<std::pair<std::uint32_t, std::size_t>>;

Occurrences plainSearch(const std::vector<std::string>& runs, const std::string& bytes,
                        std::size_t from, std::size_t to) {
  Occurrences found;
  for (std::size_t start = from; start < to; ++start) {
    for (std::size_t run = 0; run < runs.size(); ++run) {
      const std::string& text = runs[run];
      if (start + text.size() <= to && bytes.compare(start, text.size(), text) == 0) {
        found.emplace_back(static_cast<std::uint32_t>(run), start);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

Occurrences automatonSearch(const std::vector<std::string>& runs, const std::string& bytes,
                            std::size_t from, std::size_t to) {
  std::vector<RunAutomaton::Run> filed;
  for (std::size_t run = 0; run < runs.size(); ++run) {
    filed.push_back({{reinterpret_cast<const std::uint8_t*>(runs[run].data()), runs[run].size()},
                     static_cast<std::uint32_t>(run)});
  }
  RunAutomaton automaton(filed);
  Occurrences found;
  automaton.scan(reinterpret_cast<const std::uint8_t*>(bytes.data()), from, to,
                 [&](std::uint32_t owner, std::size_t start) { found.emplace_back(owner, start); });
  std::sort(found.begin(), found.end());
  return found;
}

TEST(RunAutomaton, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(21);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  std::size_t occurrences = 0;
  for (int round = 0; round < 300; ++round) {
    int letters = pick(1, 4);
    int shortest = pick(1, 5);
    auto text = [&](int length) {
      std::string made;
      for (int index = 0; index < length; ++index)
        made += static_cast<char>('a' + pick(0, letters - 1));
      return made;
    };
    std::vector<std::string> runs;
    for (int count = pick(1, 12); count > 0; --count) runs.push_back(text(pick(shortest, 9)));
    // The same run twice is two owners of one run.
    if (pick(0, 3) == 0) runs.push_back(runs[0]);
    std::string bytes = text(pick(0, 120));
    auto from = static_cast<std::size_t>(pick(0, 10));
    std::size_t to =
        std::max(from, bytes.size() - std::min<std::size_t>(bytes.size(), pick(0, 10)));
    from = std::min(from, to);
    Occurrences expected = plainSearch(runs, bytes, from, to);
    occurrences += expected.size();
    ASSERT_EQ(automatonSearch(runs, bytes, from, to), expected)
        << "round " << round << " runs " << ::testing::PrintToString(runs) << " bytes " << bytes
        << " from " << from << " to " << to;
  }
  EXPECT_GT(occurrences, 1000u);
}

// Runs that begin with one, two or three byte values are stepped to by looking for those values;
// more of them by the tables. Both ways, over long bytes with copies of the runs planted in them,
// find what the plain search finds.
TEST(RunAutomaton, FewAndManyFirstBytesFindWhatAPlainSearchFinds) {
  std::mt19937 random(5);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  for (int firstBytes : {1, 2, 3, 4, 12}) {
    std::size_t occurrences = 0;
    for (int round = 0; round < 40; ++round) {
      std::vector<std::string> runs;
      for (int count = 0; count < 2 * firstBytes; ++count) {
        std::string run(1, static_cast<char>('A' + count % firstBytes));
        for (int length = pick(0, 6); length > 0; --length)
          run += static_cast<char>(pick('a', 'e'));
        runs.push_back(run);
      }
      std::string bytes;
      for (int length = pick(0, 600); length > 0; --length) {
        bytes += pick(0, 40) == 0 ? runs[static_cast<std::size_t>(pick(0, 2 * firstBytes - 1))]
                                  : std::string(1, static_cast<char>(pick('a', 'z')));
      }
      std::size_t from = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(pick(0, 5)));
      Occurrences expected = plainSearch(runs, bytes, from, bytes.size());
      occurrences += expected.size();
      ASSERT_EQ(automatonSearch(runs, bytes, from, bytes.size()), expected)
          << "first bytes " << firstBytes << " round " << round;
    }
    EXPECT_GT(occurrences, 100u) << "first bytes " << firstBytes;
  }
}

TEST(RunAutomaton, NoRunsFindsNothing) {
  RunAutomaton automaton;
  std::string bytes = "anything";
  bool called = false;
  automaton.scan(reinterpret_cast<const std::uint8_t*>(bytes.data()), 0, bytes.size(),
                 [&](std::uint32_t, std::size_t) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace zeph
