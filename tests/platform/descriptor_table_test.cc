// A thread with a descriptor table of its own opens files of the directories another thread
// listed, and never touches that thread's descriptors. Named *Thread* so that CI runs them under
// ThreadSanitizer.

#include "platform/descriptor_table.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

std::shared_ptr<const DirectoryHandle> opened(const std::string& path) {
  Opened<DirectoryHandle> handle = DirectoryHandle::open(path);
  EXPECT_TRUE(handle) << path;
  return handle ? std::make_shared<DirectoryHandle>(std::move(*handle)) : nullptr;
}

// The size of `name` opened through the handle the table gives for `directory`; -1 when it
// cannot be opened.
long long sizeThrough(OwnDescriptorTable& table,
                      const std::shared_ptr<const DirectoryHandle>& directory,
                      const std::string& name) {
  const DirectoryHandle* handle = table.reopen(directory);
  if (handle == nullptr) return -1;
  Opened<InputFile> file = InputFile::openAt(*handle, name);
  return file ? static_cast<long long>(file->size()) : -1;
}

class OwnDescriptorTableThreadTest : public ::testing::Test {
 protected:
  OwnDescriptorTableThreadTest() {
    tree_.write("one/file", "1");
    tree_.write("two/file", "22");
  }

  // Runs `body` on a thread of its own, with a table made there for this thread as lister.
  template <typename Body>
  void onOwnThread(Body body) {
    int lister = currentThreadId();
    std::thread thread([&] {
      OwnDescriptorTable table(lister);
      EXPECT_EQ(table.separate(), OwnDescriptorTable::kSeparable);
      body(table);
    });
    thread.join();
  }

  zeph::testing::TempDir tree_;
};

TEST_F(OwnDescriptorTableThreadTest, OpensFilesOfTheListersDirectories) {
  auto one = opened(tree_.pathOf("one"));
  auto two = opened(tree_.pathOf("two"));
  onOwnThread([&](OwnDescriptorTable& table) {
    EXPECT_EQ(sizeThrough(table, one, "file"), 1);
    EXPECT_EQ(sizeThrough(table, two, "file"), 2);
    EXPECT_EQ(sizeThrough(table, one, "file"), 1);
    EXPECT_EQ(sizeThrough(table, one, "missing"), -1);
  });
  // The lister's own handles still work: the thread closed none of them.
  Opened<InputFile> file = InputFile::openAt(*two, "file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 2u);
}

// A directory the lister closes and another it opens after may share the number of its
// descriptor, and even the address of its handle: each is still told apart.
TEST_F(OwnDescriptorTableThreadTest, ADirectoryOpenedInPlaceOfAnotherIsNotTakenForIt) {
  int lister = currentThreadId();
  std::shared_ptr<const DirectoryHandle> directory = opened(tree_.pathOf("one"));
  std::mutex mutex;
  std::condition_variable turn;
  int step = 0;
  std::thread thread([&] {
    OwnDescriptorTable table(lister);
    std::unique_lock lock(mutex);
    EXPECT_EQ(sizeThrough(table, directory, "file"), 1);
    step = 1;
    turn.notify_all();
    turn.wait(lock, [&] { return step == 2; });
    EXPECT_EQ(sizeThrough(table, directory, "file"), 2);
  });
  {
    std::unique_lock lock(mutex);
    turn.wait(lock, [&] { return step == 1; });
    int number = directory->descriptor();
    directory.reset();
    directory = opened(tree_.pathOf("two"));
    EXPECT_EQ(directory->descriptor(), number);
    step = 2;
    turn.notify_all();
  }
  thread.join();
}

}  // namespace
}  // namespace zeph::platform
