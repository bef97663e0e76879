#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/descriptor_table.h"

// GCC says so with a macro of its own, Clang through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define ZEPH_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEPH_THREAD_SANITIZER 1
#endif
#endif

namespace zeph::platform {

#if defined(__linux__) && !defined(ZEPH_THREAD_SANITIZER)
const bool OwnDescriptorTable::kSeparable = true;
#else
const bool OwnDescriptorTable::kSeparable = false;
#endif

namespace {

// The lister's descriptor as a path any thread of the process can open: the directory it refers
// to, reached without walking its name again.
std::string listersDescriptorPath(int listerThread, int descriptor) {
  return "/proc/self/task/" + std::to_string(listerThread) + "/fd/" + std::to_string(descriptor);
}

}  // namespace

int currentThreadId() {
#ifdef __linux__
  return static_cast<int>(::gettid());
#else
  return 0;
#endif
}

std::size_t openDescriptorLimit() {
  constexpr std::size_t kUnlimited = std::size_t{1} << 20;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return kUnlimited;
  }
  return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kUnlimited));
}

// Tried on a directory opened while the table is still shared, and closed again before it is
// separated: once it is, a lister's descriptor that cannot be reached would leave this thread
// unable to open anything.
bool OwnDescriptorTable::reachesListersDescriptors() const {
  Opened<DirectoryHandle> probe = DirectoryHandle::open(".");
  return probe &&
         DirectoryHandle::open(listersDescriptorPath(listerThread_, probe->descriptor())).handle;
}

OwnDescriptorTable::OwnDescriptorTable(int listerThread) : listerThread_(listerThread) {
#if defined(__linux__) && !defined(ZEPH_THREAD_SANITIZER)
  if (reachesListersDescriptors()) separate_ = ::unshare(CLONE_FILES) == 0;
#endif
}

const DirectoryHandle* OwnDescriptorTable::reopen(
    const std::shared_ptr<const DirectoryHandle>& directory) {
  if (!separate_) return directory.get();
  bool known =
      !listed_.owner_before(directory) && !directory.owner_before(listed_) && !listed_.expired();
  if (!known) {
    listed_ = directory;
    reopened_.reset();
    reopened_ =
        DirectoryHandle::open(listersDescriptorPath(listerThread_, directory->descriptor())).handle;
  }
  return reopened_ ? &*reopened_ : nullptr;
}

}  // namespace zeph::platform
