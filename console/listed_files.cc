#include "console/listed_files.h"

#include <cerrno>

#include "platform/files.h"

namespace zeph {

namespace {

// A NUL ends a path for the system, so the bytes after it would name another file.
bool canBeAPath(const platform::ListEntry& entry) {
  return !entry.overLong && entry.path.find('\0') == std::string::npos;
}

}  // namespace

ScanOutcome reportListedFiles(const PathSource& nextPath, const IdentifyPath& identify,
                              ScanReport& report, std::int32_t& filesFound) {
  while (std::optional<platform::ListEntry> entry = nextPath()) {
    const std::string& path = entry->path;
    if (path.empty()) continue;
    // A path that cannot reach the system names no file there.
    IdentifyResult result{IdentifyCode::cannotOpen};
    result.error = entry->overLong ? ENAMETOOLONG : ENOENT;
    if (canBeAPath(*entry)) {
      if (platform::isDirectory(path)) continue;
      result = identify(path);
    }
    FoundFile file{path, path, result, {}};
    if (report.fileIdentified(file) == ReportAction::stop) return ScanOutcome::stopped;
    ++filesFound;
  }
  return ScanOutcome::completed;
}

}  // namespace zeph
