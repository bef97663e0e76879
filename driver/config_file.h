#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/option_table.h"
#include "platform/ownership.h"

namespace zeph {

// Tokens of the configuration file longer than this are bad switches.
inline constexpr std::size_t kMaxConfigTokenLength = 259;
// A configuration file larger than this is refused unread: any directory a user scans may hold one,
// and a few lines of switches never come near it.
inline constexpr std::uint64_t kMaxConfigFileSize = std::uint64_t{1} << 20;

// A configuration file passed over because another user owns it, or others could write it (see
// platform::checkOwnFile): its switches would decide what the run does, even for root.
struct IgnoredConfigFile {
  std::string path;
  platform::OwnershipCheck check;
};

// How reading the configuration file ended.
struct ConfigFileRead {
  bool good = true;  // false once an error message was written
  std::vector<IgnoredConfigFile> ignored;
};

// Reads the configuration file `name` from the first of `directories` (absolute and ending in "/";
// an empty one stands for none) that holds one the ownership rule trusts, and applies its
// switches; the untrusted ones before it are passed over and listed. A missing file is fine. On a
// bad switch, an unclosed quote or a file larger than kMaxConfigFileSize, writes the message
// (naming the file by `name`) and an empty line to `out` and is not good; the tokens before it
// stay applied.
ConfigFileRead readConfigFile(const std::string& name, std::span<const std::string> directories,
                              SwitchContext& context, std::ostream& out);

// Applies the switches of a configuration file's `content`, as readConfigFile does once it has
// found the file; `name` is the name its messages show.
bool applyConfigText(const std::string& name, std::string_view content, SwitchContext& context,
                     std::ostream& out);

}  // namespace zeph
