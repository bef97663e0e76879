// The pool starts threads as files wait for them, not all at once. Named *Thread* so that CI runs
// them under ThreadSanitizer.

#include "console/identify_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory.h"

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
  IdentifierMaker maker(std::chrono::microseconds fileTime) {
    return [this, fileTime]() -> FileIdentifier {
      ++identifiersMade_;
      return [this, fileTime](const FoundFile& file) {
        std::this_thread::sleep_for(fileTime);
        {
          std::lock_guard lock(mutex_);
          identifyingThreads_.insert(std::this_thread::get_id());
        }
        return IdentifyResult{IdentifyCode::identified, &records_[std::stoul(file.name)]};
      };
    };
  }

  std::vector<FileToIdentify> files(std::size_t first, std::size_t count) {
    std::vector<FileToIdentify> found;
    for (std::size_t index = first; index < first + count; ++index) {
      found.push_back({directory_, std::to_string(index), std::to_string(index)});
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
  { IdentifyPool pool(maker(0us), 16); }
  // Only the identifier of the thread that takes the results.
  EXPECT_EQ(identifiersMade_.load(), 1);
}

TEST_F(IdentifyPoolThreadTest, SlowFilesStartMoreThreadsUpToTheNumberAsked) {
  constexpr int kThreads = 6;
  IdentifyPool pool(maker(3ms), kThreads);
  // Files are found faster than they are read, as in a walk over cold data.
  for (std::size_t index = 0; index < kFiles; ++index) {
    std::vector<FileToIdentify> found = files(index, 1);
    pool.submit(found);
    std::this_thread::sleep_for(200us);
  }
  for (std::size_t index = 0; index < kFiles; ++index) {
    IdentifiedFile identified = pool.takeOldest();
    EXPECT_EQ(identified.file.name, std::to_string(index));
    EXPECT_EQ(identified.result.record, &records_[index]);
  }
  EXPECT_GT(identifyingThreads_.size(), 2u);
  EXPECT_LE(identifyingThreads_.size(), std::size_t{kThreads} + 1);
  EXPECT_LE(identifiersMade_.load(), kThreads + 1);
}

TEST_F(IdentifyPoolThreadTest, HandsFilesBackInTheOrderGivenWhicheverWayTheyAreTaken) {
  IdentifyPool pool(maker(20us), 4);
  std::vector<FileToIdentify> found = files(0, kFiles);
  pool.submit(found);
  std::deque<IdentifiedFile> back;
  while (back.size() < kFiles) {
    // Every other turn waits for the oldest; the others take whatever is done by then.
    if (back.size() % 2 == 0) {
      back.push_back(pool.takeOldest());
    } else {
      pool.takeIdentified(back);
    }
  }
  for (std::size_t index = 0; index < kFiles; ++index) {
    EXPECT_EQ(back[index].file.name, std::to_string(index));
    EXPECT_EQ(back[index].file.path, std::to_string(index));
    EXPECT_EQ(back[index].result.record, &records_[index]);
  }
}

}  // namespace
}  // namespace zeph
