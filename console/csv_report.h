#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console_session.h"
#include "console/scan_report.h"
#include "formats/format_catalogue.h"

namespace zeph {

// New columns go at the end, so that readers by position keep working.
inline constexpr std::string_view kCsvHeader = "path,result,format,extension,group,text,mime";

// The results as CSV (RFC 4180: CR LF line ends, a field holding a comma, a quote, CR or LF
// quoted with its quotes doubled): the header row, then one row per file. A missing format,
// extension or MIME type is an empty field. A directory that could not be read is a row of its own,
// its path ending in "/" and its result "cannot open". Nothing else reaches standard output: "No
// files found!" goes to `messages` (standard error).
class CsvReport final : public ScanReport {
 public:
  CsvReport(ConsoleSession& console, const FormatCatalogue& catalogue, std::ostream& messages)
      : console_(console), catalogue_(catalogue), messages_(messages) {}

  ReportAction directoryStarted(const std::string&) override { return ReportAction::proceed; }
  ReportAction fileIdentified(const FoundFile& file) override;
  ReportAction directoryUnreadable(const std::string& directory, int error) override;
  void scanFinished(std::int32_t filesFound) override;

 private:
  void writeHeaderOnce();

  ConsoleSession& console_;
  const FormatCatalogue& catalogue_;
  std::ostream& messages_;
  bool headerWritten_ = false;
};

}  // namespace zeph
