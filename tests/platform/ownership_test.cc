/*
 * Checks the rules for trusting a file or directory by its owner and permission bits, and then how
 * `OwnDirectory`, `checkOwnFile` and `writeFileAtomically` apply them on a real file system.
 * `entryTrusted` is tested as a pure function over a table, with no files involved. Each fixture
 * test builds its own tree under `temp_` and expects each refusal to name the offending path.
 * Cases that need files of another user run fully only when the process is root, because only root
 * can give a file or link away.
 */
#include "platform/ownership.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

namespace fs = std::filesystem;

// Only the distinction between these ids matters. `entryTrusted` gets them as plain numbers, so no
// such accounts need to exist.
constexpr std::uint32_t kUser = 1000;
constexpr std::uint32_t kOtherUser = 1001;
constexpr std::uint32_t kRoot = 0;
// The owner a test as root gives to what "another user" planted.
constexpr uid_t kNobody = 65534;

// Read across the rows, an entry is trusted when its owner is root or the effective user (only
// root, when the effective user is root) and no group or other write bit is set. Link modes are
// ignored. The one exception is a root-owned, sticky, world-writable directory met on the way,
// such as /tmp.
TEST(EntryTrusted, OwnerAndWritersDecideAsSshAndGpgDo) {
  struct Case {
    const char* what;
    EntryRole role;
    std::uint32_t owner;
    std::uint32_t mode;
    std::uint32_t effectiveUser;
    bool trusted;
  };
  using enum EntryRole;
  // The same owner and mode can differ by role: root with 01777 passes as `directoryOnTheWay` but
  // fails as `ownDirectory`.
  const Case cases[] = {
      {"root's directory on the way", directoryOnTheWay, kRoot, 0755, kUser, true},
      {"own directory on the way", directoryOnTheWay, kUser, 0700, kUser, true},
      {"another user's directory", directoryOnTheWay, kOtherUser, 0755, kUser, false},
      {"group-writable directory", directoryOnTheWay, kUser, 0775, kUser, false},
      {"directory writable by others", directoryOnTheWay, kUser, 0757, kUser, false},
      {"root's sticky /tmp on the way", directoryOnTheWay, kRoot, 01777, kUser, true},
      {"another user's sticky directory", directoryOnTheWay, kOtherUser, 01777, kUser, false},
      {"own sticky world-writable directory", directoryOnTheWay, kUser, 01777, kUser, false},
      {"root's world-writable directory without sticky bit", directoryOnTheWay, kRoot, 0777, kUser,
       false},
      {"the cache directory may not be /tmp-like", ownDirectory, kRoot, 01777, kUser, false},
      {"own cache directory", ownDirectory, kUser, 0700, kUser, true},
      {"root's cache directory", ownDirectory, kRoot, 0755, kUser, true},
      {"group-writable cache directory", ownDirectory, kUser, 0770, kUser, false},
      {"own file", ownFile, kUser, 0644, kUser, true},
      {"root's file", ownFile, kRoot, 0644, kUser, true},
      {"private file of another user", ownFile, kOtherUser, 0600, kUser, false},
      {"group-writable file", ownFile, kUser, 0664, kUser, false},
      {"file writable by others", ownFile, kUser, 0646, kUser, false},
      {"own link, whatever its mode", link, kUser, 0777, kUser, true},
      {"root's link", link, kRoot, 0777, kUser, true},
      {"another user's link", link, kOtherUser, 0777, kUser, false},
      // Root trusts root alone: a user's directory may hold what the user planted for root.
      {"a user's directory, to root", directoryOnTheWay, kUser, 0755, kRoot, false},
      {"a user's link, to root", link, kUser, 0777, kRoot, false},
      {"root's own file, to root", ownFile, kRoot, 0600, kRoot, true},
  };
  // `{c.owner, c.mode}` is brace-initialised into the metadata parameter, and `c.what` names the
  // failing row.
  for (const Case& c : cases) {
    EXPECT_EQ(entryTrusted(c.role, {c.owner, c.mode}, c.effectiveUser), c.trusted) << c.what;
  }
}

// Giving a file or link to `kNobody` with chown or lchown needs root, so those cases are skipped
// or left out otherwise.
bool runningAsRoot() {
  return ::geteuid() == 0;
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so a directory with st_mode 040700 yields 0700. stat follows links, so this is the
// target's mode.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// lchown changes the link's own owner rather than its target's, which is what makes the link
// "another user's".
void plantLinkOfAnotherUser(const std::string& target, const std::string& link) {
  fs::create_directory_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
}

class OwnDirectoryTest : public ::testing::Test {
 protected:
  // The trailing "/" matches the form `OwnDirectory::path()` is expected to return.
  std::string directory(std::string_view relative) const { return temp_.pathOf(relative) + "/"; }

  testing::TempDir temp_;
};

// A file absent from a trusted directory reports `missing`, not `failed` or `untrusted`.
TEST_F(OwnDirectoryTest, OwnDirectoryOpensAndItsFilesAreWrittenAndRead) {
  temp_.makeDirectory("cache");
  OwnDirectory::Opened opened = OwnDirectory::open(temp_.pathOf("cache"), false);
  ASSERT_EQ(opened.check.result, Ownership::trusted);
  ASSERT_TRUE(opened.directory);
  EXPECT_EQ(opened.directory->path(), directory("cache"));
  ASSERT_TRUE(opened.directory->writeFile("zeph-1.ptt", "bytes"));
  EXPECT_EQ(testing::readFile(temp_.pathOf("cache/zeph-1.ptt")), "bytes");
  OwnDirectory::FileOpened file = opened.directory->openFile("zeph-1.ptt");
  ASSERT_EQ(file.check.result, Ownership::trusted);
  ASSERT_TRUE(file.file);
  EXPECT_EQ(file.file->size(), 5u);
  EXPECT_EQ(opened.directory->openFile("absent.ptt").check.result, Ownership::missing);
}

TEST_F(OwnDirectoryTest, WritableByOthersOnTheWayOrItselfIsUntrustedAndNamed) {
  struct Case {
    const char* made;
    const char* loosened;
    const char* asked;
    Ownership result;
    const char* offender;
  };
  // chmod 0775 adds only the group write bit. In the "c" row the check stops at the loose "c"
  // before reaching the missing "cache", so the result is untrusted rather than missing. The "d"
  // row loosens nothing and reports missing with an empty offender.
  const Case cases[] = {
      {"a/cache", "a/cache", "a/cache", Ownership::untrusted, "a/cache"},
      {"b/cache", "b", "b/cache", Ownership::untrusted, "b"},
      {"c", "c", "c/cache", Ownership::untrusted, "c"},  // before the missing part
      {"d", nullptr, "d/cache/zeph", Ownership::missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Every row uses its own top-level name, so directories made by earlier rows cannot affect
    // later ones.
    temp_.makeDirectory(c.made);
    if (c.loosened != nullptr) {
      ASSERT_EQ(::chmod(temp_.pathOf(c.loosened).c_str(), 0775), 0);
    }
    OwnDirectory::Opened opened = OwnDirectory::open(temp_.pathOf(c.asked), false);
    EXPECT_EQ(opened.check.result, c.result);
    // `*c.offender` is false only for the empty string, which stands for "no offender".
    EXPECT_EQ(opened.check.offender, *c.offender ? temp_.pathOf(c.offender) : "");
    EXPECT_FALSE(opened.directory);
  }
}

// With creation allowed, the missing parent "home/.cache" is also made 0700, not only the last
// component. Under the 0777 "shared" directory nothing is created at all.
TEST_F(OwnDirectoryTest, MissingDirectorysAreMadePrivateOnlyUnderTrustedOnes) {
  OwnDirectory::Opened made = OwnDirectory::open(temp_.pathOf("home/.cache/zeph"), true);
  ASSERT_EQ(made.check.result, Ownership::trusted);
  ASSERT_TRUE(made.directory);
  EXPECT_EQ(modeOf(temp_.pathOf("home/.cache/zeph")), 0700u);
  EXPECT_EQ(modeOf(temp_.pathOf("home/.cache")), 0700u);

  temp_.makeDirectory("shared");
  ASSERT_EQ(::chmod(temp_.pathOf("shared").c_str(), 0777), 0);
  OwnDirectory::Opened refused = OwnDirectory::open(temp_.pathOf("shared/zeph"), true);
  EXPECT_EQ(refused.check.result, Ownership::untrusted);
  EXPECT_EQ(refused.check.offender, temp_.pathOf("shared"));
  EXPECT_FALSE(fs::exists(temp_.pathOf("shared/zeph")));
}

// "relative" holds "cache", which resolves against the link's own directory to real/cache. Every
// spelling, including one through "..", must therefore land in the same real/cache/f.
TEST_F(OwnDirectoryTest, OwnLinksAreFollowedAndTheirTargetsChecked) {
  temp_.makeDirectory("real/cache");
  fs::create_directory_symlink(temp_.pathOf("real"), temp_.pathOf("via"));
  fs::create_directory_symlink("cache", temp_.pathOf("real/relative"));
  for (const char* asked : {"via/cache", "real/relative", "via/relative", "via/../via/cache"}) {
    OwnDirectory::Opened opened = OwnDirectory::open(temp_.pathOf(asked), true);
    EXPECT_EQ(opened.check.result, Ownership::trusted) << asked;
    ASSERT_TRUE(opened.directory) << asked;
    ASSERT_TRUE(opened.directory->writeFile("f", asked));
    EXPECT_EQ(testing::readFile(temp_.pathOf("real/cache/f")), asked);
  }
  ASSERT_EQ(::chmod(temp_.pathOf("real/cache").c_str(), 0777), 0);
  OwnDirectory::Opened loose = OwnDirectory::open(temp_.pathOf("via/cache"), false);
  EXPECT_EQ(loose.check.result, Ownership::untrusted);
  // The offender is reported by its resolved path, not by the "via" spelling that was asked.
  EXPECT_EQ(loose.check.offender, temp_.pathOf("real/cache"));  // named as it really is

  fs::create_directory_symlink(temp_.pathOf("loop"), temp_.pathOf("loop"));
  // A link to itself cannot be resolved, so the result is `failed` rather than `untrusted`.
  EXPECT_EQ(OwnDirectory::open(temp_.pathOf("loop/zeph"), true).check.result, Ownership::failed);
}

// /tmp/.cache/zeph -> /root: the link is another user's, so nothing is followed or written there.
TEST_F(OwnDirectoryTest, AnotherUsersLinkPlantedAsTheCacheDirectoryIsNotFollowed) {
  if (!runningAsRoot()) GTEST_SKIP() << "planting another user's link needs root";
  std::string victim = temp_.makeDirectory("root");
  temp_.makeDirectory("tmp/.cache");
  plantLinkOfAnotherUser(victim, temp_.pathOf("tmp/.cache/zeph"));
  // Whether or not creation is allowed, the planted link itself is named and nothing is returned.
  for (bool create : {false, true}) {
    OwnDirectory::Opened opened = OwnDirectory::open(temp_.pathOf("tmp/.cache/zeph"), create);
    EXPECT_EQ(opened.check.result, Ownership::untrusted);
    EXPECT_EQ(opened.check.offender, temp_.pathOf("tmp/.cache/zeph"));
    EXPECT_FALSE(opened.directory);
  }
  // A link further up is met the same way.
  OwnDirectory::Opened below = OwnDirectory::open(temp_.pathOf("tmp/.cache/zeph/sub"), true);
  EXPECT_EQ(below.check.result, Ownership::untrusted);
  // An empty victim shows that no directory was created through the link.
  EXPECT_TRUE(fs::is_empty(victim));
}

// Mode 0664 is refused for the group write bit alone. The foreign file is added only when root can
// chown it to `kNobody`.
TEST_F(OwnDirectoryTest, FilesOfAnotherUserOrWritableByOthersAreUntrusted) {
  std::string cache = temp_.makeDirectory("cache");
  temp_.write("cache/loose.ptt", "x");
  ASSERT_EQ(::chmod(temp_.pathOf("cache/loose.ptt").c_str(), 0664), 0);
  std::vector<std::string> names = {"loose.ptt"};
  if (runningAsRoot()) {
    temp_.write("cache/foreign.ptt", "x");
    ASSERT_EQ(::chown(temp_.pathOf("cache/foreign.ptt").c_str(), kNobody, kNobody), 0);
    names.push_back("foreign.ptt");
  }
  OwnDirectory::Opened opened = OwnDirectory::open(cache, false);
  ASSERT_TRUE(opened.directory);
  for (const std::string& name : names) {
    OwnDirectory::FileOpened file = opened.directory->openFile(name);
    EXPECT_EQ(file.check.result, Ownership::untrusted) << name;
    EXPECT_EQ(file.check.offender, temp_.pathOf("cache/" + name)) << name;
    EXPECT_FALSE(file.file) << name;
    // `checkOwnFile` on the same path must agree with `openFile` through the directory.
    EXPECT_EQ(checkOwnFile(temp_.pathOf("cache/" + name)).result, Ownership::untrusted) << name;
  }
}

// A directory passed to `checkOwnFile` reports `failed`. For the linked file, the directory
// checked is the link target's "dotfiles", so loosening it to 0770 names "dotfiles", not
// "config/zeph".
TEST_F(OwnDirectoryTest, UserPatternFileIsCheckedWithItsDirectoryAndThroughOwnLinks) {
  temp_.write("config/zeph/main.pat", "[A]\n");
  temp_.write("dotfiles/main.pat", "[A]\n");
  fs::create_symlink(temp_.pathOf("dotfiles/main.pat"), temp_.pathOf("config/zeph/linked.pat"));
  EXPECT_EQ(checkOwnFile(temp_.pathOf("config/zeph/main.pat")).result, Ownership::trusted);
  EXPECT_EQ(checkOwnFile(temp_.pathOf("config/zeph/linked.pat")).result, Ownership::trusted);
  EXPECT_EQ(checkOwnFile(temp_.pathOf("config/zeph/none.pat")).result, Ownership::missing);
  EXPECT_EQ(checkOwnFile(temp_.pathOf("config/zeph")).result, Ownership::failed);

  // Files it includes sit in its directory, so that directory must be the user's alone.
  ASSERT_EQ(::chmod(temp_.pathOf("dotfiles").c_str(), 0770), 0);
  OwnershipCheck linked = checkOwnFile(temp_.pathOf("config/zeph/linked.pat"));
  EXPECT_EQ(linked.result, Ownership::untrusted);
  EXPECT_EQ(linked.offender, temp_.pathOf("dotfiles"));
  ASSERT_EQ(::chmod(temp_.pathOf("config/zeph").c_str(), 0777), 0);
  OwnershipCheck loose = checkOwnFile(temp_.pathOf("config/zeph/main.pat"));
  EXPECT_EQ(loose.result, Ownership::untrusted);
  EXPECT_EQ(loose.offender, temp_.pathOf("config/zeph"));
}

// The umask is process-wide, so the destructor restores the old mask to keep later tests from
// inheriting a test's mask.
class UmaskGuard {
 public:
  explicit UmaskGuard(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// The cached datafile is as private as the user's umask asks; the shared one is for every user.
TEST_F(OwnDirectoryTest, CachedFileKeepsTheUmasksPrivacyTheSharedOneIsReadByAll) {
  std::string cache = temp_.makeDirectory("cache");
  OwnDirectory::Opened opened = OwnDirectory::open(cache, false);
  ASSERT_TRUE(opened.directory);
  struct Case {
    mode_t umask;
    unsigned cached;
  };
  // The cached file's expected mode is 0666 with the umask bits cleared: 077 gives 0600, 027 gives
  // 0640 and 022 gives 0644. The shared file stays 0644 under all three masks.
  for (const Case& c : {Case{077, 0600}, Case{027, 0640}, Case{022, 0644}}) {
    UmaskGuard guard(c.umask);
    ASSERT_TRUE(opened.directory->writeFile("zeph-1.ptt", "bytes"));
    EXPECT_EQ(modeOf(temp_.pathOf("cache/zeph-1.ptt")), c.cached) << std::oct << c.umask;
    ASSERT_TRUE(writeFileAtomically(temp_.pathOf("zeph.ptt"), "bytes"));
    EXPECT_EQ(modeOf(temp_.pathOf("zeph.ptt")), 0644u) << std::oct << c.umask;
  }
}

// A link left at the datafile's name is replaced, never written through.
TEST_F(OwnDirectoryTest, WritingReplacesALinkAtTheNameInsteadOfFollowingIt) {
  // `openFile` on the link reports `failed`, while `writeFile` replaces the link with a regular
  // file and leaves the victim's "keep" intact.
  std::string cache = temp_.makeDirectory("cache");
  std::string victim = temp_.write("victim", "keep");
  fs::create_symlink(victim, temp_.pathOf("cache/zeph-1.ptt"));
  OwnDirectory::Opened opened = OwnDirectory::open(cache, false);
  ASSERT_TRUE(opened.directory);
  EXPECT_EQ(opened.directory->openFile("zeph-1.ptt").check.result, Ownership::failed);
  ASSERT_TRUE(opened.directory->writeFile("zeph-1.ptt", "new"));
  EXPECT_EQ(testing::readFile(victim), "keep");
  EXPECT_FALSE(fs::is_symlink(temp_.pathOf("cache/zeph-1.ptt")));
  EXPECT_EQ(testing::readFile(temp_.pathOf("cache/zeph-1.ptt")), "new");
  // A count of exactly one entry shows no temporary file was left in the cache directory by the
  // write.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zeph::platform
