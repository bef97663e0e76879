/*
 * Opens a directory and lists entries matching a mask, giving nothing when the open fails or the
 * listing reports an error.
 */
#include "support/directory_listing.h"

namespace zeph::testing {

std::optional<std::vector<platform::DirectoryEntry>> listDirectory(const std::string& directory,
                                                                   std::string_view mask) {
  platform::Opened<platform::DirectoryHandle> handle = platform::DirectoryHandle::open(directory);
  if (!handle) return std::nullopt;
  std::vector<platform::DirectoryEntry> entries = handle->list(mask);
  if (handle->listError() != 0) return std::nullopt;
  return entries;
}

}  // namespace zeph::testing
