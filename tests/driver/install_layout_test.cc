/*
 * Tests the install-layout functions that place the program's files: the shared pattern folder
 * beside the program's directory, the choice of pattern directory, the user's cache and pattern
 * file from XDG variables or HOME, and the datafile's path and cached name. Most tests run tables
 * of cases through one function each. choosePatternDirectory gets an existence callback that
 * answers from each case's set and records every path it was asked about, so a test can check
 * which paths were probed.
 */
#include "driver/install_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zeph {
namespace {

TEST(InstallLayout, SharedPatternDirectoryIsShareZephBesideTheProgramsFolder) {
  struct Case {
    const char* programDirectory;
    const char* expected;
  };
  // Each expected value is the parent of the program directory with "share/zeph/" added, so
  // "/usr/local/bin/" loses "bin/" and becomes "/usr/local/share/zeph/".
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

TEST(InstallLayout, MainPatBesideTheProgramWinsThenTheSharedFolder) {
  struct Case {
    std::set<std::string> existing;
    const char* expected;
  };
  const Case cases[] = {
      {{"/p/bin/main.pat", "/p/share/zeph/main.pat"}, "/p/bin/"},
      {{"/p/share/zeph/main.pat"}, "/p/share/zeph/"},
      {{}, "/p/bin/"},                          // reported missing where it was looked for first
      {{"/p/share/zeph/zeph.ptt"}, "/p/bin/"},  // a datafile alone does not make a pattern folder
  };
  for (const Case& c : cases) {
    std::set<std::string> asked;
    // The callback answers only from the case's set and records every probe. The check below
    // requires every probe to end in "/main.pat", so a lone zeph.ptt is never looked for and never
    // makes a folder count.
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
  // With no program directory, the bare relative "main.pat" is the single probe, and the result is
  // empty.
  EXPECT_EQ(asked, std::set<std::string>{"main.pat"});
}

TEST(InstallLayout, UserPlacesFollowTheXdgVariablesThenHome) {
  struct Case {
    UserEnvironment environment;
    const char* cache;
    const char* patterns;
  };
  // Fields are HOME, then the cache variable, then the config variable. An XDG value is used only
  // when it is absolute and not empty; otherwise HOME supplies ".cache" or ".config". A missing,
  // empty or relative HOME leaves that result empty.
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
  }
}

TEST(InstallLayout, CachedDatafileNamesKeepInstallationsApartAndStayFixed) {
  std::string usr = cachedDatafileName("/usr/share/zeph/");
  std::string local = cachedDatafileName("/usr/local/share/zeph/");
  EXPECT_NE(usr, local);
  // The name hashes the directory text exactly as given, so dropping the trailing slash changes
  // it.
  EXPECT_NE(usr, cachedDatafileName("/usr/share/zeph"));
  EXPECT_EQ(usr, cachedDatafileName("/usr/share/zeph/"));
  // The name is written to disk and found again by later versions: it must not drift. FNV-1a 64
  // of the empty text is its offset basis.
  EXPECT_EQ(cachedDatafileName(""), "zeph-cbf29ce484222325.ptt");
  EXPECT_EQ(cachedDatafileName("a"), "zeph-af63dc4c8601ec8c.ptt");
}

TEST(InstallLayout, DatafileGoesBesideWritablePatternsElseIntoTheCache) {
  UserEnvironment user{"/home/u", std::nullopt, std::nullopt};
  // The flag puts zeph.ptt beside the patterns when true. When false, the datafile goes into the
  // user's cache under the hashed name, and the path is empty when no user place can be derived.
  EXPECT_EQ(datafilePath("/p/share/zeph/", true, user), "/p/share/zeph/zeph.ptt");
  EXPECT_EQ(datafilePath("/p/share/zeph/", false, user),
            "/home/u/.cache/zeph/" + cachedDatafileName("/p/share/zeph/"));
  EXPECT_EQ(datafilePath("/p/share/zeph/", false, UserEnvironment{}), "");
}

}  // namespace
}  // namespace zeph
