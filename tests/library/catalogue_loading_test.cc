// Loading a catalogue as an embedding program does: the datafile beside the pattern files is read
// and written only when the ownership rule trusts it and its directory, even while another user
// swaps that directory for a link.
#include "library/catalogue_loading.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "library/identifier.h"
#include "support/temp_dir.h"
#include "support/text_model_fixtures.h"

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

// A datafile of the poisoned set that stays fresh beside the shipped main.pat of `directory`: it
// was compiled from a main.pat whose time the shipped one is then given.
void plantPoisonedDatafile(const TempDir& directory) {
  TempDir scratch;
  std::string poisoned = scratch.write("main.pat", kPoisonedPatterns);
  ToldObserver observer;
  ASSERT_TRUE(loadCatalogue({scratch.path() + "/", "", "", true, nullptr}, observer).catalogue);
  std::string shipped = directory.write("main.pat", kShippedPatterns);
  std::filesystem::last_write_time(shipped, std::filesystem::last_write_time(poisoned));
  std::filesystem::copy_file(scratch.pathOf("zeph.ptt"), directory.pathOf("zeph.ptt"),
                             std::filesystem::copy_options::overwrite_existing);
}

TEST(CatalogueLoading, DatafileBesideThePatternsIsTrustedOnlyAsTheCacheIs) {
  struct Case {
    const char* what;
    const char* loosened;  // "directory" or "datafile", made writable by others
    mode_t mode;
    const char* foreign;   // "directory" or "datafile", given to another user
    const char* offender;  // the one the warning names
    bool savedBeside;      // the compile replaces the datafile, else it goes to the cache
  };
  const Case cases[] = {
      {"group-writable datafile", "datafile", 0664, nullptr, "datafile", true},
      // As /tmp: root's and sticky, so others may add files but not remove root's.
      {"planted in a sticky directory", "directory", 01777, "datafile", "directory", false},
      {"another user's datafile", nullptr, 0, "datafile", "datafile", true},
      {"another user's directory", nullptr, 0, "directory", "directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign != nullptr && ::geteuid() != 0) continue;
    TempDir patterns;
    TempDir cache;
    plantPoisonedDatafile(patterns);
    auto pathOf = [&](std::string_view part) {
      return part == "directory" ? patterns.path() : patterns.pathOf("zeph.ptt");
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

class ModelObserver final : public LoadObserver {
 public:
  void ignored(std::string_view what, const std::string& path,
               const platform::OwnershipCheck& check) override {
    told.push_back(std::string(what) + " " + path + " by " + check.offender);
  }
  void textModelRefused(const std::string& path, std::string_view reason) override {
    told.push_back(path + ": " + std::string(reason));
  }

  std::vector<std::string> told;
};

std::optional<std::string> guessOfPython(const LoadedCatalogue& loaded) {
  const TextKindGuesser* guesser = loaded.textKindGuesser();
  if (guesser == nullptr) return std::nullopt;
  std::string_view text = testing::kModelPythonText;
  auto label =
      guesser->guess(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return label ? std::optional<std::string>(*label) : std::nullopt;
}

// The model is the shipped set's, so the user's own formats do not keep it out.
TEST(CatalogueLoading, TextModelBesideThePatternsIsLoadedWithTheCatalogue) {
  for (bool userFormats : {false, true}) {
    SCOPED_TRACE(userFormats ? "with the user's formats" : "the shipped set alone");
    TempDir patterns;
    TempDir user;
    patterns.write("main.pat", kShippedPatterns);
    patterns.write(kTextModelFileName,
                   testing::sealedTextModel(testing::threeKindTextModel().body()));
    std::string userFile = userFormats ? user.write("main.pat", kPoisonedPatterns) : "";
    ModelObserver observer;
    LoadedCatalogue loaded =
        loadCatalogue({patterns.path() + "/", "", userFile, true, nullptr}, observer);
    ASSERT_TRUE(loaded.catalogue);
    EXPECT_EQ(guessOfPython(loaded), "python");
    EXPECT_TRUE(observer.told.empty());
  }
}

// Whatever is wrong with the model, the catalogue serves as it would without one.
TEST(CatalogueLoading, TextModelMissingDamagedOrNotTrustedIsLeftOut) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> spoil;
    const char* told;  // after the model's path; empty when nothing is told
    bool needsRoot;
  };
  auto modelOf = [](const TempDir& directory) { return directory.pathOf(kTextModelFileName); };
  const Case cases[] = {
      {"missing", [&](const TempDir& f) { std::filesystem::remove(modelOf(f)); }, "", false},
      {"damaged",
       [&](const TempDir& f) {
         std::vector<std::uint8_t> bytes =
             testing::sealedTextModel(testing::threeKindTextModel().body());
         bytes[50] ^= 0x10;
         f.write(kTextModelFileName, bytes);
       },
       ": the file is damaged (its checksum does not match)", false},
      {"not a model", [&](const TempDir& f) { f.write(kTextModelFileName, "# a text\n"); },
       ": the file is cut short", false},
      {"group-writable", [&](const TempDir& f) { ASSERT_EQ(::chmod(modelOf(f).c_str(), 0664), 0); },
       " by itself", false},
      {"another user's",
       [&](const TempDir& f) { ASSERT_EQ(::lchown(modelOf(f).c_str(), kNobody, kNobody), 0); },
       " by itself", true},
      {"a link to a sound model",
       [&](const TempDir& f) {
         std::filesystem::rename(modelOf(f), f.pathOf("elsewhere.model"));
         std::filesystem::create_symlink(f.pathOf("elsewhere.model"), modelOf(f));
       },
       ": the file cannot be opened", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;
    TempDir patterns;
    patterns.write("main.pat", kShippedPatterns);
    patterns.write(kTextModelFileName,
                   testing::sealedTextModel(testing::threeKindTextModel().body()));
    c.spoil(patterns);
    ModelObserver observer;
    LoadedCatalogue loaded =
        loadCatalogue({patterns.path() + "/", "", "", true, nullptr}, observer);
    ASSERT_TRUE(loaded.catalogue);
    EXPECT_EQ(formatOfASample(std::move(*loaded.catalogue)), "Sample format");
    EXPECT_EQ(loaded.textKindGuesser(), nullptr);
    std::vector<std::string> expected;
    std::string told = c.told;
    if (told == " by itself") {
      expected.push_back("text-kind model " + modelOf(patterns) + " by " + modelOf(patterns));
    } else if (!told.empty()) {
      expected.push_back(modelOf(patterns) + told);
    }
    EXPECT_EQ(observer.told, expected);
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

// The package's step writes beside the shipped files only into a directory the rule trusts.
TEST(CatalogueLoading, SharedDatafileIsNotWrittenIntoADirectoryOthersCanWrite) {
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

// Root loads from a pattern directory another user owns, who swaps it, again and again, with a link
// to a directory of root's (as renameat2 lets anyone do atomically). Whatever moment a save meets,
// nothing is ever written into root's directory.
TEST(CatalogueLoading, APatternDirectorySwappedForALinkNeverTakesTheDatafileElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's directory needs root to make";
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
  int attackerDirectory = ::open(attacker.c_str(), O_RDONLY | O_DIRECTORY);
  int realPatterns = ::open(base.pathOf("attacker/patterns").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(attackerDirectory, 0);
  ASSERT_GE(realPatterns, 0);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load()) {
      ::renameat2(attackerDirectory, "patterns", attackerDirectory, "swap", RENAME_EXCHANGE);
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
  ::close(attackerDirectory);
  ::close(realPatterns);

  std::vector<std::string> inVictim;
  for (const auto& entry : std::filesystem::directory_iterator(victim)) {
    inVictim.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inVictim, std::vector<std::string>{"main.pat"}) << "after " << loads << " loads";
}

}  // namespace
}  // namespace zeph
