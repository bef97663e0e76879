#include "console/listed_files.h"

#include "platform/files.h"

namespace zeph {

ScanOutcome reportListedFiles(const PathSource& nextPath, const PathIdentifier& identify,
                              ScanReport& report, std::int32_t& filesFound) {
  while (std::optional<std::string> path = nextPath()) {
    if (path->empty() || platform::isDirectory(*path)) continue;
    ScannedFile file{*path, *path, identify(*path)};
    if (report.fileIdentified(file) == ReportAction::stop) return ScanOutcome::stopped;
    ++filesFound;
  }
  return ScanOutcome::completed;
}

}  // namespace zeph
