#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "identify/identify_result.h"
#include "library/result_model.h"

namespace zeph {

// One file the scan identified.
struct ScannedFile {
  // The name as the directory listed it.
  std::string_view name;
  // The path it was identified by: the directory part of the search joined with the name.
  std::string_view path;
  IdentifyResult result;
};

// Whether the walk goes on after a report: the user may end the run at a pager prompt.
enum class ReportAction { proceed, stop };

// What the walk tells whoever shows its results, in the order of the walk. The walk knows
// nothing of how a result looks; each output form is one implementation.
class ScanReport {
 public:
  virtual ~ScanReport() = default;

  // The files of the directory `prefix` (empty, or ending in "/") come next.
  virtual ReportAction directoryStarted(const std::string& prefix) = 0;
  virtual ReportAction fileIdentified(const ScannedFile& file) = 0;
  // The directory `directory` (a prefix: empty, or ending in "/") could not be read, or was read
  // only in part, for the reason `error` (an errno value): files in it may be missing.
  virtual ReportAction directoryUnreadable(const std::string& directory, int error) = 0;
  // The run's scans are over, none stopped; `filesFound` files were reported in all.
  virtual void scanFinished(std::int32_t filesFound) = 0;
};

// How a directory is named where the walk reports it: its prefix, or "." for the starting one.
std::string_view shownDirectory(const std::string& prefix);

// The result text of a directory that could not be read, in the records that stand for it.
inline constexpr std::string_view kUnreadableDirectoryText = "! can not read directory !";

// Says on `errors` that the directory could not be read, and why: "zeph: DIRECTORY: REASON".
void tellUnreadable(std::ostream& errors, const std::string& directory, int error);

}  // namespace zeph
