#include "platform/paths.h"

#include <gtest/gtest.h>

namespace zeph::platform {
namespace {

TEST(Paths, FileNamePartFollowsTheLastSeparator) {
  struct Case {
    std::string_view path;
    std::size_t expected;
  };
  const Case cases[] = {
      {"", 0},
      {"name.txt", 0},
      {"dir/name", 4},
      {"dir\\name", 4},
      {"a/b\\c", 4},
      {"a\\b/c", 4},
      {"/a/b", 3},
      {"dir/", 4},
      {"//x", 2},
      // The only separator is the first character: no directory part.
      {"/etc", 0},
      {"\\etc", 0},
      {"/", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(fileNamePart(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace zeph::platform
