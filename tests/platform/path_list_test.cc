#include "platform/path_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

std::vector<ListEntry> listEntriesOf(const std::string& content) {
  testing::TempDir directory;
  Opened<PathListReader> list = PathListReader::open(directory.write("list", content));
  EXPECT_TRUE(list);
  std::vector<ListEntry> entries;
  while (std::optional<ListEntry> entry = list->next()) entries.push_back(std::move(*entry));
  EXPECT_EQ(list->readError(), 0);
  return entries;
}

using Entries = std::vector<std::string>;

// The entries' bytes; none of them is over-long.
Entries entriesOf(const std::string& content) {
  Entries paths;
  for (ListEntry& entry : listEntriesOf(content)) {
    EXPECT_FALSE(entry.overLong);
    paths.push_back(std::move(entry.path));
  }
  return paths;
}

TEST(PathList, TheFirstSeparatorMetDecidesBetweenNulAndLineEnd) {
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
      {"NUL", std::string("a\0b\nc\r\n\0\0", 9), {"a", "b\nc\r\n", ""}},
      {"NUL, none at the end", std::string("a\0b", 3), {"a", "b"}},
      {"NUL first, empty entry", std::string("\0a\nb\0", 5), {"", "a\nb"}},
      {"a line list keeps a later NUL in its entry",
       std::string("a\nb\0c\n", 6),
       {"a", std::string("b\0c", 3)}},
      {"a single entry", "only", {"only"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entriesOf(c.content), c.entries) << c.what;
  }
}

// No look-ahead: a NUL far into a line list cannot turn it into a NUL list, and its entry is
// handed out whole, NUL and all, for the caller to refuse.
TEST(PathList, ANulBeyond64KibInALineListStaysInItsEntry) {
  std::string lines;
  while (lines.size() < 70000) lines += "some/path\n";
  Entries entries = entriesOf(lines + std::string("f0000001\0/no/such/file\n", 23));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), std::string("f0000001\0/no/such/file", 22));
  EXPECT_EQ(entries.size(), lines.size() / 10 + 1);
}

// An entry too long to be a path is still an entry: its start is kept and flagged, the rest let
// go, and its neighbours are untouched, whatever its length and wherever the reads cut it.
TEST(PathList, AnOverLongEntryIsKeptAsOneFlaggedEntry) {
  enum class Place { between, first, last };
  struct Case {
    const char* what;
    std::size_t length;
    char separator;
    Place place;
  };
  const Case cases[] = {
      {"just short enough to be a whole entry", kMaxListEntryLength, '\n', Place::between},
      {"one byte over", kMaxListEntryLength + 1, '\n', Place::between},
      {"about 131 KB", 131000, '\n', Place::between},
      {"1 MB", 1000000, '\n', Place::between},
      {"1 MB, NUL-separated", 1000000, '\0', Place::between},
      {"1 MB, with no separator after it", 1000000, '\n', Place::last},
      {"1 MB, before the first separator", 1000000, '\n', Place::first},
      {"1 MB, before the first separator, a NUL", 1000000, '\0', Place::first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string huge(c.length, 'z');
    std::string separator(1, c.separator);
    std::string content = c.place == Place::first ? "" : "a" + separator;
    content += huge;
    if (c.place != Place::last) content += separator + "b" + separator + "c";
    std::vector<ListEntry> entries = listEntriesOf(content);
    std::vector<std::string> paths;
    for (const ListEntry& entry : entries) {
      bool isTheLongOne = entry.path.size() > 1;
      paths.push_back(isTheLongOne ? "(long)" : entry.path);
      EXPECT_EQ(entry.overLong, isTheLongOne && c.length > kMaxListEntryLength);
      if (isTheLongOne) {
        EXPECT_EQ(entry.path.size(), std::min(c.length, kMaxListEntryLength));
        EXPECT_EQ(entry.path.find_first_not_of('z'), std::string::npos);
      }
    }
    Entries expected{"a", "(long)", "b", "c"};
    if (c.place == Place::first) expected.erase(expected.begin());
    if (c.place == Place::last) expected.resize(2);
    EXPECT_EQ(paths, expected);
  }
}

// A writer that sends one path and waits for its answer: the entry must come out of the reader
// with the writer still open. A deadlock ends after a while, when the writer gives up.
TEST(PathList, AnEntryIsHandedOutAsSoonAsItsSeparatorArrives) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Opened<PathListReader> list = PathListReader::open("/dev/fd/" + std::to_string(ends[0]));
  ::close(ends[0]);
  ASSERT_TRUE(list);
  auto send = [&](std::string_view bytes) {
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  auto nextWithin10s = [&]() {
    auto pending = std::async(std::launch::async, [&] { return list->next(); });
    if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ::close(std::exchange(ends[1], -1));  // lets the blocked read end
      ADD_FAILURE() << "the reader waited for more than one entry";
    }
    std::optional<ListEntry> entry = pending.get();
    return entry ? entry->path : std::string("(end)");
  };
  EXPECT_TRUE(list->mayWait());
  send("first\n");
  EXPECT_EQ(nextWithin10s(), "first");
  EXPECT_TRUE(list->mayWait());
  send("second\nthi");
  EXPECT_EQ(nextWithin10s(), "second");
  EXPECT_TRUE(list->mayWait());
  send("rd\nfourth\n");
  EXPECT_EQ(nextWithin10s(), "third");
  EXPECT_FALSE(list->mayWait());
  EXPECT_EQ(nextWithin10s(), "fourth");
  if (ends[1] >= 0) ::close(ends[1]);
  EXPECT_FALSE(list->next().has_value());
  EXPECT_FALSE(list->mayWait());
}

TEST(PathList, MissingFilesAndDirectoriesAreNoLists) {
  testing::TempDir temp;
  Opened<PathListReader> missing = PathListReader::open(temp.pathOf("missing"));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error, ENOENT);
  Opened<PathListReader> directory = PathListReader::open(temp.path());
  EXPECT_FALSE(directory);
  EXPECT_EQ(directory.error, EISDIR);
}

}  // namespace
}  // namespace zeph::platform
