#include "console/identify_pool.h"

#include <utility>

#include "platform/signals.h"

namespace zeph {

IdentifyPool::IdentifyPool(const IdentifierMaker& makeIdentifier, int threads) {
  // The threads never take a termination signal, so its cleanup runs on the thread that writes
  // the output.
  platform::TerminationSignalsDeferred deferred;
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    threads_.emplace_back([this, identify = makeIdentifier()] { work(identify); });
  }
}

IdentifyPool::~IdentifyPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  jobGiven_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void IdentifyPool::submit(std::shared_ptr<const platform::DirectoryHandle> directory,
                          std::string name, std::string path) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(directory), std::move(name), std::move(path)});
  }
  jobGiven_.notify_one();
}

bool IdentifyPool::oldestReady() {
  std::lock_guard lock(mutex_);
  return !jobs_.empty() && jobs_.front().done;
}

IdentifyResult IdentifyPool::takeOldest() {
  std::unique_lock lock(mutex_);
  jobDone_.wait(lock, [this] { return jobs_.front().done; });
  IdentifyResult result = jobs_.front().result;
  jobs_.pop_front();
  --started_;
  return result;
}

void IdentifyPool::work(FileIdentifier identify) {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobGiven_.wait(lock, [this] { return stopping_ || started_ < jobs_.size(); });
    if (stopping_) return;
    // A deque keeps its elements in place while others are added or taken at its ends.
    Job& job = jobs_[started_++];
    lock.unlock();
    IdentifyResult result = identify(FoundFile{*job.directory, job.name, job.path});
    lock.lock();
    job.result = result;
    job.done = true;
    jobDone_.notify_one();
  }
}

}  // namespace zeph
