// The scan on several threads against the scan of one file at a time: the same report, event
// for event, whatever the tree holds and wherever the report stops the walk. Named *Thread* so
// that CI runs them under ThreadSanitizer.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console_report.h"
#include "console/scanner.h"
#include "identify/identify_file.h"
#include "support/current_directory_guard.h"
#include "support/indexed_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::identifyFileIn;

namespace fs = std::filesystem;

// Files of several formats, so that results differ from line to line.
const std::vector<std::uint8_t> kSamples[] = {
    {},
    {'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't', '\n'},
    {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 1, 2, 3},
    {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xAB, 0xCD},
    {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0},
    {0x00, 0xFF, 0x13, 0x37, 0x00, 0x01},
};

// What the report was told, event by event, and where it stops the walk.
class RecordingReport final : public ScanReport {
 public:
  explicit RecordingReport(int stopAtFile = -1) : stopAtFile_(stopAtFile) {}

  ReportAction directoryStarted(const std::string& prefix) override {
    events += "dir " + prefix + "\n";
    return ReportAction::proceed;
  }
  ReportAction fileIdentified(const FoundFile& file) override {
    if (files++ == stopAtFile_) return ReportAction::stop;
    events += std::string(file.path) + " = " + resultText(file.result) + "\n";
    return ReportAction::proceed;
  }
  ReportAction directoryUnreadable(const std::string& directory, int error) override {
    events += "unreadable " + directory + " " + std::to_string(error) + "\n";
    return ReportAction::proceed;
  }
  void scanFinished(std::int32_t) override {}

  std::string events;
  int files = 0;

 private:
  int stopAtFile_;
};

class ParallelScanThreadTest : public ::testing::Test {
 protected:
  // Twelve small directories three levels deep with every kind of entry the walk can meet: the
  // window spans directories, and some directories hold only a file or nothing at all.
  ParallelScanThreadTest() : guard_(tree_.path()) {
    int index = 0;
    for (std::string top : {"a", "b", "c"}) {
      for (std::string middle : {"x", "y"}) {
        for (std::string leaf : {"1", "2"}) {
          std::string directory = top + "/" + middle + "/" + leaf + "/";
          int files = (index % 5 == 0) ? 1 : 40;
          for (int i = 0; i < files; ++i, ++index) {
            tree_.write(directory + "f" + std::to_string(i), kSamples[index % std::size(kSamples)]);
          }
        }
      }
    }
    tree_.makeDirectory("a/empty");
    tree_.write("top.txt", "readme\n");
    ::mkfifo(tree_.pathOf("b/pipe").c_str(), 0600);
    fs::create_symlink("nowhere", tree_.pathOf("b/x/broken"));
    fs::create_symlink("../top.txt", tree_.pathOf("c/linked"));
    fs::create_directory_symlink("..", tree_.pathOf("c/x/up"));
    tree_.write("c/y/1/locked", "secret");
    ::chmod(tree_.pathOf("c/y/1/locked").c_str(), 0);
    tree_.write("a/x/2/vanishing", "here when listed");
    tree_.write("b/y/vanishing", "here when listed");
  }

  // Scans the whole tree and returns what the report was told. Files named "vanishing" are
  // removed just before they are opened, as if another program deleted them during the scan.
  std::string scan(int threads, RecordingReport& report) {
    for (std::string path : {"a/x/2/vanishing", "b/y/vanishing"}) tree_.write(path, "again");
    options_.recursionDepth = 0;
    IdentifyFunctionMaker makeIdentify = [this]() -> IdentifyFoundFile {
      auto buffers = std::make_shared<IdentifyBuffers>(catalogue_);
      return [this, buffers](const platform::DirectoryHandle& directory, const FoundFile& file) {
        ++identified_;
        if (file.name == "vanishing") ::unlink(file.path.c_str());
        return identifyFileIn(catalogue_, *buffers, directory, file.name);
      };
    };
    identified_ = 0;
    Scanner scanner(options_, makeIdentify, threads, report);
    outcome_ = scanner.scanMasks("", std::vector<std::string>{"*"}, 1);
    filesFound_ = scanner.filesFound();
    return report.events;
  }

  testing::TempDir tree_;
  testing::CurrentDirectoryGuard guard_;
  FormatCatalogue catalogue_;
  ScanOptions options_;
  std::ostringstream errors_;
  std::atomic<int> identified_{0};
  ScanOutcome outcome_ = ScanOutcome::completed;
  std::int32_t filesFound_ = 0;
};

TEST_F(ParallelScanThreadTest, EveryThreadCountReportsWhatOneFileAtATimeReports) {
  RecordingReport sequential;
  std::string expected = scan(1, sequential);
  std::int32_t expectedFiles = filesFound_;
  // The tree really holds what the comparison is about.
  for (std::string part :
       {"dir a/empty/\n", "b/pipe = ! can not open file !\n",
        "b/x/broken = ! can not open file !\n", "a/x/2/vanishing = ! can not open file !\n",
        "c/linked = Text file", "a/x/1/f0 = Empty file\n", " = DOS executable"}) {
    EXPECT_NE(expected.find(part), std::string::npos) << part << "\n" << expected;
  }
  EXPECT_EQ(expected.find("c/x/up/"), std::string::npos);
  for (int threads : {2, 3, 16}) {
    RecordingReport parallel;
    EXPECT_EQ(scan(threads, parallel), expected) << threads << " threads";
    EXPECT_EQ(filesFound_, expectedFiles) << threads << " threads";
    EXPECT_EQ(outcome_, ScanOutcome::completed);
  }
}

TEST_F(ParallelScanThreadTest, AStopReportsNothingFurtherAndIdentifiesOnlyAWindowAhead) {
  for (int stopAt : {0, 1, 45, 120}) {
    RecordingReport sequential(stopAt);
    std::string expected = scan(1, sequential);
    EXPECT_EQ(outcome_, ScanOutcome::stopped);
    for (int threads : {2, 16}) {
      RecordingReport parallel(stopAt);
      EXPECT_EQ(scan(threads, parallel), expected) << threads << " threads, stop at " << stopAt;
      EXPECT_EQ(outcome_, ScanOutcome::stopped);
      EXPECT_EQ(filesFound_, stopAt);
      // The file the report stopped at was identified too.
      int window = threads * static_cast<int>(Scanner::kFilesAheadPerThread);
      EXPECT_LE(identified_.load(), stopAt + 1 + window) << threads << " threads";
    }
  }
}

TEST_F(ParallelScanThreadTest, ConsoleLinesAndPauseMatchOneFileAtATime) {
  auto consoleScan = [this](int threads) {
    std::ostringstream out;
    std::string keys = "  q";
    ConsoleSession session(options_, ConsoleDevice{&out,
                                                   true,
                                                   true,
                                                   25,
                                                   80,
                                                   [&keys] {
                                                     int key = keys.front();
                                                     keys.erase(0, 1);
                                                     return key;
                                                   },
                                                   {}});
    options_.pauseEvery = 30;
    ConsoleReport report(session, options_, catalogue_, errors_);
    IdentifyFunctionMaker makeIdentify = [this] {
      auto own = std::make_shared<IdentifyBuffers>(catalogue_);
      return IdentifyFoundFile(
          [this, own](const platform::DirectoryHandle& directory, const FoundFile& file) {
            return identifyFileIn(catalogue_, *own, directory, file.name);
          });
    };
    options_.recursionDepth = 0;
    Scanner scanner(options_, makeIdentify, threads, report);
    EXPECT_EQ(scanner.scanMasks("", std::vector<std::string>{"*"}, 1), ScanOutcome::stopped);
    return out.str();
  };
  std::string expected = consoleScan(1);
  EXPECT_NE(expected.find("-- More --"), std::string::npos);
  EXPECT_EQ(consoleScan(16), expected);
}

// Each file waiting for the pool keeps its directory open. With one file in each of many
// directories and few descriptors allowed, the walk must wait for files rather than lose them.
TEST(ParallelScanThreadLimits, UnderALowDescriptorLimitNoFileIsLost) {
  constexpr int kDirectories = 600;
  testing::TempDir tree;
  for (int i = 0; i < kDirectories; ++i) {
    std::string name = "d";
    name.append(std::to_string(i)).append("/f");
    tree.write(name, "text\n");
  }
  testing::CurrentDirectoryGuard guard(tree.path());
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = 128;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  FormatCatalogue catalogue;
  ScanOptions options;
  options.recursionDepth = 0;
  IdentifyFunctionMaker makeIdentify = [&catalogue]() -> IdentifyFoundFile {
    auto buffers = std::make_shared<IdentifyBuffers>(catalogue);
    return
        [&catalogue, buffers](const platform::DirectoryHandle& directory, const FoundFile& file) {
          // As slow as a cold disk, so that the walk runs a whole window ahead of the threads.
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return identifyFileIn(catalogue, *buffers, directory, file.name);
        };
  };
  RecordingReport report;
  Scanner scanner(options, makeIdentify, 16, report);
  ScanOutcome outcome = scanner.scanMasks("", std::vector<std::string>{"*"}, 1);
  std::int32_t unread = scanner.directoriesUnread();
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(outcome, ScanOutcome::completed);
  EXPECT_EQ(scanner.filesFound(), kDirectories);
  EXPECT_EQ(unread, 0);
  EXPECT_EQ(report.events.find("can not open"), std::string::npos);
  EXPECT_EQ(report.events.find("unreadable"), std::string::npos);
}

}  // namespace
}  // namespace zeph
