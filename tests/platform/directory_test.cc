/*
 * Tests the directory layer: mask matching, where "?" takes one whole UTF-8 character and "*.*"
 * also matches names without a dot; listings sorted by name bytes with each entry's kind;
 * DirectoryHandle opening children, paths below it and its parent, refusing links and moved
 * directories; InputFile::openAt keeping only regular files open; and finding the program's
 * directory. Each test builds its own tree in a TempDir, and tests that list or change the current
 * directory restore it through CurrentDirectoryGuard when they end.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/current_directory_guard.h"
#include "support/directory_listing.h"
#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

using testing::listDirectory;

// "*.*" and "readme.*" also match a name with no dot, but "readmes" does not match "readme.*".
// "[ab]" is taken literally, case counts, and a backslash is an ordinary character that "?" can
// take. The trailing ".*" of "*.txt.*" may match nothing, so "a.txt" matches it.
TEST(Directory, WildCardsAndTheDotStarRule) {
  struct Case {
    std::string_view name;
    std::string_view mask;
    bool matches;
  };
  const Case cases[] = {
      {"readme.txt", "*", true},
      {"", "*", true},
      {".hidden", "*", true},
      {"a.b.c", "*.*", true},
      {"readme", "*.*", true},
      {"readme", "readme.*", true},
      {"readme.md", "readme.*", true},
      {"readmes", "readme.*", false},
      {"readme.", "readme.*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abbc", "a?c", false},
      {"abc", "a*c", true},
      {"ac", "a*c", true},
      {"abcd", "a*c", false},
      {"x.tar.gz", "*.gz", true},
      {"x.tar.gz", "*.tar", false},
      {"aXb", "axb", false},
      {"[ab]", "[ab]", true},
      {"a", "[ab]", false},
      {"mississippi", "*sip*", true},
      {"mississippi", "m*i*s*p*i", true},
      {"abc", "abc?", false},
      {"abc", "***", true},
      {"", "", true},
      {"a", "", false},
      {"a.txt", "*.txt.*", true},
      {"a\\b", "a?b", true},
  };
  // The streamed name and mask identify the failing case, since the loop stops at no failure.
  for (const Case& c : cases) {
    EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
  }
}

TEST(Directory, QuestionMarkTakesOneCharacterOfAnyScript) {
  struct Case {
    std::string_view name;
    std::string_view mask;
    bool matches;
  };
  // The names are spelled as byte escapes so that the test does not depend on how its source file
  // is encoded.
  const std::string_view resume = "r\xC3\xA9sum\xC3\xA9.txt";
  const std::string_view japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";
  // "?" consumes one complete UTF-8 sequence. A byte that neither starts nor completes a valid
  // sequence counts as a character alone, so a cut three-byte sequence takes two "?".
  const Case cases[] = {
      {resume, "r?sum?.txt", true},
      {resume, "r??sum??.txt", false},  // each accented letter is one character, not two
      {resume, "r*sum?.txt", true},
      {resume, "*\xC3\xA9.txt", true},
      {japanese, "???.txt", true},
      {japanese, "??.txt", false},
      {japanese, "?\xE6\x9C\xAC?.*", true},
      {japanese, "*?.txt", true},
      {"e\xCC\x81", "??", true},  // a combining mark is a character of its own
      {"e\xCC\x81", "?", false},
      {"\xF0\x9F\x98\x80.png", "?.png", true},
      {"a\xFF"
       "b",
       "a?b", true},  // an invalid byte is one character
      {"a\xE6\x97"
       "b",
       "a??b", true},  // so is each byte of a cut sequence
      {"a\xE6\x97"
       "b",
       "a?b", false},
      // A star never ends inside a character, so "?" cannot take half of one.
      {"x\xC3\xA9", "*?", true},
      {"\xC3\xA9", "*\xA9", false},
  };
  // A mismatch prints the raw bytes of both strings after the expectation.
  for (const Case& c : cases) {
    EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
  }
}

// The result is false only because the name holds no 'b'. What this test guards is that thirty
// stars against two hundred characters still return within the test's time.
TEST(Directory, ManyStarsStayFast) {
  // A naive backtracking matcher needs exponential time here.
  std::string name(200, 'a');
  std::string mask;
  for (int i = 0; i < 30; ++i) mask += "*a";
  mask += "b";
  EXPECT_FALSE(matchesMask(name, mask));
}

// Keeps just the names, in listing order, so that a whole listing is compared in one expectation.
std::vector<std::string> names(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> result;
  for (const DirectoryEntry& entry : entries) result.push_back(entry.name);
  return result;
}

// The expected order is plain byte order: '.' (0x2E) before 'B' (0x42) before '_' (0x5F) before
// 'a' (0x61), and the name whose first byte is above 0x7F comes last. "." and ".." are listed, and
// "*" matches them.
TEST(Directory, ListsMatchingEntriesSortedByNameBytes) {
  testing::TempDir temp;
  for (std::string name : {"b", "a", "B", "\xC3\xA9", "_", ".x", "a.txt"}) temp.write(name, "");
  std::optional<std::vector<DirectoryEntry>> all = listDirectory(temp.path(), "*");
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(names(*all),
            (std::vector<std::string>{".", "..", ".x", "B", "_", "a", "a.txt", "b", "\xC3\xA9"}));
  // A trailing slash on the directory path is accepted.
  std::optional<std::vector<DirectoryEntry>> some = listDirectory(temp.path() + "/", "a*");
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(names(*some), (std::vector<std::string>{"a", "a.txt"}));
  // A listing with no match still succeeds, as an empty vector rather than nullopt.
  std::optional<std::vector<DirectoryEntry>> none = listDirectory(temp.path(), "z*");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

// An empty directory argument lists the process's current directory, which the guard sets to the
// temp tree for this test only.
TEST(Directory, EmptyDirectoryMeansTheCurrentOne) {
  testing::TempDir temp;
  temp.write("here.txt", "");
  testing::CurrentDirectoryGuard guard(temp.path());
  std::optional<std::vector<DirectoryEntry>> entries = listDirectory("", "*.txt");
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(names(*entries), (std::vector<std::string>{"here.txt"}));
}

// isDirectory and isRegularFile describe the target a link leads to, and isSymlink marks the link
// itself. A broken link is neither a directory nor a regular file, and a FIFO is neither.
TEST(Directory, EntryKindsFollowLinksButMarkThem) {
  testing::TempDir temp;
  temp.write("file", "x");
  temp.makeDirectory("dir");
  std::filesystem::create_directory_symlink("dir", temp.pathOf("link-to-dir"));
  std::filesystem::create_symlink("file", temp.pathOf("link-to-file"));
  std::filesystem::create_symlink("nowhere", temp.pathOf("broken"));
  ASSERT_EQ(::mkfifo(temp.pathOf("fifo").c_str(), 0600), 0);
  std::optional<std::vector<DirectoryEntry>> entries = listDirectory(temp.path(), "*");
  ASSERT_TRUE(entries.has_value());
  struct Expected {
    std::string name;
    bool isDirectory;
    bool isSymlink;
    bool isRegularFile;
  };
  const Expected expected[] = {
      {".", true, false, false},          {"..", true, false, false},
      {"broken", false, true, false},     {"dir", true, false, false},
      {"fifo", false, false, false},      {"file", false, false, true},
      {"link-to-dir", true, true, false}, {"link-to-file", false, true, true},
  };
  // Checking the count first keeps the index loop from reading past `expected`, which relies on
  // the listing being sorted by name.
  ASSERT_EQ(entries->size(), std::size(expected));
  for (std::size_t i = 0; i < entries->size(); ++i) {
    EXPECT_EQ((*entries)[i].name, expected[i].name);
    EXPECT_EQ((*entries)[i].isDirectory, expected[i].isDirectory) << expected[i].name;
    EXPECT_EQ((*entries)[i].isSymlink, expected[i].isSymlink) << expected[i].name;
    EXPECT_EQ((*entries)[i].isRegularFile, expected[i].isRegularFile) << expected[i].name;
  }
}

// A handle lists the directory anew on each call and opens files relative to itself.
TEST(Directory, AHandleListsAgainAndOpensItsFilesByName) {
  testing::TempDir temp;
  temp.write("a.txt", "abc");
  temp.makeDirectory("sub");
  ASSERT_EQ(::mkfifo(temp.pathOf("fifo").c_str(), 0600), 0);
  Opened<DirectoryHandle> handle = DirectoryHandle::open(temp.path());
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->list("*.txt").size(), 1u);
  // A second listing sees the directory as it is now.
  temp.write("b.txt", "");
  EXPECT_EQ(handle->list("*.txt").size(), 2u);
  Opened<InputFile> file = InputFile::openAt(*handle, "a.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 3u);
  // Whatever the name turns out to be, only a regular file is kept open, and the refusal says
  // what it was; a FIFO never blocks.
  struct Refused {
    std::string name;
    int error;
  };
  // Each kind is refused with its own errno: EINVAL for a FIFO, EISDIR for a directory (including
  // "."), and ENOENT for a missing name.
  for (const Refused& c : {Refused{"fifo", EINVAL}, Refused{"sub", EISDIR},
                           Refused{"missing", ENOENT}, Refused{".", EISDIR}}) {
    Opened<InputFile> refused = InputFile::openAt(*handle, c.name);
    EXPECT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error, c.error) << c.name;
  }
  // A failed open is false and still carries its errno in `error`.
  EXPECT_EQ(DirectoryHandle::open(temp.pathOf("missing")).error, ENOENT);
}

// What the walk relies on to stay inside the tree it was given: a sub-directory swapped for a
// link is refused, and the way back up leads only to the directory that was left.
TEST(Directory, SubdirectoriesAreOpenedOnlyWhenTheyAreRealDirectories) {
  // openChild gives ENOTDIR both for a link to a real directory and for a regular file, so it
  // never follows a link.
  testing::TempDir temp;
  temp.makeDirectory("real/inner");
  temp.write("file", "x");
  std::filesystem::create_directory_symlink(temp.pathOf("real"), temp.pathOf("link"));
  Opened<DirectoryHandle> top = DirectoryHandle::open(temp.path());
  ASSERT_TRUE(top);
  struct Case {
    std::string name;
    int error;  // 0: opened
  };
  for (const Case& c :
       {Case{"real", 0}, Case{"link", ENOTDIR}, Case{"file", ENOTDIR}, Case{"missing", ENOENT}}) {
    SCOPED_TRACE(c.name);
    Opened<DirectoryHandle> child = DirectoryHandle::openChild(*top, c.name);
    EXPECT_EQ(static_cast<bool>(child), c.error == 0);
    EXPECT_EQ(child.error, c.error);
  }
  // openBelow walks each component of a relative path, accepting a trailing slash. It fails with
  // ENOTDIR at a link component even when the link leads to a directory inside the tree.
  EXPECT_TRUE(DirectoryHandle::openBelow(*top, "real/inner/"));
  Opened<DirectoryHandle> throughLink = DirectoryHandle::openBelow(*top, "link/inner");
  EXPECT_FALSE(throughLink);
  EXPECT_EQ(throughLink.error, ENOTDIR);
}

// openParent opens ".." of `b` and succeeds only when that directory's identity equals the one
// passed. After `b` is renamed under "elsewhere", ".." is another directory, so ESTALE comes back
// instead of a handle.
TEST(Directory, TheWayBackUpLeadsOnlyToTheDirectoryLeft) {
  testing::TempDir temp;
  temp.makeDirectory("a/b");
  temp.makeDirectory("elsewhere");
  Opened<DirectoryHandle> a = DirectoryHandle::open(temp.pathOf("a"));
  ASSERT_TRUE(a);
  Opened<DirectoryHandle> b = DirectoryHandle::openChild(*a, "b");
  ASSERT_TRUE(b);
  Opened<DirectoryHandle> back = DirectoryHandle::openParent(*b, a->identity());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->identity(), a->identity());
  // Moved meanwhile: ".." is now another directory.
  std::filesystem::rename(temp.pathOf("a/b"), temp.pathOf("elsewhere/b"));
  Opened<DirectoryHandle> moved = DirectoryHandle::openParent(*b, a->identity());
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.error, ESTALE);
}

// entry(name) looks up a single name and must report the same kinds as a listing. "." and ".." are
// skipped, and an absent name gives nullopt.
TEST(Directory, AnEntryIsLookedUpByNameAsAListingFindsIt) {
  testing::TempDir temp;
  temp.write("file", "x");
  temp.makeDirectory("sub");
  std::filesystem::create_symlink("file", temp.pathOf("link"));
  Opened<DirectoryHandle> handle = DirectoryHandle::open(temp.path());
  ASSERT_TRUE(handle);
  for (const DirectoryEntry& listed : handle->list("*")) {
    if (listed.name == "." || listed.name == "..") continue;
    std::optional<DirectoryEntry> found = handle->entry(listed.name);
    ASSERT_TRUE(found.has_value()) << listed.name;
    EXPECT_EQ(found->isDirectory, listed.isDirectory) << listed.name;
    EXPECT_EQ(found->isSymlink, listed.isSymlink) << listed.name;
    EXPECT_EQ(found->isRegularFile, listed.isRegularFile) << listed.name;
  }
  EXPECT_FALSE(handle->entry("missing").has_value());
}

// The three paths are a missing path, a regular file, and a 5000-byte component far beyond the
// name length file systems allow. Each gives nullopt, not an empty listing.
TEST(Directory, UnlistableDirectoriesFail) {
  testing::TempDir temp;
  temp.write("file", "x");
  EXPECT_FALSE(listDirectory(temp.pathOf("missing"), "*").has_value());
  EXPECT_FALSE(listDirectory(temp.pathOf("file"), "*").has_value());
  EXPECT_FALSE(listDirectory(temp.path() + "/" + std::string(5000, 'd'), "*").has_value());
}

// With a name that leads to no program, the result is still an absolute directory ending in '/'
// that holds the test binary.
TEST(Directory, ProgramDirectoryHoldsTheRunningProgram) {
  std::optional<std::string> directory = programDirectory("whatever");
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->back(), '/');
  EXPECT_EQ(directory->front(), '/');
  EXPECT_TRUE(std::filesystem::exists(*directory + "zeph_tests"));
}

// Without /proc the program is found from the name it was started by.
TEST(Directory, ProgramDirectoryFromTheNameItWasStartedBy) {
  // The canonical path gives expectations without links, since a temp directory may itself be
  // reached through one.
  testing::TempDir temp;
  const std::string top = std::filesystem::canonical(temp.path()).string();
  temp.write("bin/zeph", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(temp.pathOf("bin/zeph").c_str(), 0755), 0);
  temp.write("bin/plain", "not executable");
  temp.write("other/.keep", "");
  std::filesystem::create_symlink(top + "/bin/zeph", temp.pathOf("other/link"));
  struct Case {
    std::string argv0;
    std::string currentDirectory;
    std::string searchPath;
    std::optional<std::string> expected;
  };
  // An absolute name ignores the current directory, a name with a slash is joined to it, and a
  // bare name is searched in PATH order. In the case {"zeph", top/bin, "/nonexistent::/usr/bin"},
  // the first entry is missing and the empty second entry means the current directory, where
  // bin/zeph is executable, so the result is top/bin/. "other/link" resolves to bin, not other.
  const Case cases[] = {
      {top + "/bin/zeph", "/elsewhere", "", top + "/bin/"},
      {"bin/zeph", top, "", top + "/bin/"},
      {"./zeph", top + "/bin", "", top + "/bin/"},
      {"other/link", top, "", top + "/bin/"},  // links resolved, as the kernel reports it
      {"zeph", "/", "/nonexistent:" + top + "/bin", top + "/bin/"},
      {"zeph", top + "/bin", "/nonexistent::/usr/bin", top + "/bin/"},  // empty entry: here
      {"zeph", top, "/nonexistent:" + top + "/other", std::nullopt},
      {"plain", top, top + "/bin", std::nullopt},  // not executable
      {"bin/missing", top, "", std::nullopt},
      {"bin/zeph", "", "", std::nullopt},  // relative, but no current directory
      {"zeph", top, "", std::nullopt},
      {"", top, top + "/bin", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(programDirectoryFromName(c.argv0, c.currentDirectory, c.searchPath), c.expected)
        << c.argv0 << " in " << c.currentDirectory << " with PATH=" << c.searchPath;
  }
}

// While the guard holds the temp tree, currentDirectory must agree with the standard library's
// view of the process's directory.
TEST(Directory, CurrentDirectoryIsTheProcessOne) {
  testing::TempDir temp;
  testing::CurrentDirectoryGuard guard(temp.path());
  EXPECT_EQ(currentDirectory(), std::filesystem::current_path().string());
}

}  // namespace
}  // namespace zeph::platform
