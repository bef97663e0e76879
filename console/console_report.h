#pragma once

#include <cstdint>
#include <string>

#include "console/console_session.h"
#include "console/scan_options.h"
#include "console/scan_report.h"
#include "formats/format_catalogue.h"

namespace zeph {

// The scan's results as coloured lines on the console: a "-- scanning " line for each directory
// of a recursive scan, one padded line per file with the pager's pauses, and at the end the
// "-- Finished --" pause and "No files found!" when nothing was found.
class ConsoleReport final : public ScanReport {
 public:
  // Directories that cannot be read are named on `errors` (standard error, made safe for a
  // terminal by whoever gives it), apart from the lines.
  ConsoleReport(ConsoleSession& console, const ScanOptions& options,
                const FormatCatalogue& catalogue, std::ostream& errors)
      : console_(console), options_(options), catalogue_(catalogue), errors_(errors) {}

  ReportAction directoryStarted(const std::string& prefix) override;
  ReportAction fileIdentified(const FoundFile& file) override;
  ReportAction directoryUnreadable(const std::string& directory, int error) override;
  void scanFinished(std::int32_t filesFound) override;

 private:
  // Puts the result line of a file into `line_`.
  void composeResultLine(std::string_view name, const IdentifyResult& result);
  // Writes `line_` in `attribute`, after the pager's pause when the page is full.
  ReportAction writePagedLine(std::int16_t attribute);
  void pauseWhenFinished();
  // Adds text from outside as the output may take it.
  void appendShown(std::string& line, std::string_view text) const;

  ConsoleSession& console_;
  const ScanOptions& options_;
  const FormatCatalogue& catalogue_;
  std::ostream& errors_;
  // The line being written and its result text, kept from line to line: one write a line, no
  // allocation.
  std::string line_;
  std::string result_;
};

}  // namespace zeph
