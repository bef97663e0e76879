#pragma once

#include <ostream>
#include <string>

#include "console/console_session.h"
#include "console/json_writer.h"
#include "console/record_report.h"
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
class JsonReport final : public RecordReport {
 public:
  JsonReport(ConsoleSession& console, const FormatCatalogue& catalogue, std::ostream& messages)
      : RecordReport(console, catalogue, messages, "\n") {}

 private:
  std::string fileRecord(const FoundFile& file, const ResultRecord& record) override;
  std::string directoryRecord(const ResultRecord& record, int error) override;
  C1Controls c1Controls() const;
};

}  // namespace zeph
