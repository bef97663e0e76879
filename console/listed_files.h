#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/scan_report.h"
#include "console/scanner.h"
#include "platform/path_list.h"

namespace zeph {

// Hands out the entries of a list one at a time; nothing at its end.
using PathSource = std::function<std::optional<platform::ListEntry>()>;

// Identifies one file by its path.
using IdentifyPath = std::function<IdentifyResult(const std::string& path)>;

// Identifies every path `nextPath` hands out, each as it stands (no wild cards, no recursion),
// and tells the report with the path as both name and path, so a text line shows it as listed.
// Empty entries and directories are passed over; every other entry gives one report, and one
// that cannot be a path (over-long, or holding a NUL) is a file that cannot be opened.
// `filesFound` counts the files reported.
ScanOutcome reportListedFiles(const PathSource& nextPath, const IdentifyPath& identify,
                              ScanReport& report, std::int32_t& filesFound);

}  // namespace zeph
