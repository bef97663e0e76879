#include "console/progress_report.h"

namespace zeph {

namespace {

// Back to the line's start, and the rest of the line cleared.
constexpr std::string_view kEraseLine = "\r\x1b[K";

}  // namespace

ProgressReport::ProgressReport(ScanReport& report, std::ostream& terminal, Clock clock)
    : report_(report), terminal_(terminal), clock_(std::move(clock)) {
  started_ = clock_();
  lastShown_ = started_;
}

ProgressReport::~ProgressReport() {
  erase();
}

ReportAction ProgressReport::directoryStarted(const std::string& prefix) {
  showWhenDue();
  return report_.directoryStarted(prefix);
}

// A file that cannot be opened may be named on the terminal, which must not find the line there.
ReportAction ProgressReport::fileIdentified(const FoundFile& file) {
  ++files_;
  if (file.result.code == IdentifyCode::cannotOpen) erase();
  ReportAction action = report_.fileIdentified(file);
  showWhenDue();
  return action;
}

ReportAction ProgressReport::directoryUnreadable(const std::string& directory, int error) {
  erase();
  return report_.directoryUnreadable(directory, error);
}

void ProgressReport::scanFinished(std::int32_t filesFound) {
  erase();
  report_.scanFinished(filesFound);
}

void ProgressReport::showWhenDue() {
  auto now = clock_();
  if (now - lastShown_ < kProgressInterval) return;
  lastShown_ = now;
  double seconds = std::chrono::duration<double>(now - started_).count();
  std::string line(kEraseLine);
  line += "zeph: " + std::to_string(files_) + " files identified";
  if (directoriesLeft_) line += ", " + std::to_string(directoriesLeft_()) + " directories left";
  if (seconds > 0) {
    line += ", " + std::to_string(static_cast<std::int64_t>(files_ / seconds)) + " files/s";
  }
  terminal_ << line << std::flush;
  shown_ = true;
}

void ProgressReport::erase() {
  if (!shown_) return;
  terminal_ << kEraseLine << std::flush;
  shown_ = false;
}

}  // namespace zeph
