#include "console/csv_report.h"

namespace zeph {

namespace {

// One field as RFC 4180 writes it: quoted, its quotes doubled, when it holds a comma, a quote,
// CR or LF.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string csvRow(const ResultRecord& record) {
  std::string row = csvField(record.path);
  for (std::string_view field :
       {record.result, record.format.value_or(""), record.extension.value_or(""), record.group,
        std::string_view(record.text), record.mime.value_or("")}) {
    row += ',';
    row += csvField(field);
  }
  return row;
}

}  // namespace

// Written with the first row, or at the end when there is none, so a run with no files still
// gives a valid table.
void CsvReport::writePreamble() {
  if (headerWritten_) return;
  headerWritten_ = true;
  console_.out() << kCsvHeader << kCsvRowEnd;
}

// On a terminal nobody parses the table, and a name must not send escape sequences to it.
std::string CsvReport::fileRecord(const FoundFile&, const ResultRecord& record) {
  return console_.displayText(csvRow(record));
}

std::string CsvReport::directoryRecord(const ResultRecord& record, int) {
  return console_.displayText(csvRow(record));
}

}  // namespace zeph
