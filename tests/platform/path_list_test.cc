#include "platform/path_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

std::vector<std::string> entriesOf(const std::string& content) {
  testing::TempDir directory;
  std::optional<PathListReader> list = PathListReader::open(directory.write("list", content));
  EXPECT_TRUE(list.has_value());
  std::vector<std::string> entries;
  while (std::optional<std::string> entry = list->next()) entries.push_back(std::move(*entry));
  EXPECT_EQ(list->readError(), 0);
  return entries;
}

using Entries = std::vector<std::string>;

TEST(PathList, SeparatorIsNulWhenTheListHoldsOneElseTheLineEnd) {
  struct Case {
    const char* what;
    std::string content;
    Entries entries;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"lines", "a\nb c\n", {"a", "b c"}},
      {"CR LF", "a\r\nb\r\n\r\n", {"a", "b", ""}},
      {"only the CR before the LF goes", "a\r\r\nb\rc\n", {"a\r", "b\rc"}},
      {"no separator at the end", "a\nb", {"a", "b"}},
      {"NUL", std::string("a\nb\0c\r\n\0\0", 9), {"a\nb", "c\r\n", ""}},
      {"NUL, none at the end", std::string("a\0b", 3), {"a", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entriesOf(c.content), c.entries) << c.what;
  }
}

// The separator is chosen on the first kListSampleSize bytes, which hold many whole paths.
TEST(PathList, ANulBeyondTheSampleLeavesALineList) {
  std::string lines;
  while (lines.size() < kListSampleSize) lines += "some/path\n";
  Entries entries = entriesOf(lines + std::string("x\0y\n", 4));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), std::string("x\0y", 3));
  EXPECT_EQ(entries.size(), lines.size() / 10 + 1);
}

TEST(PathList, AnOverLongEntryIsDroppedWhole) {
  std::string huge(kMaxListEntryLength * 3, 'z');
  EXPECT_EQ(entriesOf("a\n" + huge + "\nb\n"), (Entries{"a", "b"}));
  EXPECT_EQ(entriesOf("a\n" + huge), (Entries{"a"}));
  std::string longest(kMaxListEntryLength, 'y');
  EXPECT_EQ(entriesOf(longest + "\nb"), (Entries{longest, "b"}));
}

TEST(PathList, MissingFilesAndDirectoriesAreNoLists) {
  testing::TempDir directory;
  EXPECT_FALSE(PathListReader::open(directory.pathOf("missing")).has_value());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(PathListReader::open(directory.path()).has_value());
  EXPECT_EQ(errno, EISDIR);
}

}  // namespace
}  // namespace zeph::platform
