#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "driver/switches.h"

namespace zeph {

// Tokens of the configuration file longer than this are bad switches.
inline constexpr std::size_t kMaxConfigTokenLength = 259;
// A configuration file larger than this is refused unread: any folder a user scans may hold one,
// and a few lines of switches never come near it.
inline constexpr std::uint64_t kMaxConfigFileSize = std::uint64_t{1} << 20;

// Reads the configuration file `name` from the current directory or else from
// `programDirectory` (which ends in "/" or is empty) and applies its switches. A missing file is
// fine. On a bad switch, an unclosed quote or a file larger than kMaxConfigFileSize, writes the
// message (naming the file by `name`) and an empty line to `out` and returns false; the tokens
// before it stay applied.
bool readConfigFile(const std::string& name, SwitchContext& context, std::ostream& out,
                    const std::string& programDirectory);

// Applies the switches of a configuration file's `content`, as readConfigFile does once it has
// found the file; `name` is the name its messages show.
bool applyConfigText(const std::string& name, std::string_view content, SwitchContext& context,
                     std::ostream& out);

}  // namespace zeph
