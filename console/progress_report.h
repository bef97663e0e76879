#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "console/scan_report.h"

namespace zeph {

// Passes every report on to another and keeps one self-updating line on `terminal` (standard error
// on a terminal, while the results go to a file or a pipe): files identified, directories left,
// files per second. It is redrawn at most every kProgressInterval, taken away before anything
// else is said on the terminal, and erased at the end, so it never stays among the messages.
class ProgressReport final : public ScanReport {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kProgressInterval{250};

  ProgressReport(ScanReport& report, std::ostream& terminal, Clock clock);
  ~ProgressReport() override;
  ProgressReport(const ProgressReport&) = delete;
  ProgressReport& operator=(const ProgressReport&) = delete;

  // Where the count of directories the walk has still to enter comes from; none: not shown.
  void countDirectoriesWith(std::function<std::int64_t()> directoriesLeft) {
    directoriesLeft_ = std::move(directoriesLeft);
  }

  ReportAction directoryStarted(const std::string& prefix) override;
  ReportAction fileIdentified(const FoundFile& file) override;
  ReportAction directoryUnreadable(const std::string& directory, int error) override;
  void scanFinished(std::int32_t filesFound) override;

 private:
  void showWhenDue();
  void erase();

  ScanReport& report_;
  std::ostream& terminal_;
  Clock clock_;
  std::function<std::int64_t()> directoriesLeft_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastShown_;
  std::int64_t files_ = 0;
  bool shown_ = false;
};

}  // namespace zeph
