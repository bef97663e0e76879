#include "console/csv_report.h"

#include "console/result_record.h"

namespace zeph {

namespace {

constexpr std::string_view kRowEnd = "\r\n";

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
void CsvReport::writeHeaderOnce() {
  if (headerWritten_) return;
  headerWritten_ = true;
  console_.out() << kCsvHeader << kRowEnd;
}

ReportAction CsvReport::fileIdentified(const FoundFile& file) {
  writeHeaderOnce();
  // On a terminal nobody parses the table, and a name must not send escape sequences to it.
  // A row goes to the stream in one piece, line end included, so that it is never cut.
  std::string row = console_.displayText(csvRow(makeResultRecord(file.path, file.result, catalogue_)));
  row += kRowEnd;
  console_.out().write(row.data(), static_cast<std::streamsize>(row.size()));
  return console_.outputHealthy() ? ReportAction::proceed : ReportAction::stop;
}

ReportAction CsvReport::directoryUnreadable(const std::string& directory, int error) {
  tellUnreadable(messages_, directory, error);
  writeHeaderOnce();
  std::string_view shown = shownDirectory(directory);
  ResultRecord record = makeResultRecord(shown, {IdentifyCode::cannotOpen}, catalogue_);
  record.text = kUnreadableDirectoryText;
  console_.out() << console_.displayText(csvRow(record)) << kRowEnd;
  return console_.outputHealthy() ? ReportAction::proceed : ReportAction::stop;
}

void CsvReport::scanFinished(std::int32_t filesFound) {
  writeHeaderOnce();
  if (filesFound == 0) messages_ << "No files found!" << std::endl;
}

}  // namespace zeph
