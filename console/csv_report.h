#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "console/console_session.h"
#include "console/record_report.h"
#include "formats/format_catalogue.h"

namespace zeph {

// New columns go at the end, so that readers by position keep working.
inline constexpr std::string_view kCsvHeader = "path,result,format,extension,group,text,mime";
inline constexpr std::string_view kCsvRowEnd = "\r\n";

// The results as CSV (RFC 4180: CR LF line ends, a field holding a comma, a quote, CR or LF
// quoted with its quotes doubled): the header row, then one row per file. A missing format,
// extension or MIME type is an empty field. A directory that could not be read is a row of its own,
// its path ending in "/" and its result "cannot open". Nothing else reaches standard output: "No
// files found!" goes to `messages` (standard error).
class CsvReport final : public RecordReport {
 public:
  CsvReport(ConsoleSession& console, const FormatCatalogue& catalogue, std::ostream& messages)
      : RecordReport(console, catalogue, messages, kCsvRowEnd) {}

 private:
  void writePreamble() override;
  std::string fileRecord(const FoundFile& file, const ResultRecord& record) override;
  std::string directoryRecord(const ResultRecord& record, int error) override;

  bool headerWritten_ = false;
};

}  // namespace zeph
