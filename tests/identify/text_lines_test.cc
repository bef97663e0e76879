#include "identify/text_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zeph {
namespace {

// A line as the rules see it: its text, its content and its lead.
struct Line {
  std::string text;
  std::string content;
  char lead;

  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
  *out << testing::PrintToString(line.text) << " content " << testing::PrintToString(line.content)
       << " lead " << testing::PrintToString(line.lead);
}

std::vector<Line> linesOf(const TextLines& lines) {
  std::vector<Line> found;
  for (std::size_t at = 0; at < lines.sizeWithCutLine(); ++at) {
    found.push_back({std::string(lines[at]), std::string(lines.content(at)), lines.lead(at)});
  }
  return found;
}

struct LinesCase {
  const char* name;
  std::string text;
  bool whole;
  std::vector<Line> lines;
  std::size_t wholeLines;
};

TEST(TextLines, SplitsLinesAndFindsWhereTheirContentBegins) {
  const std::string indent(70, ' ');  // an indent that runs on into the next 64 bytes
  const LinesCase cases[] = {
      {"empty", "", true, {}, 0},
      {"one line without a newline, whole", "ab", true, {{"ab", "ab", 'a'}}, 1},
      {"one line without a newline, cut", "ab", false, {{"ab", "ab", 'a'}}, 0},
      {"blank and indented lines",
       "x\n\n \tif\n  \n",
       false,
       {{"x", "x", 'x'}, {"", "", '\n'}, {" \tif", "if", 'i'}, {"  ", "", '\n'}},
       4},
      {"a carriage return ends no line, but leads one of blanks",
       "a\r\n  \r\n",
       true,
       {{"a", "a", 'a'}, {"  ", "", '\r'}},
       2},
      {"a last line of blanks", "a\n \t", true, {{"a", "a", 'a'}, {" \t", "", '\n'}}, 2},
      {"an indent across 64 bytes",
       "#\n" + indent + "end\n",
       true,
       {{"#", "#", '#'}, {indent + "end", "end", 'e'}},
       2},
      {"a newline as the 64th byte",
       std::string(63, 'a') + "\n" + indent + "\n",
       true,
       {{std::string(63, 'a'), std::string(63, 'a'), 'a'}, {indent, "", '\n'}},
       2},
  };
  for (const LinesCase& test : cases) {
    TextLines lines(test.text, test.whole);
    EXPECT_EQ(linesOf(lines), test.lines) << test.name;
    EXPECT_EQ(lines.size(), test.wholeLines) << test.name;
  }
}

// The lines of texts of many short lines, blanks and leads, against their plain definition: the
// bytes between newlines, the content past the spaces and tabs, the lead its first byte or a
// newline. Texts are long enough to outgrow the lines held in place.
TEST(TextLines, AgreesWithThePlainDefinitionAndChainsLinesByLead) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::size_t size = random() % (round < 100 ? 300 : 3000);
    while (text.size() < size) text.push_back(" \t\n\r#ab"[random() % 7]);
    TextLines lines(text, true);
    std::vector<Line> expected;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = std::min(text.find('\n', start), text.size());
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t content = text.find_first_not_of(" \t", start);
      content = std::min(content, end);
      std::string rest = text.substr(content, end - content);
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      expected.push_back({line, rest, content < end ? text[content] : '\n'});
      start = end + 1;
    }
    ASSERT_EQ(linesOf(lines), expected) << text;
    // Each lead's lines, from the last back, are exactly the lines with that lead.
    for (char lead : {'#', 'a', '\n', '\r'}) {
      std::vector<std::size_t> chained;
      for (std::size_t at = lines.lastLeading(lead); at != TextLines::kNone;
           at = lines.previousLeading(at)) {
        chained.insert(chained.begin(), at);
      }
      std::vector<std::size_t> leading;
      for (std::size_t at = 0; at < expected.size(); ++at) {
        if (expected[at].lead == lead) leading.push_back(at);
      }
      ASSERT_EQ(chained, leading) << text;
    }
  }
}

}  // namespace
}  // namespace zeph
