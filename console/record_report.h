#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console_session.h"
#include "console/result_record.h"
#include "console/scan_report.h"
#include "formats/format_catalogue.h"

namespace zeph {

// What the record outputs (JSON Lines, CSV) share: one record per found file and one per
// directory that could not be read (its path ending in "/", its result "cannot open", its text
// kUnreadableDirectoryText, the reason also told on `messages`), each written to the stream in
// one piece, line end included, so that it is never cut; "No files found!" on `messages`. Each
// form says how its records look.
class RecordReport : public ScanReport {
 public:
  ReportAction directoryStarted(const std::string&) final { return ReportAction::proceed; }
  ReportAction fileIdentified(const FoundFile& file) final;
  ReportAction directoryUnreadable(const std::string& directory, int error) final;
  void scanFinished(std::int32_t filesFound) final;

 protected:
  RecordReport(ConsoleSession& console, const FormatCatalogue& catalogue, std::ostream& messages,
               std::string_view recordEnd)
      : console_(console), catalogue_(catalogue), messages_(messages), recordEnd_(recordEnd) {}

  // Written before the first record, or at the end when there is none.
  virtual void writePreamble() {}
  // The record of a found file, without its line end.
  virtual std::string fileRecord(const FoundFile& file, const ResultRecord& record) = 0;
  // The record of a directory that could not be read for the reason `error` (an errno value).
  virtual std::string directoryRecord(const ResultRecord& record, int error) = 0;

  ConsoleSession& console_;

 private:
  ReportAction writeRecord(std::string record);

  const FormatCatalogue& catalogue_;
  std::ostream& messages_;
  std::string_view recordEnd_;
};

}  // namespace zeph
