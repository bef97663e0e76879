#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/scan_options.h"
#include "console/scan_report.h"
#include "identify/identify_result.h"

namespace zeph {

// How a scan ended: every mask walked, or the report stopped it ("q" at the pager, lost output).
enum class ScanOutcome { completed, stopped };

// Identifies one file by its path.
using FileIdentifier = std::function<IdentifyResult(const std::string& path)>;

// Walks file masks directory by directory, identifies every file found and tells the report.
class Scanner {
 public:
  Scanner(const ScanOptions& options, FileIdentifier identify, ScanReport& report);

  // Reports every file that one of `masks` matches in the directory `prefix` (empty, or ending
  // in "/"), then, as deep as `recursionDepth` allows, in each sub-directory, depth first; all
  // masks of a directory come before its sub-directories. `depth` is the level of `prefix`: 1
  // for the starting directory.
  ScanOutcome scanMasks(const std::string& prefix, std::span<const std::string> masks, int depth);

  // Files reported so far.
  std::int32_t filesFound() const { return filesFound_; }

 private:
  bool scanDirectory(const std::string& prefix, std::span<const std::string> masks);
  bool scanMask(const std::string& prefix, std::string_view mask);
  std::vector<std::string> subdirectoriesToScan(const std::string& prefix, int depth) const;

  const ScanOptions& options_;
  FileIdentifier identify_;
  ScanReport& report_;
  std::int32_t filesFound_ = 0;
};

}  // namespace zeph
