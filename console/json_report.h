#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "console/console_session.h"
#include "console/json_writer.h"
#include "console/scan_report.h"
#include "formats/format_catalogue.h"

namespace zeph {

// The results as JSON Lines, one object per file on standard output:
//   {"path":…,"result":…,"format":…,"extension":…,"group":…,"text":…,"mime":…}
// with "charset":… after "mime" for a text whose charset is known, and, for a doubtful match of a
// pattern format, "missing": [{"offset":N,"size":N},…], the optional patterns the identified bytes
// do not hold (a window with "end":N, its last offset, between the two). A directory that could not
// be read is a record of its own, its path ending in "/", with "result":"cannot open" and the
// reason in "error". Nothing else reaches standard output: "No files found!" goes to `messages`
// (standard error).
class JsonReport final : public ScanReport {
 public:
  JsonReport(ConsoleSession& console, const FormatCatalogue& catalogue, std::ostream& messages)
      : console_(console), catalogue_(catalogue), messages_(messages) {}

  ReportAction directoryStarted(const std::string&) override { return ReportAction::proceed; }
  ReportAction fileIdentified(const FoundFile& file) override;
  ReportAction directoryUnreadable(const std::string& directory, int error) override;
  void scanFinished(std::int32_t filesFound) override;

 private:
  C1Controls c1Controls() const;
  ReportAction writeRecord(std::string line);
  ConsoleSession& console_;
  const FormatCatalogue& catalogue_;
  std::ostream& messages_;
};

}  // namespace zeph
