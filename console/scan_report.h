#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/scan_options.h"
#include "identify/identify_result.h"
#include "library/found_file.h"
#include "library/result_model.h"

namespace zeph {

// Whether the walk goes on after a report: the user may end the run at a pager prompt.
enum class ReportAction { proceed, stop };

// What the walk tells whoever shows its results, in the order of the walk. The walk knows
// nothing of how a result looks; each output form is one implementation.
class ScanReport {
 public:
  virtual ~ScanReport() = default;

  // The files of the directory `prefix` (empty, or ending in "/") come next.
  virtual ReportAction directoryStarted(const std::string& prefix) = 0;
  // `file` was identified (its directory no longer held).
  virtual ReportAction fileIdentified(const FoundFile& file) = 0;
  // The directory `directory` (a prefix: empty, or ending in "/") could not be read, or was read
  // only in part, for the reason `error` (an errno value): files in it may be missing.
  virtual ReportAction directoryUnreadable(const std::string& directory, int error) = 0;
  // The run's scans are over, none stopped; `filesFound` files were reported in all.
  virtual void scanFinished(std::int32_t filesFound) = 0;
};

// The result text of a line as `content` asks: the text form (see the library's resultText), or
// the format's MIME type (" (?)" left out), followed for a text by "; charset=NAME" when the
// parameters are asked for and the charset is known; a file that cannot be opened keeps its
// reason.
std::string resultText(const IdentifyResult& result, ResultContent content);
// The same, added to the end of `text`.
void appendResultText(std::string& text, const IdentifyResult& result, ResultContent content);

// How a directory is named where the walk reports it: its prefix, or "." for the starting one.
std::string_view shownDirectory(const std::string& prefix);

// The result text of a directory that could not be read, in the records that stand for it.
inline constexpr std::string_view kUnreadableDirectoryText = "! can not read directory !";

// Says on `errors` that the directory could not be read, and why: "zeph: DIRECTORY: REASON".
void tellUnreadable(std::ostream& errors, const std::string& directory, int error);

// Passes every report on to another, counting what could not be read: files that could not be
// opened and directories that could not be listed. With `errors`, each file that could not be
// opened is named there too, with the reason: "zeph: PATH: REASON".
class FailureTally final : public ScanReport {
 public:
  explicit FailureTally(ScanReport& report, std::ostream* errors = nullptr)
      : report_(report), errors_(errors) {}

  ReportAction directoryStarted(const std::string& prefix) override {
    return report_.directoryStarted(prefix);
  }
  ReportAction fileIdentified(const FoundFile& file) override;
  ReportAction directoryUnreadable(const std::string& directory, int error) override {
    ++failures_;
    return report_.directoryUnreadable(directory, error);
  }
  void scanFinished(std::int32_t filesFound) override { report_.scanFinished(filesFound); }

  std::int32_t failures() const { return failures_; }

 private:
  ScanReport& report_;
  std::ostream* errors_;
  std::int32_t failures_ = 0;
};

}  // namespace zeph
