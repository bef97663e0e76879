#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/directory.h"

namespace zeph::platform {

// Which thread of the process this is, as the system numbers them.
int currentThreadId();

// How many descriptors the process may have open at once (its soft limit); a large number when
// there is no limit.
std::size_t openDescriptorLimit();

// Gives the thread that makes it a descriptor table of its own, for opening files of directories
// that another thread, the lister, opened and listed. Opens and closes from several threads in
// one shared table take one lock and move reference counts from core to core; a scan of cached
// files spends about a tenth of its system time on that. Where the system cannot do this (it is
// Linux's, and needs /proc to reach the lister's descriptors), the thread keeps the shared table
// and nothing changes.
//
// Make it, use it and destroy it on one thread.
class OwnDescriptorTable {
 public:
  // Whether this build separates tables where the system can: Linux's, and not under
  // ThreadSanitizer, which keeps one table of descriptors for the whole process and would take
  // descriptors of one number in two tables for one descriptor used without a lock.
  static const bool kSeparable;

  explicit OwnDescriptorTable(int listerThread);
  OwnDescriptorTable(const OwnDescriptorTable&) = delete;
  OwnDescriptorTable& operator=(const OwnDescriptorTable&) = delete;

  // Whether this thread has a table of its own.
  bool separate() const { return separate_; }

  // A handle this thread may open files of `directory` through: the lister's own with a shared
  // table, else the same directory (not merely one of the same name) opened anew through the
  // lister's descriptor, kept until another directory is asked for. Nothing when it cannot be
  // opened. Valid until the next call.
  const DirectoryHandle* reopen(const std::shared_ptr<const DirectoryHandle>& directory);

 private:
  bool reachesListersDescriptors() const;

  int listerThread_;
  bool separate_ = false;
  // The lister's handle last reopened, only to know it again: a weak reference, so that the
  // lister's handle is never closed on this thread, in a table where its number means nothing,
  // and so that no other handle can take its place while it is remembered.
  std::weak_ptr<const DirectoryHandle> listed_;
  std::optional<DirectoryHandle> reopened_;
};

}  // namespace zeph::platform
