#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "identify/identify_result.h"
#include "platform/directory.h"

namespace zeph {

// A file the walk found, as an identifier gets it.
struct FoundFile {
  // The directory it was listed in, open.
  const platform::DirectoryHandle& directory;
  // Its name there.
  const std::string& name;
  // The directory part of the search joined with the name.
  const std::string& path;
};

// Identifies one file.
using FileIdentifier = std::function<IdentifyResult(const FoundFile& file)>;

// Makes an identifier for one thread; each identifier has buffers of its own.
using IdentifierMaker = std::function<FileIdentifier()>;

// Identifies files on threads of its own and hands the results back in the order the files were
// given. Whoever gives the files bounds how many wait. Destroying the pool drops the files not
// yet started and waits for those being identified.
class IdentifyPool {
 public:
  IdentifyPool(const IdentifierMaker& makeIdentifier, int threads);
  IdentifyPool(const IdentifyPool&) = delete;
  IdentifyPool& operator=(const IdentifyPool&) = delete;
  ~IdentifyPool();

  void submit(std::shared_ptr<const platform::DirectoryHandle> directory, std::string name,
              std::string path);
  // Whether the oldest file given and not yet taken is identified.
  bool oldestReady();
  // Waits for the oldest file given and not yet taken, and gives its result.
  IdentifyResult takeOldest();

 private:
  struct Job {
    std::shared_ptr<const platform::DirectoryHandle> directory;
    std::string name;
    std::string path;
    IdentifyResult result{};
    bool done = false;
  };

  void work(FileIdentifier identify);

  std::mutex mutex_;
  std::condition_variable jobGiven_;
  std::condition_variable jobDone_;
  // Every file given and not yet taken, oldest first; the first `started_` are taken by threads.
  std::deque<Job> jobs_;
  std::size_t started_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zeph
