#include "console/scanner.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/directory.h"
#include "platform/paths.h"

namespace zeph {

namespace {

struct SearchPath {
  std::string directory;
  std::string_view namePattern;
};

// Splits prefix + mask into the directory to list and the wild-card pattern of names. A "\" in
// the mask's directory part is written as "/", and a mask whose only separator is its first
// character searches the root, so that the directory joined with a found name names that file.
SearchPath splitSearchPath(const std::string& prefix, std::string_view mask) {
  std::size_t namePart = platform::fileNamePart(mask);
  if (namePart == 0 && !mask.empty() && platform::isPathSeparator(mask.front())) namePart = 1;
  SearchPath search{prefix, mask.substr(namePart)};
  for (char c : mask.substr(0, namePart)) {
    search.directory += platform::isPathSeparator(c) ? '/' : c;
  }
  return search;
}

}  // namespace

Scanner::Scanner(const ScanOptions& options, FileIdentifier identify, ScanReport& report)
    : options_(options), identify_(std::move(identify)), report_(report) {}

ScanOutcome Scanner::scanMasks(const std::string& prefix, std::span<const std::string> masks,
                               int depth) {
  // The walk keeps its own stack instead of recursing, so a tree of any depth costs one small
  // record per level: the sub-directories still to visit there.
  struct Level {
    std::size_t prefixLength;
    int depth;
    std::vector<std::string> subdirectories;
    std::size_t next = 0;
  };
  std::vector<Level> levels;
  std::string path = prefix;
  for (;;) {
    if (!scanDirectory(path, masks)) return ScanOutcome::stopped;
    levels.push_back({path.size(), depth, subdirectoriesToScan(path, depth)});
    while (!levels.empty() && levels.back().next == levels.back().subdirectories.size()) {
      levels.pop_back();
    }
    if (levels.empty()) return ScanOutcome::completed;
    Level& level = levels.back();
    path.resize(level.prefixLength);
    path += std::exchange(level.subdirectories[level.next++], std::string());
    path += '/';
    depth = level.depth + 1;
  }
}

bool Scanner::scanDirectory(const std::string& prefix, std::span<const std::string> masks) {
  if (report_.directoryStarted(prefix) == ReportAction::stop) return false;
  for (const std::string& mask : masks) {
    if (!scanMask(prefix, mask)) return false;
  }
  return true;
}

bool Scanner::scanMask(const std::string& prefix, std::string_view mask) {
  SearchPath search = splitSearchPath(prefix, mask);
  std::optional<std::vector<platform::DirectoryEntry>> entries =
      platform::listDirectory(search.directory, search.namePattern);
  if (!entries) return true;
  std::string filePath;
  for (const platform::DirectoryEntry& entry : *entries) {
    if (entry.isDirectory) continue;
    filePath = search.directory + entry.name;
    if (!platform::pathFitsSystem(filePath)) continue;
    ScannedFile file{entry.name, filePath, identify_(filePath)};
    if (report_.fileIdentified(file) == ReportAction::stop) return false;
    ++filesFound_;
  }
  return true;
}

std::vector<std::string> Scanner::subdirectoriesToScan(const std::string& prefix, int depth) const {
  std::vector<std::string> names;
  if (options_.recursionDepth != 0 && depth >= options_.recursionDepth) return names;
  std::optional<std::vector<platform::DirectoryEntry>> entries =
      platform::listDirectory(prefix, "*");
  if (!entries) return names;
  for (platform::DirectoryEntry& entry : *entries) {
    // A link to a directory is never followed down, so link cycles cannot trap the walk.
    if (!entry.isDirectory || entry.isSymlink || entry.name == "." || entry.name == "..") continue;
    // A directory whose path the system cannot take is passed over, announcement included.
    if (!platform::pathFitsSystem(prefix + entry.name + "/")) continue;
    names.push_back(std::move(entry.name));
  }
  return names;
}

}  // namespace zeph
