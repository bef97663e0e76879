/*
 * Turns each report event into one record, written whole to the console stream, and stops the scan
 * as soon as a write to the output has failed.
 */
#include "console/record_report.h"

namespace zeph {

ReportAction RecordReport::fileIdentified(const FoundFile& file) {
  writePreamble();
  return writeRecord(fileRecord(file, makeResultRecord(file.path, file.result, catalogue_)));
}

ReportAction RecordReport::directoryUnreadable(const std::string& directory, int error) {
  tellUnreadable(messages_, directory, error);
  writePreamble();
  ResultRecord record =
      makeResultRecord(shownDirectory(directory), {IdentifyCode::cannotOpen}, catalogue_);
  record.text = kUnreadableDirectoryText;
  return writeRecord(directoryRecord(record, error));
}

void RecordReport::scanFinished(std::int32_t filesFound) {
  writePreamble();
  if (filesFound == 0) messages_ << "No files found!" << std::endl;
}

ReportAction RecordReport::writeRecord(std::string record) {
  record += recordEnd_;
  console_.out().write(record.data(), static_cast<std::streamsize>(record.size()));
  // Checked after every record, so a full disk or a closed pipe ends the walk at the next file.
  return console_.outputHealthy() ? ReportAction::proceed : ReportAction::stop;
}

}  // namespace zeph
