#include "library/install_layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zeph {
namespace {

TEST(InstallLayout, SharedPatternDirectoryIsShareZephBesideTheProgramsDirectory) {
  struct Case {
    const char* programDirectory;
    const char* expected;
  };
  const Case cases[] = {
      {"/usr/bin/", "/usr/share/zeph/"},
      {"/usr/local/bin/", "/usr/local/share/zeph/"},
      {"/opt/zeph/bin//", "/opt/zeph/share/zeph/"},  // repeated separators are one
      {"/bin/", "/share/zeph/"},
      {"/", "/share/zeph/"},  // the root has no parent: it is its own
      {"bin/", "share/zeph/"},
      {"", ""},  // unknown program directory: no guess
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sharedPatternDirectory(c.programDirectory), c.expected) << c.programDirectory;
  }
}

TEST(InstallLayout, MainPatBesideTheProgramWinsThenTheSharedDirectory) {
  struct Case {
    std::set<std::string> existing;
    const char* expected;
  };
  const Case cases[] = {
      {{"/p/bin/main.pat", "/p/share/zeph/main.pat"}, "/p/bin/"},
      {{"/p/share/zeph/main.pat"}, "/p/share/zeph/"},
      {{}, "/p/bin/"},  // reported missing where it was looked for first
      {{"/p/share/zeph/zeph.ptt"},
       "/p/bin/"},  // a datafile alone does not make a pattern directory
  };
  for (const Case& c : cases) {
    std::set<std::string> asked;
    std::string chosen = choosePatternDirectory("/p/bin/", [&](const std::string& path) {
      asked.insert(path);
      return c.existing.count(path) != 0;
    });
    EXPECT_EQ(chosen, c.expected);
    for (const std::string& path : asked) {
      EXPECT_TRUE(path.ends_with("/main.pat")) << path;
    }
  }
}

TEST(InstallLayout, UnknownProgramDirectoryLooksInTheCurrentOneOnly) {
  std::set<std::string> asked;
  std::string chosen = choosePatternDirectory("", [&](const std::string& path) {
    asked.insert(path);
    return false;
  });
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(asked, std::set<std::string>{"main.pat"});
}

TEST(InstallLayout, UserPlacesFollowTheXdgVariablesThenHome) {
  struct Case {
    UserEnvironment environment;
    const char* cache;
    const char* patterns;
  };
  const Case cases[] = {
      {{"/home/u", std::nullopt, std::nullopt},
       "/home/u/.cache/zeph/",
       "/home/u/.config/zeph/main.pat"},
      {{"/home/u/", "/xdg/cache", "/xdg/config/"}, "/xdg/cache/zeph/", "/xdg/config/zeph/main.pat"},
      // Empty and relative XDG values are passed over.
      {{"/home/u", "", "relative/config"}, "/home/u/.cache/zeph/", "/home/u/.config/zeph/main.pat"},
      {{std::nullopt, "/xdg/cache", std::nullopt}, "/xdg/cache/zeph/", ""},
      {{"", std::nullopt, std::nullopt}, "", ""},
      {{"home/u", std::nullopt, std::nullopt}, "", ""},
      {{std::nullopt, std::nullopt, std::nullopt}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(userCacheDirectory(c.environment), c.cache) << c.cache;
    EXPECT_EQ(userPatternFile(c.environment), c.patterns) << c.patterns;
    std::string configDirectory = userConfigDirectory(c.environment);
    EXPECT_EQ(configDirectory.empty() ? configDirectory : configDirectory + "main.pat", c.patterns);
  }
}

TEST(InstallLayout, CachedDatafileNamesKeepCompiledSetsApartAndStayFixed) {
  const std::string names[] = {
      cachedDatafileName("/usr/share/zeph/", ""),
      cachedDatafileName("/usr/local/share/zeph/", ""),
      cachedDatafileName("/usr/share/zeph", ""),
      cachedDatafileName("/usr/share/zeph/", "/home/u/.config/zeph/main.pat"),
      cachedDatafileName("/usr/share/zeph/", "/xdg/zeph/main.pat"),
      // The pair is joined so that moving text from one path to the other changes the name.
      cachedDatafileName("/usr/share/zeph/x", "/main.pat"),
      cachedDatafileName("/usr/share/zeph/x/", "main.pat"),
  };
  EXPECT_EQ(std::set<std::string>(std::begin(names), std::end(names)).size(), std::size(names));
  EXPECT_EQ(cachedDatafileName("/usr/share/zeph/", ""), names[0]);
  // The name is written to disk and found again by later versions: it must not drift. FNV-1a 64
  // of the empty text is its offset basis.
  EXPECT_EQ(cachedDatafileName("", ""), "zeph-cbf29ce484222325.ptt");
  EXPECT_EQ(cachedDatafileName("a", ""), "zeph-af63dc4c8601ec8c.ptt");
}

TEST(InstallLayout, DatafileIsSharedOnlyWhenItHoldsTheShippedSetAlone) {
  const UserEnvironment user{"/home/u", std::nullopt, std::nullopt};
  const std::string shared = "/p/share/zeph/zeph.ptt";
  const std::string cachedShipped =
      "/home/u/.cache/zeph/" + cachedDatafileName("/p/share/zeph/", "");
  const std::string ownPatterns = "/home/u/.config/zeph/main.pat";
  const std::string cachedOwn =
      "/home/u/.cache/zeph/" + cachedDatafileName("/p/share/zeph/", ownPatterns);
  struct Case {
    const char* what;
    bool writable;
    std::string userPatternFile;
    UserEnvironment environment;
    std::string save;
    std::vector<std::string> load;
  };
  const Case cases[] = {
      {"root, or a portable copy", true, "", user, shared, {shared}},
      // Root or the package may have compiled the shared one: read it, keep one's own in the cache.
      {"a normal user", false, "", user, cachedShipped, {shared, cachedShipped}},
      {"a user with own formats", false, ownPatterns, user, cachedOwn, {cachedOwn}},
      // Never beside the shared files, even where writing there is possible.
      {"root with own formats", true, ownPatterns, user, cachedOwn, {cachedOwn}},
      {"no home at all", false, "", UserEnvironment{}, "", {shared}},
      {"own formats, no cache", false, ownPatterns, {std::nullopt, std::nullopt, "/c"}, "", {}},
  };
  for (const Case& c : cases) {
    DatafileSituation situation{"/p/share/zeph/", c.writable, c.userPatternFile,
                                userCacheDirectory(c.environment)};
    EXPECT_EQ(datafileSavePath(situation), c.save) << c.what;
    EXPECT_EQ(datafileLoadOrder(situation), c.load) << c.what;
  }
}

// A cache directory another user could write is not used at all; the shared datafile still is.
TEST(InstallLayout, AnUnusableCacheIsNeitherReadNorWritten) {
  const UserEnvironment user{"/home/u", std::nullopt, std::nullopt};
  const std::string shared = "/p/share/zeph/zeph.ptt";
  struct Case {
    const char* what;
    bool writable;
    std::string userPatternFile;
    std::string save;
    std::vector<std::string> load;
  };
  const Case cases[] = {
      {"root, or a portable copy", true, "", shared, {shared}},
      {"a normal user", false, "", "", {shared}},
      {"a user with own formats", false, "/home/u/.config/zeph/main.pat", "", {}},
  };
  for (const Case& c : cases) {
    DatafileSituation situation{"/p/share/zeph/", c.writable, c.userPatternFile,
                                userCacheDirectory(user), false};
    EXPECT_EQ(datafileSavePath(situation), c.save) << c.what;
    EXPECT_EQ(datafileLoadOrder(situation), c.load) << c.what;
  }
}

// A pattern directory another user could write is not where a datafile comes from or goes to, even
// for root, who can write there: the private cache takes its place.
TEST(InstallLayout, AnUnusablePatternDirectoryLeavesTheDatafileToTheCache) {
  const UserEnvironment user{"/home/u", std::nullopt, std::nullopt};
  const std::string cachedShipped = "/home/u/.cache/zeph/" + cachedDatafileName("/tmp/", "");
  struct Case {
    const char* what;
    bool writable;
    bool cacheUsable;
    std::string save;
    std::vector<std::string> load;
  };
  const Case cases[] = {
      {"root", true, true, cachedShipped, {cachedShipped}},
      {"a normal user", false, true, cachedShipped, {cachedShipped}},
      {"no usable cache either", true, false, "", {}},
  };
  for (const Case& c : cases) {
    DatafileSituation situation{"/tmp/",       c.writable, "", userCacheDirectory(user),
                                c.cacheUsable, false};
    EXPECT_EQ(datafileSavePath(situation), c.save) << c.what;
    EXPECT_EQ(datafileLoadOrder(situation), c.load) << c.what;
  }
}

}  // namespace
}  // namespace zeph
