#include "library/identify_pool.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

namespace zeph {

namespace {

// A thread takes up to this many waiting files at a time: each lock taken is shared with the
// walk, and cached files take less time than passing the lock back and forth.
constexpr std::size_t kMostTakenAtOnce = 8;
// Files queued per busy thread before one more thread is woken.
constexpr std::size_t kQueuedPerBusyThread = 4;
// A cached file takes a few microseconds. While the busy threads finish files more often than
// this, they are not waiting for the disk, and one more thread would only take turns with them
// on the cores.
constexpr std::chrono::microseconds kThreadsKeepingUp{50};

}  // namespace

IdentifyFunctionMaker workspaceFunctions(const Identifier& identifier) {
  return [&identifier]() -> IdentifyFoundFile {
    auto workspace = std::make_shared<Workspace>(identifier.workspace());
    return [workspace](const platform::DirectoryHandle& directory, const FoundFile& file) {
      return workspace->identifyIn(directory, file.name);
    };
  };
}

IdentifyPool::IdentifyPool(IdentifyFunctionMaker makeIdentify, PoolSettings settings)
    : makeIdentify_(std::move(makeIdentify)),
      threadStarter_(std::move(settings.startThread)),
      listerThread_(platform::currentThreadId()),
      ownIdentifier_(makeIdentify_()),
      mostThreads_(static_cast<std::size_t>(std::max(settings.threads, 0))) {
  // Started threads are never moved: a thread refers to its own sleeper.
  sleepers_.reserve(mostThreads_);
  threads_.reserve(mostThreads_);
}

IdentifyPool::~IdentifyPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const auto& sleeper : sleepers_) sleeper->wake.notify_one();
  }
  for (std::thread& thread : threads_) thread.join();
}

void IdentifyPool::submit(std::vector<FoundFile>& files) {
  std::lock_guard lock(mutex_);
  for (FoundFile& file : files) jobs_.push_back({std::move(file)});
  files.clear();
  // Waking a thread costs more than identifying a cached file. A thread that is busy takes the
  // next file when it is done, so another is woken only when files queue up: the number at work
  // grows while files are slow to read (cold data) and stays small while they are fast.
  if (moreHandsNeeded()) wakeOne();
}

void IdentifyPool::wakeOne() {
  if (idleThreads_.empty()) {
    startThread();
    return;
  }
  Sleeper& sleeper = *idleThreads_.back();
  idleThreads_.pop_back();
  sleeper.woken = true;
  ++waking_;
  sleeper.wake.notify_one();
}

void IdentifyPool::startThread() {
  Sleeper& sleeper = *sleepers_.emplace_back(std::make_unique<Sleeper>());
  auto start = [this, &sleeper] {
    threads_.emplace_back(
        [this, &sleeper, identify = makeIdentify_()] { work(sleeper, identify); });
  };
  std::size_t started = threads_.size();
  try {
    if (threadStarter_) {
      threadStarter_(start);
    } else {
      start();
    }
  } catch (const std::system_error&) {
  }
  if (threads_.size() > started) {
    ++waking_;
    return;
  }
  // The system will not give more threads: the ones started, and the thread that takes the
  // results, identify everything.
  sleepers_.pop_back();
  mostThreads_ = threads_.size();
}

bool IdentifyPool::moreHandsNeeded() {
  std::size_t waiting = jobs_.size() - started_;
  if ((idleThreads_.empty() && threads_.size() == mostThreads_) || waiting == 0) return false;
  // A thread woken or started and not yet running counts as busy: until it runs, the walk may
  // hand over files several times, and each would wake one more.
  std::size_t coming = busy_ + waking_;
  if (coming == 0) return true;
  if (waiting <= kQueuedPerBusyThread * coming) return false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point last{Clock::duration{lastFinish_.load(std::memory_order_relaxed)}};
  return Clock::now() - last > kThreadsKeepingUp;
}

FoundFile IdentifyPool::takeFront() {
  FoundFile file = std::move(jobs_.front().file);
  jobs_.pop_front();
  --started_;
  return file;
}

void IdentifyPool::takeIdentified(std::deque<FoundFile>& out) {
  std::lock_guard lock(mutex_);
  while (!jobs_.empty() && jobs_.front().done) out.push_back(takeFront());
}

FoundFile IdentifyPool::takeOldest() {
  std::unique_lock lock(mutex_);
  while (!jobs_.front().done) {
    // Files queue up while this thread waits: the threads may be slow because reads are.
    if (moreHandsNeeded()) wakeOne();
    // Waiting for a thread to wake up costs more than the file itself when its data is cached.
    if (started_ < jobs_.size()) {
      identifyNext(lock, ownIdentifier_, 1, nullptr);
    } else {
      jobDone_.wait(lock, [this] { return jobs_.front().done; });
    }
  }
  return takeFront();
}

void IdentifyPool::work(Sleeper& sleeper, IdentifyFoundFile identify) {
  platform::OwnDescriptorTable table(listerThread_);
  std::unique_lock lock(mutex_);
  --waking_;
  while (!stopping_) {
    if (started_ < jobs_.size()) {
      ++busy_;
      identifyNext(lock, identify, kMostTakenAtOnce, &table);
      --busy_;
      jobDone_.notify_one();
      continue;
    }
    sleeper.woken = false;
    idleThreads_.push_back(&sleeper);
    sleeper.wake.wait(lock, [this, &sleeper] { return stopping_ || sleeper.woken; });
    if (sleeper.woken) --waking_;
  }
}

void IdentifyPool::identifyNext(std::unique_lock<std::mutex>& lock,
                                const IdentifyFoundFile& identify, std::size_t most,
                                platform::OwnDescriptorTable* table) {
  // Half of what waits, so that other threads find files too; a deque keeps its elements in
  // place while others are added or taken at its ends.
  std::size_t count = std::clamp<std::size_t>((jobs_.size() - started_) / 2, 1, most);
  std::array<Job*, kMostTakenAtOnce> taken{};
  for (std::size_t index = 0; index < count; ++index) taken[index] = &jobs_[started_++];
  lock.unlock();
  // The results are read only once `done` is set, under the lock.
  for (std::size_t index = 0; index < count; ++index) {
    FoundFile& file = taken[index]->file;
    const platform::DirectoryHandle* directory =
        table != nullptr ? table->reopen(file.directory) : file.directory.get();
    file.result = directory != nullptr ? identify(*directory, file)
                                       : IdentifyResult{IdentifyCode::cannotOpen, nullptr};
    lastFinish_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                      std::memory_order_relaxed);
  }
  lock.lock();
  for (std::size_t index = 0; index < count; ++index) taken[index]->done = true;
}

}  // namespace zeph
