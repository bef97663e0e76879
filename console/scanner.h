#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_session.h"
#include "console/scan_options.h"
#include "formats/format_database.h"
#include "identify/identify_result.h"

namespace zeph {

// How a scan ended: every mask walked, or the user typed "q" at the pager (exit code 1).
enum class ScanOutcome { completed, quit };

// Identifies one file by its path; the scanner's own uses identifyFile.
using FileIdentifier = std::function<IdentifyResult(const std::string& path)>;

// The result text of a line: the reason there is no format, or the format's name, its
// extension in parentheses and " (?)" for a doubtful match.
std::string resultText(const IdentifyResult& result);

// Turns file masks into result lines, directory by directory, and counts them.
class Scanner {
 public:
  Scanner(ConsoleSession& console, const ScanOptions& options, FormatDatabase& database);
  Scanner(ConsoleSession& console, const ScanOptions& options, FormatDatabase& database,
          FileIdentifier identify);

  // Reports every file that one of `masks` matches in the directory `prefix` (empty, or ending
  // in "/"), then, as deep as `recursionDepth` allows, in each sub-directory, depth first; all
  // masks of a directory come before its sub-directories. `depth` is the level of `prefix`: 1
  // for the starting directory.
  ScanOutcome scanMasks(const std::string& prefix, std::span<const std::string> masks, int depth);

  // Result lines written so far.
  std::int32_t filesFound() const { return filesFound_; }

 private:
  bool scanDirectory(const std::string& prefix, std::span<const std::string> masks);
  bool scanMask(const std::string& prefix, std::string_view mask);
  void announceDirectory(const std::string& prefix);
  void writeResultLine(std::string_view name, const IdentifyResult& result);
  std::int16_t groupAttribute(const IdentifyResult& result) const;
  std::vector<std::string> subdirectoriesToScan(const std::string& prefix, int depth) const;

  ConsoleSession& console_;
  const ScanOptions& options_;
  FormatDatabase& database_;
  FileIdentifier identify_;
  std::int32_t filesFound_ = 0;
};

}  // namespace zeph
