#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"

namespace zeph::testing {

// DirectoryHandle::open and list in one: nothing when the directory cannot be listed.
std::optional<std::vector<platform::DirectoryEntry>> listDirectory(const std::string& directory,
                                                                   std::string_view mask);

}  // namespace zeph::testing
