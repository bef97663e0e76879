#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/signals.h"
#include "support/temp_dir.h"

namespace zeph::platform {
namespace {

constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

// The content when the file was read whole, nothing otherwise.
std::optional<std::string> readWholeFile(const std::string& path) {
  WholeFile file = platform::readWholeFile(path, kNoLimit);
  if (file.outcome != WholeFileRead::read) return std::nullopt;
  return file.content;
}

TEST(ReadWholeFile, GivesEveryByteOfARegularFile) {
  testing::TempDir dir;
  std::string content(200'000, 'x');  // more than one read's worth
  content[0] = '\0';
  content.back() = 'z';
  EXPECT_EQ(readWholeFile(dir.write("big", content)), content);
  EXPECT_EQ(readWholeFile(dir.write("empty", "")), std::string());
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.pathOf("fifo").c_str(), 0600), 0);
  EXPECT_EQ(readWholeFile(dir.pathOf("fifo")), std::nullopt);  // and does not hang on it
  EXPECT_EQ(readWholeFile(dir.path()), std::nullopt);
  EXPECT_EQ(readWholeFile(dir.pathOf("missing")), std::nullopt);
}

TEST(ReadWholeFile, AReadErrorIsNotTakenForTheEndOfTheFile) {
  // A regular file to stat whose first read fails (EIO): the process's own unmapped page 0.
  struct stat info {};
  if (::stat("/proc/self/mem", &info) != 0 || !S_ISREG(info.st_mode)) {
    GTEST_SKIP() << "no /proc/self/mem here";
  }
  EXPECT_EQ(readWholeFile("/proc/self/mem"), std::nullopt);
}

// Nothing but a regular file is ever opened, whatever a link or a named path leads to: the FIFO's
// writer waits in its open until something opens the FIFO for reading, so it tells whether
// anything did. (Had the writer not been waiting yet, an open would go unseen: the test could then
// pass wrongly, never fail wrongly.)
TEST(InputFile, NoFifoIsOpenedThroughANameOrALink) {
  testing::TempDir dir;
  const std::string fifo = dir.pathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, dir.pathOf("link"));
  std::atomic<bool> released{false};
  std::atomic<bool> openedBeforeRelease{false};
  std::thread writer([&] {
    int descriptor = ::open(fifo.c_str(), O_WRONLY);
    openedBeforeRelease = !released.load();
    if (descriptor >= 0) ::close(descriptor);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Opened<DirectoryHandle> handle = DirectoryHandle::open(dir.path());
  ASSERT_TRUE(handle);
  // Refused for what they are, and said so: no FIFO is ever opened for reading.
  EXPECT_EQ(InputFile::openAt(*handle, "link").error, EINVAL);
  EXPECT_EQ(InputFile::open(dir.pathOf("link")).error, EINVAL);
  EXPECT_EQ(InputFile::open(fifo).error, EINVAL);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  released = true;
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  ::close(reader);
  EXPECT_FALSE(openedBeforeRelease.load());
}

TEST(InputFile, ALinkToARegularFileIsFollowed) {
  testing::TempDir dir;
  dir.write("target", "abc");
  std::filesystem::create_symlink("target", dir.pathOf("link"));
  Opened<DirectoryHandle> handle = DirectoryHandle::open(dir.path());
  ASSERT_TRUE(handle);
  Opened<InputFile> file = InputFile::openAt(*handle, "link");
  ASSERT_TRUE(file);
  EXPECT_EQ(file.error, 0);
  EXPECT_EQ(file->size(), 3u);
}

// Sparse files have a size without taking the disk space or the time to write it.
TEST(ReadWholeFile, FilesLargerThanTheLimitAreRefusedUnread) {
  struct Case {
    std::string_view label;
    std::uint64_t size;
    std::uint64_t limit;
    WholeFileRead outcome;
  };
  const Case cases[] = {
      {"empty with no room", 0, 0, WholeFileRead::read},
      {"one byte with no room", 1, 0, WholeFileRead::tooLarge},
      {"exactly the limit", 100'000, 100'000, WholeFileRead::read},
      {"one byte over", 100'001, 100'000, WholeFileRead::tooLarge},
      {"3 GB sparse over 1 MiB", std::uint64_t{3} << 30, 1 << 20, WholeFileRead::tooLarge},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.write(c.label, "head");
    std::filesystem::resize_file(path, c.size);
    WholeFile file = platform::readWholeFile(path, c.limit);
    EXPECT_EQ(file.outcome, c.outcome) << c.label;
    std::uint64_t expectedSize = c.outcome == WholeFileRead::read ? c.size : 0;
    EXPECT_EQ(file.content.size(), expectedSize) << c.label;
  }
}

TEST(ReadWholeFile, AFileLargerThanItsSizeSaidIsStillBounded) {
  // The kernel's files give their size as 0 and hold more.
  struct stat info {};
  if (::stat("/proc/self/status", &info) != 0 || info.st_size != 0) {
    GTEST_SKIP() << "no /proc/self/status of size 0 here";
  }
  EXPECT_EQ(platform::readWholeFile("/proc/self/status", 16).outcome, WholeFileRead::tooLarge);
  EXPECT_EQ(platform::readWholeFile("/proc/self/status", kNoLimit).outcome, WholeFileRead::read);
}

// The child saves a megabyte again and again, as a compile would once, until SIGTERM arrives at
// some point of the write; whenever it lands, no temporary file may stay behind.
// Puts `descriptor` on standard input for as long as it lives, and the test's own back after.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(int descriptor) : saved_(::dup(STDIN_FILENO)) {
    ::dup2(descriptor, STDIN_FILENO);
    ::close(descriptor);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;
  ~StandardInputFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// Everything standard input gives, read chunk by chunk, while a thread writes `bytes` into a pipe
// on it.
std::string streamedThroughPipe(const std::string& bytes, std::size_t chunkSize) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  std::thread writer([&bytes, end = ends[1]] {
    (void)!::write(end, bytes.data(), bytes.size());
    ::close(end);
  });
  std::string got;
  {
    StandardInputFrom input(ends[0]);
    std::vector<std::uint8_t> chunk(chunkSize);
    for (StreamRead read; (read = readStandardInput(chunk)).count != 0;) {
      got.append(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(read.count));
    }
  }
  writer.join();
  return got;
}

// A stream is read as the bytes come, to its end, whatever the pieces they come in.
TEST(ReadStandardInput, GivesAPipesBytesToItsEnd) {
  std::string bytes(200'000, 'x');
  bytes[0] = 'A';
  bytes.back() = 'Z';
  EXPECT_EQ(streamedThroughPipe(bytes, 65536), bytes);
  EXPECT_EQ(streamedThroughPipe(bytes, 7), bytes);
  EXPECT_EQ(streamedThroughPipe("", 16), "");
}

TEST(ReadStandardInput, AFailedReadTellsWhy) {
  StandardInputFrom input(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::array<std::uint8_t, 16> chunk{};
  StreamRead read = readStandardInput(chunk);
  EXPECT_EQ(read.count, 0u);
  EXPECT_EQ(read.error, EISDIR);
}

// A regular file on standard input is read in place from its start, wherever its position was
// left, and its own position stays; a pipe is no file.
TEST(StandardInputFile, IsTheRegularFileInPlaceAndNoPipe) {
  testing::TempDir temp;
  const std::string path = temp.pathOf("input");
  ASSERT_TRUE(writeFileAtomically(path, "HEAD and the rest"));
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::lseek(descriptor, 5, SEEK_SET), 5);
  {
    StandardInputFrom input(descriptor);
    std::optional<InputFile> file = standardInputFile();
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 17u);
    std::array<std::uint8_t, 4> first{};
    EXPECT_EQ(file->readAt(0, first), 4u);
    EXPECT_EQ(std::string(first.begin(), first.end()), "HEAD");
    EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR), 5);
  }
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[1]);
  StandardInputFrom input(ends[0]);
  EXPECT_FALSE(standardInputFile().has_value());
}

// What a command line's handler removes; the saves of a child process tell it.
UnfinishedFileRegistry childSaves;

// Forks a child that saves to each of `targets` on a thread of its own, again and again, with the
// registry removed by its termination-signal cleanup; ends it by SIGTERM at a moment that moves
// with each attempt, and checks that only the targets are left.
void signalDuringSaves(const std::vector<std::string>& targets) {
  testing::TempDir temp;
  const std::string content(1 << 20, 'x');
  for (int attempt = 0; attempt < 30; ++attempt) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      runBeforeTerminationSignals([] { childSaves.removeAll(); });
      std::vector<std::thread> savers;
      for (const std::string& target : targets) {
        savers.emplace_back([&, path = temp.pathOf(target)] {
          for (;;) writeFileAtomically(path, content, &childSaves);
        });
      }
      for (std::thread& saver : savers) saver.join();
    }
    ::usleep(static_cast<useconds_t>(1000 + attempt * 700));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
      std::string name = entry.path().filename().string();
      EXPECT_NE(std::find(targets.begin(), targets.end(), name), targets.end())
          << "attempt " << attempt << ": " << name << " left behind";
    }
  }
}

TEST(WriteFileAtomically, TerminationSignalDuringTheWriteLeavesNoTemporaryFile) {
  signalDuringSaves({"zeph.ptt"});
}

// Two saves at once, as two threads of a program using the library may run them: the signal
// removes both unfinished files, not only the one told last.
TEST(WriteFileAtomically, TerminationSignalDuringTwoSavesAtOnceLeavesNoTemporaryFile) {
  signalDuringSaves({"zeph.ptt", "other.ptt"});
}

// Tells the registry of each unfinished file, then holds the save until `saves` saves have
// started, so that all of them are under way at once.
class HeldSaves final : public UnfinishedFiles {
 public:
  HeldSaves(UnfinishedFileRegistry& registry, int saves) : registry_(registry), saves_(saves) {}

  bool beginStart() override { return registry_.beginStart(); }
  void started(const char* path) override {
    registry_.started(path);
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  void finished(const char* path) override { registry_.finished(path); }

  void waitUntilAllStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_ == saves_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  UnfinishedFileRegistry& registry_;
  int saves_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  bool released_ = false;
};

TEST(UnfinishedFileRegistry, RemovesTheTemporaryFileOfEverySaveUnderWay) {
  constexpr int kSaves = 3;
  testing::TempDir temp;
  UnfinishedFileRegistry registry;
  HeldSaves held(registry, kSaves);
  std::atomic<int> published{0};
  std::vector<std::thread> savers;
  for (int index = 0; index < kSaves; ++index) {
    savers.emplace_back([&, path = temp.pathOf("saved" + std::to_string(index))] {
      if (writeFileAtomically(path, "bytes", &held)) ++published;
    });
  }
  held.waitUntilAllStarted();
  std::size_t unfinished = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    (void)entry;
    ++unfinished;
  }
  EXPECT_EQ(unfinished, std::size_t{kSaves});
  registry.removeAll();
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  held.release();
  for (std::thread& saver : savers) saver.join();
  // A save whose file was removed under it publishes nothing, and leaves nothing.
  EXPECT_EQ(published.load(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  // The process is ending: no later save makes a file.
  EXPECT_FALSE(writeFileAtomically(temp.pathOf("later"), "bytes", &registry));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
}  // namespace zeph::platform
