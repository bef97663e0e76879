#include "platform/ownership.h"

namespace zeph::platform {

namespace {

// The POSIX mode bits the rule looks at; their values are fixed by the standard.
constexpr std::uint32_t kGroupWritable = 0020;
constexpr std::uint32_t kOthersWritable = 0002;
constexpr std::uint32_t kSticky = 01000;
constexpr std::uint32_t kRoot = 0;

}  // namespace

bool entryTrusted(EntryRole role, EntryStatus entry, std::uint32_t effectiveUser) {
  if (entry.owner != effectiveUser && entry.owner != kRoot) return false;
  if (role == EntryRole::link) return true;
  if ((entry.mode & (kGroupWritable | kOthersWritable)) == 0) return true;
  return role == EntryRole::directoryOnTheWay && entry.owner == kRoot &&
         (entry.mode & kSticky) != 0;
}

}  // namespace zeph::platform
