// Loading a catalogue as an embedding program does: the datafile beside the pattern files is read
// and written only when the ownership rule trusts it and its folder, even while another user
// swaps that folder for a link.
#include "library/catalogue_loading.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "library/identifier.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::TempDir;

// What "another user" owns in a test run as root.
constexpr uid_t kNobody = 65534;

constexpr char kShippedPatterns[] = "[Sample format]\nextension = .smp\n0:4 = \"SMPL\"\n";
constexpr char kPoisonedPatterns[] = "[Poisoned]\nextension = .txt\n0:4 = \"SMPL\"\n";

class ToldObserver final : public LoadObserver {
 public:
  void ignored(std::string_view what, const std::string& path,
               const platform::OwnershipCheck& check) override {
    told.push_back(std::string(what) + " " + path + " by " + check.offender);
  }
  void datafileRead(std::size_t) override { datafileServed = true; }

  std::vector<std::string> told;
  bool datafileServed = false;
};

// The name the catalogue gives to a file that begins "SMPL".
std::string formatOfASample(FormatCatalogue catalogue) {
  Identifier identifier(std::move(catalogue), IdentifyOptions{});
  Workspace workspace = identifier.workspace();
  const std::uint8_t bytes[] = {'S', 'M', 'P', 'L'};
  IdentifyResult result = workspace.identifyMemory(bytes);
  return result.record != nullptr ? std::string(result.record->nameText()) : "";
}

// A datafile of the poisoned set that stays fresh beside the shipped main.pat of `folder`: it
// was compiled from a main.pat whose time the shipped one is then given.
void plantPoisonedDatafile(const TempDir& folder) {
  TempDir scratch;
  std::string poisoned = scratch.write("main.pat", kPoisonedPatterns);
  ToldObserver observer;
  ASSERT_TRUE(loadCatalogue({scratch.path() + "/", "", "", true, nullptr}, observer).catalogue);
  std::string shipped = folder.write("main.pat", kShippedPatterns);
  std::filesystem::last_write_time(shipped, std::filesystem::last_write_time(poisoned));
  std::filesystem::copy_file(scratch.pathOf("zeph.ptt"), folder.pathOf("zeph.ptt"),
                             std::filesystem::copy_options::overwrite_existing);
}

TEST(CatalogueLoading, DatafileBesideThePatternsIsTrustedOnlyAsTheCacheIs) {
  struct Case {
    const char* what;
    const char* loosened;  // "folder" or "datafile", made writable by others
    mode_t mode;
    const char* foreign;   // "folder" or "datafile", given to another user
    const char* offender;  // the one the warning names
    bool savedBeside;      // the compile replaces the datafile, else it goes to the cache
  };
  const Case cases[] = {
      {"group-writable datafile", "datafile", 0664, nullptr, "datafile", true},
      // As /tmp: root's and sticky, so others may add files but not remove root's.
      {"planted in a sticky folder", "folder", 01777, "datafile", "folder", false},
      {"another user's datafile", nullptr, 0, "datafile", "datafile", true},
      {"another user's folder", nullptr, 0, "folder", "folder", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign != nullptr && ::geteuid() != 0) continue;
    TempDir patterns;
    TempDir cache;
    plantPoisonedDatafile(patterns);
    auto pathOf = [&](std::string_view part) {
      return part == "folder" ? patterns.path() : patterns.pathOf("zeph.ptt");
    };
    if (c.loosened != nullptr) {
      ASSERT_EQ(::chmod(pathOf(c.loosened).c_str(), c.mode), 0);
    }
    if (c.foreign != nullptr) {
      ASSERT_EQ(::lchown(pathOf(c.foreign).c_str(), kNobody, kNobody), 0);
    }
    std::string planted = testing::readFile(patterns.pathOf("zeph.ptt"));

    ToldObserver observer;
    CatalogueSources sources{patterns.path() + "/", cache.path() + "/", "", true, nullptr};
    LoadedCatalogue loaded = loadCatalogue(sources, observer);
    ASSERT_TRUE(loaded.catalogue);
    EXPECT_EQ(formatOfASample(std::move(*loaded.catalogue)), "Sample format");
    EXPECT_FALSE(observer.datafileServed);
    EXPECT_EQ(observer.told, std::vector<std::string>{"datafile " + patterns.pathOf("zeph.ptt") +
                                                      " by " + pathOf(c.offender)});
    EXPECT_EQ(testing::readFile(patterns.pathOf("zeph.ptt")) != planted, c.savedBeside);
    EXPECT_EQ(std::filesystem::is_empty(cache.path()), c.savedBeside);
  }
}

// Without the fault, the shipped set is read back from beside itself.
TEST(CatalogueLoading, OwnDatafileBesideThePatternsServes) {
  TempDir patterns;
  patterns.write("main.pat", kShippedPatterns);
  CatalogueSources sources{patterns.path() + "/", "", "", true, nullptr};
  for (bool served : {false, true}) {
    ToldObserver observer;
    LoadedCatalogue loaded = loadCatalogue(sources, observer);
    ASSERT_TRUE(loaded.catalogue);
    EXPECT_EQ(observer.datafileServed, served);
    EXPECT_TRUE(observer.told.empty());
  }
  struct stat info {};
  ASSERT_EQ(::stat(patterns.pathOf("zeph.ptt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// The package's step writes beside the shipped files only into a folder the rule trusts.
TEST(CatalogueLoading, SharedDatafileIsNotWrittenIntoAFolderOthersCanWrite) {
  TempDir patterns;
  patterns.write("main.pat", kShippedPatterns);
  ASSERT_EQ(::chmod(patterns.path().c_str(), 0777), 0);
  ToldObserver observer;
  LoadedCatalogue loaded = compileSharedDatafile(patterns.path() + "/", observer);
  EXPECT_EQ(loaded.failure, LoadFailure::datafileNotSaved);
  EXPECT_FALSE(std::filesystem::exists(patterns.pathOf("zeph.ptt")));
  EXPECT_EQ(observer.told, std::vector<std::string>{"datafile " + patterns.pathOf("zeph.ptt") +
                                                    " by " + patterns.path()});
}

// Root loads from a pattern folder another user owns, who swaps it, again and again, with a link
// to a folder of root's (as renameat2 lets anyone do atomically). Whatever moment a save meets,
// nothing is ever written into root's folder.
TEST(CatalogueLoading, APatternFolderSwappedForALinkNeverTakesTheDatafileElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
  TempDir base;
  std::string victim = base.write("root/main.pat", kShippedPatterns);
  victim = base.pathOf("root");
  std::string attacker = base.makeDirectory("attacker");
  base.write("attacker/patterns/main.pat", kShippedPatterns);
  std::filesystem::create_directory_symlink(victim, base.pathOf("attacker/swap"));
  for (const char* part :
       {"attacker", "attacker/patterns", "attacker/patterns/main.pat", "attacker/swap"}) {
    ASSERT_EQ(::lchown(base.pathOf(part).c_str(), kNobody, kNobody), 0) << part;
  }
  int attackerFolder = ::open(attacker.c_str(), O_RDONLY | O_DIRECTORY);
  int realPatterns = ::open(base.pathOf("attacker/patterns").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(attackerFolder, 0);
  ASSERT_GE(realPatterns, 0);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      ::renameat2(attackerFolder, "patterns", attackerFolder, "swap", RENAME_EXCHANGE);
      // Every load must compile and save again.
      ::unlinkat(realPatterns, "zeph.ptt", 0);
    }
  });
  CatalogueSources sources{attacker + "/patterns/", "", "", true, nullptr};
  int loads = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < end) {
    ToldObserver observer;
    loadCatalogue(sources, observer);
    ++loads;
  }
  stop.store(true);
  swapper.join();
  ::close(attackerFolder);
  ::close(realPatterns);

  std::vector<std::string> inVictim;
  for (const auto& entry : std::filesystem::directory_iterator(victim)) {
    inVictim.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inVictim, std::vector<std::string>{"main.pat"}) << "after " << loads << " loads";
}

}  // namespace
}  // namespace zeph
