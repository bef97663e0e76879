// The floor a whole-run scan is measured against: the least any identifier must do per file.
// Walks a tree in sorted order (a directory's files, then its sub-directories) and, per regular
// file, opens it, reads its first 128 and last 32 bytes and closes it.
//
//   scan_floor [--threads N] DIR      the floor; N > 1 reads on N threads while one walks
//   scan_floor --drop-cache DIR       asks the kernel to drop every file's cached pages, so that
//                                     the next run reads cold file data (no root needed)
//
// Benchmark code may call the system directly: it measures the system, not zeph.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kHeadBytes = 128;
constexpr std::size_t kTailBytes = 32;

struct Listing {
  std::vector<std::string> files;
  std::vector<std::string> directories;
};

Listing listSorted(const std::string& directory) {
  Listing listing;
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return listing;
  while (const dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (entry->d_type == DT_REG) listing.files.push_back(name);
    if (entry->d_type == DT_DIR && name != "." && name != "..") listing.directories.push_back(name);
  }
  ::closedir(stream);
  std::sort(listing.files.begin(), listing.files.end());
  std::sort(listing.directories.begin(), listing.directories.end());
  return listing;
}

// Calls `visit` with the path of every regular file, in walk order.
void walk(const std::string& directory, const std::function<void(std::string)>& visit) {
  Listing listing = listSorted(directory);
  for (const std::string& name : listing.files) visit(directory + "/" + name);
  for (const std::string& name : listing.directories) walk(directory + "/" + name, visit);
}

// Returns the number of bytes read, so the reads cannot be optimised away.
std::size_t readHeadAndTail(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  char head[kHeadBytes];
  char tail[kTailBytes];
  ssize_t got = ::read(descriptor, head, sizeof head);
  std::size_t total = got > 0 ? static_cast<std::size_t>(got) : 0;
  off_t size = ::lseek(descriptor, 0, SEEK_END);
  if (size > 0) {
    off_t from = size > static_cast<off_t>(kTailBytes) ? size - static_cast<off_t>(kTailBytes) : 0;
    got = ::pread(descriptor, tail, sizeof tail, from);
    if (got > 0) total += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  return total;
}

std::size_t dropCache(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return 0;
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
  ::close(descriptor);
  return 1;
}

// Reads on `threads` threads the paths one walking thread hands out, a bounded queue at a time.
std::size_t readOnThreads(const std::string& root, int threads) {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  bool walked = false;
  std::size_t total = 0;
  const std::size_t kQueueBound = static_cast<std::size_t>(threads) * 16;
  std::vector<std::thread> readers;
  for (int i = 0; i < threads; ++i) {
    readers.emplace_back([&] {
      std::size_t mine = 0;
      std::unique_lock lock(mutex);
      for (;;) {
        changed.wait(lock, [&] { return walked || !queue.empty(); });
        if (queue.empty()) break;
        std::string path = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
        lock.unlock();
        mine += readHeadAndTail(path);
        lock.lock();
      }
      total += mine;
    });
  }
  walk(root, [&](std::string path) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queue.size() < kQueueBound; });
    queue.push_back(std::move(path));
    changed.notify_all();
  });
  {
    std::lock_guard lock(mutex);
    walked = true;
  }
  changed.notify_all();
  for (std::thread& reader : readers) reader.join();
  return total;
}

int usage() {
  std::fprintf(stderr, "usage: scan_floor [--threads N | --drop-cache] DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int threads = 1;
  bool drop = false;
  std::string root;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--threads" && i + 1 < arguments.size()) {
      threads = std::atoi(arguments[++i].c_str());
    } else if (arguments[i] == "--drop-cache") {
      drop = true;
    } else if (root.empty()) {
      root = arguments[i];
    } else {
      return usage();
    }
  }
  if (root.empty() || threads < 1) return usage();
  std::size_t total = 0;
  if (drop) {
    walk(root, [&](std::string path) { total += dropCache(path); });
  } else if (threads == 1) {
    walk(root, [&](std::string path) { total += readHeadAndTail(path); });
  } else {
    total = readOnThreads(root, threads);
  }
  std::printf("%zu\n", total);
  return 0;
}
