#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "identify/identify_result.h"
#include "library/found_file.h"
#include "library/identifier.h"
#include "platform/descriptor_table.h"
#include "platform/directory.h"

namespace zeph {

// Identifies one file, opened in `directory` (the file's own, or the same directory reached
// through the calling thread's descriptors).
using IdentifyFoundFile = std::function<IdentifyResult(const platform::DirectoryHandle& directory,
                                                       const FoundFile& file)>;

// Makes an identifier for one thread; each identifier has buffers of its own.
using IdentifyFunctionMaker = std::function<IdentifyFoundFile()>;

// One workspace of `identifier` for each identifier made; `identifier` must outlive them all.
IdentifyFunctionMaker workspaceFunctions(const Identifier& identifier);

// Runs `start` once, which starts one thread of the pool, so that the caller decides what the
// thread inherits from the calling one (the command line keeps termination signals away from
// them). A starter that does not run it, or a start the system refuses, leaves the pool with the
// threads it has.
using ThreadStarter = std::function<void(const std::function<void()>& start)>;

struct PoolSettings {
  // The most threads to start besides the calling one.
  int threads = 1;
  // Null: threads start with whatever the calling thread has.
  ThreadStarter startThread;
};

// Identifies files on threads of its own and hands them back, with their results, in the order
// they were given. Whoever gives the files bounds how many wait. A thread is started only when
// files wait that no idle thread can take, up to the number asked for: a run over cached files
// uses one or two, and does not pay for starting the rest. Make it on the thread that opens the
// directories of the files it is given: its threads reach them through that thread's
// descriptors, and the files come back with their directories so that they are let go of there.
// Destroying the pool drops the files not yet started and waits for those being identified.
class IdentifyPool {
 public:
  IdentifyPool(IdentifyFunctionMaker makeIdentify, PoolSettings settings);
  IdentifyPool(const IdentifyPool&) = delete;
  IdentifyPool& operator=(const IdentifyPool&) = delete;
  ~IdentifyPool();

  // Takes every file of `files`, in order, and leaves it empty.
  void submit(std::vector<FoundFile>& files);
  // Takes the oldest files given and not yet taken, as many in a row as are identified, and
  // adds them to the end of `out`: one lock for all of them.
  void takeIdentified(std::deque<FoundFile>& out);
  // Takes the oldest file given and not yet taken, once identified. Rather than wait while files
  // remain that no thread has started, the calling thread identifies them itself.
  FoundFile takeOldest();

 private:
  struct Job {
    FoundFile file;
    bool done = false;
  };

  // A pool thread's own signal: it is woken alone, the one idle the shortest time first.
  struct Sleeper {
    std::condition_variable wake;
    bool woken = false;
  };

  void work(Sleeper& sleeper, IdentifyFoundFile identify);
  // Wakes the thread that went idle last, whose buffers are likeliest still in the cache, or
  // starts one more when none is idle; `mutex_` held.
  void wakeOne();
  void startThread();
  // Whether files wait in such numbers that one more thread should be woken; `mutex_` held.
  bool moreHandsNeeded();
  // Takes the oldest job, which is done; `mutex_` held.
  FoundFile takeFront();
  // Identifies the oldest files not yet started, at most `most` of them, opening them through
  // `table` on a pool thread; `lock` is held before and after.
  void identifyNext(std::unique_lock<std::mutex>& lock, const IdentifyFoundFile& identify,
                    std::size_t most, platform::OwnDescriptorTable* table);

  IdentifyFunctionMaker makeIdentify_;
  ThreadStarter threadStarter_;
  // The thread that gives the files, which opened their directories.
  int listerThread_;
  // The calling thread's own identifier, for the files it identifies while it would wait.
  IdentifyFoundFile ownIdentifier_;
  // The most threads to start; lowered to those started when the system refuses one more.
  std::size_t mostThreads_ = 0;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Sleeper>> sleepers_;  // one for each thread started
  std::vector<Sleeper*> idleThreads_;               // waiting for files, the latest last
  std::condition_variable jobDone_;
  // Every file given and not yet taken, oldest first; the first `started_` are taken by threads.
  std::deque<Job> jobs_;
  std::size_t started_ = 0;
  // When a thread last finished a file: kept file by file, also while a thread works through
  // several without the lock, so that files slow to read show at once.
  std::atomic<std::chrono::steady_clock::rep> lastFinish_{
      std::chrono::steady_clock::now().time_since_epoch().count()};
  // Threads identifying files now, and threads woken or started that have not yet run.
  std::size_t busy_ = 0;
  std::size_t waking_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zeph
