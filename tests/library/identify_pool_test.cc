// The pool starts threads as files wait for them, not all at once. Named *Thread* so that CI runs
// them under ThreadSanitizer.

#include "library/identify_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library/identifier.h"
#include "platform/directory.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using namespace std::chrono_literals;

class IdentifyPoolThreadTest : public ::testing::Test {
 protected:
  IdentifyPoolThreadTest() {
    for (std::size_t index = 0; index < kFiles; ++index) {
      records_.emplace_back(std::to_string(index), "", 0);
    }
  }

  // Each identifier made is counted; each file takes `fileTime`, as a read from a slow disk
  // would, and its result is the record named like the file.
  IdentifyFunctionMaker maker(std::chrono::microseconds fileTime) {
    return [this, fileTime]() -> IdentifyFoundFile {
      ++identifiersMade_;
      return [this, fileTime](const platform::DirectoryHandle&, const FoundFile& file) {
        std::this_thread::sleep_for(fileTime);
        {
          std::lock_guard lock(mutex_);
          identifyingThreads_.insert(std::this_thread::get_id());
        }
        return IdentifyResult{IdentifyCode::identified, &records_[std::stoul(file.name)]};
      };
    };
  }

  std::vector<FoundFile> files(std::size_t first, std::size_t count) {
    std::vector<FoundFile> found;
    for (std::size_t index = first; index < first + count; ++index) {
      found.push_back({std::to_string(index), std::to_string(index), {}, directory_});
    }
    return found;
  }

  static constexpr std::size_t kFiles = 96;
  std::vector<FormatRecord> records_;
  std::shared_ptr<const platform::DirectoryHandle> directory_ =
      std::make_shared<platform::DirectoryHandle>(*platform::DirectoryHandle::open("."));
  std::atomic<int> identifiersMade_{0};
  std::mutex mutex_;
  std::set<std::thread::id> identifyingThreads_;
};

TEST_F(IdentifyPoolThreadTest, StartsNoThreadBeforeFilesWait) {
  { IdentifyPool pool(maker(0us), {16, nullptr}); }
  // Only the identifier of the thread that takes the results.
  EXPECT_EQ(identifiersMade_.load(), 1);
}

TEST_F(IdentifyPoolThreadTest, SlowFilesStartMoreThreadsUpToTheNumberAsked) {
  constexpr int kThreads = 6;
  IdentifyPool pool(maker(3ms), {kThreads, nullptr});
  // Files are found faster than they are read, as in a walk over cold data.
  for (std::size_t index = 0; index < kFiles; ++index) {
    std::vector<FoundFile> found = files(index, 1);
    pool.submit(found);
    std::this_thread::sleep_for(200us);
  }
  for (std::size_t index = 0; index < kFiles; ++index) {
    FoundFile identified = pool.takeOldest();
    EXPECT_EQ(identified.name, std::to_string(index));
    EXPECT_EQ(identified.result.record, &records_[index]);
  }
  EXPECT_GT(identifyingThreads_.size(), 2u);
  EXPECT_LE(identifyingThreads_.size(), std::size_t{kThreads} + 1);
  EXPECT_LE(identifiersMade_.load(), kThreads + 1);
}

TEST_F(IdentifyPoolThreadTest, HandsFilesBackInTheOrderGivenWhicheverWayTheyAreTaken) {
  IdentifyPool pool(maker(20us), {4, nullptr});
  std::vector<FoundFile> found = files(0, kFiles);
  pool.submit(found);
  std::deque<FoundFile> back;
  while (back.size() < kFiles) {
    // Every other turn waits for the oldest; the others take whatever is done by then.
    if (back.size() % 2 == 0) {
      back.push_back(pool.takeOldest());
    } else {
      pool.takeIdentified(back);
    }
  }
  for (std::size_t index = 0; index < kFiles; ++index) {
    EXPECT_EQ(back[index].name, std::to_string(index));
    EXPECT_EQ(back[index].path, std::to_string(index));
    EXPECT_EQ(back[index].result.record, &records_[index]);
  }
}

// The pool starts its threads through the caller's starter, so a thread inherits what the
// starter set around the start (the command line defers termination signals that way), while the
// thread that takes the results keeps its own.
TEST_F(IdentifyPoolThreadTest, StartsEveryThreadThroughTheCallersStarter) {
  std::atomic<int> starts{0};
  PoolSettings settings{4, [&starts](const std::function<void()>& start) {
                          ++starts;
                          sigset_t held;
                          sigset_t before;
                          sigemptyset(&held);
                          sigaddset(&held, SIGUSR2);
                          ::pthread_sigmask(SIG_BLOCK, &held, &before);
                          start();
                          ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
                        }};
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> poolThreadsWithoutTheMask{0};
  std::atomic<int> filesOnPoolThreads{0};
  IdentifyFunctionMaker makeIdentify = [&]() -> IdentifyFoundFile {
    return [&](const platform::DirectoryHandle&, const FoundFile& file) {
      std::this_thread::sleep_for(2ms);
      if (std::this_thread::get_id() != caller) {
        ++filesOnPoolThreads;
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        if (sigismember(&mask, SIGUSR2) != 1) ++poolThreadsWithoutTheMask;
      }
      return IdentifyResult{IdentifyCode::identified, &records_[std::stoul(file.name)]};
    };
  };
  {
    IdentifyPool pool(makeIdentify, settings);
    for (std::size_t index = 0; index < kFiles; ++index) {
      std::vector<FoundFile> found = files(index, 1);
      pool.submit(found);
      std::this_thread::sleep_for(200us);
    }
    for (std::size_t index = 0; index < kFiles; ++index) {
      EXPECT_EQ(pool.takeOldest().result.record, &records_[index]);
    }
  }
  EXPECT_GE(starts.load(), 1);
  EXPECT_LE(starts.load(), 4);
  EXPECT_GT(filesOnPoolThreads.load(), 0);
  EXPECT_EQ(poolThreadsWithoutTheMask.load(), 0);
  sigset_t mine;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGUSR2), 0);
}

// When no thread can be started, the thread that takes the results identifies every file itself,
// and the pool stops asking for threads.
TEST_F(IdentifyPoolThreadTest, AStarterThatStartsNothingLeavesEveryFileToTheCaller) {
  int asked = 0;
  IdentifyPool pool(maker(100us), {4, [&asked](const std::function<void()>&) { ++asked; }});
  for (std::size_t index = 0; index < kFiles; index += 8) {
    std::vector<FoundFile> found = files(index, 8);
    pool.submit(found);
  }
  for (std::size_t index = 0; index < kFiles; ++index) {
    EXPECT_EQ(pool.takeOldest().result.record, &records_[index]);
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(identifyingThreads_, std::set<std::thread::id>{std::this_thread::get_id()});
}

std::string nameOf(std::size_t index) {
  std::string name = "f";
  return name.append(std::to_string(index));
}

// Over an identifier's workspaces, the pool gives each file the result one workspace gives it
// alone, why it could not be opened included, and hands it back with its directory, which only
// the thread that opened it may let go of.
TEST(IdentifyPoolWorkspaceThreadTest, GivesWhatOneWorkspaceGivesAndHandsTheDirectoryBack) {
  testing::TempDir tree;
  const std::vector<std::vector<std::uint8_t>> samples = {
      {'p', 'l', 'a', 'i', 'n', '\n'},
      {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'},
      {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3},
      {0x00, 0xFF, 0x13, 0x37}};
  constexpr std::size_t kFiles = 40;
  for (std::size_t index = 0; index < kFiles; ++index) {
    if (index % 10 == 7) continue;  // listed, then gone before it is opened
    tree.write(nameOf(index), samples[index % samples.size()]);
  }
  auto directory = std::make_shared<const platform::DirectoryHandle>(
      *platform::DirectoryHandle::open(tree.path()));
  const Identifier identifier(FormatCatalogue{}, IdentifyOptions{});
  Workspace alone = identifier.workspace();
  std::vector<FoundFile> files;
  for (std::size_t index = 0; index < kFiles; ++index) {
    std::string name = nameOf(index);
    files.push_back({name, name, {}, directory});
  }
  IdentifyPool pool(workspaceFunctions(identifier), {4, nullptr});
  pool.submit(files);
  int cannotOpen = 0;
  for (std::size_t index = 0; index < kFiles; ++index) {
    FoundFile back = pool.takeOldest();
    ASSERT_EQ(back.name, nameOf(index));
    EXPECT_EQ(back.directory, directory);
    IdentifyResult expected = alone.identifyIn(*directory, back.name);
    EXPECT_EQ(back.result.code, expected.code) << back.name;
    EXPECT_EQ(back.result.record, expected.record) << back.name;
    EXPECT_EQ(back.result.error, expected.error) << back.name;
    if (back.result.code == IdentifyCode::cannotOpen) {
      ++cannotOpen;
      EXPECT_EQ(back.result.error, ENOENT);
    }
  }
  EXPECT_EQ(cannotOpen, 4);
}

}  // namespace
}  // namespace zeph
