#include "console/scanner.h"

#include <optional>
#include <utility>
#include <vector>

#include "identify/identify_file.h"
#include "platform/directory.h"
#include "platform/paths.h"
#include "platform/text.h"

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

bool isRecordResult(const IdentifyResult& result) {
  return result.record != nullptr &&
         (result.code == IdentifyCode::identified || result.code == IdentifyCode::questionable);
}

}  // namespace

std::string resultText(const IdentifyResult& result) {
  if (result.code == IdentifyCode::cannotOpen) return "! can not open file !";
  if (!isRecordResult(result)) return "Unknown format";
  std::string text(result.record->nameText());
  std::string_view extension = result.record->extensionText();
  if (!extension.empty()) text.append(" (").append(extension).append(")");
  if (result.code == IdentifyCode::questionable) text += " (?)";
  return text;
}

Scanner::Scanner(ConsoleSession& console, const ScanOptions& options, FormatDatabase& database)
    : Scanner(console, options, database,
              [&database](const std::string& path) { return identifyFile(database, path); }) {}

Scanner::Scanner(ConsoleSession& console, const ScanOptions& options, FormatDatabase& database,
                 FileIdentifier identify)
    : console_(console), options_(options), database_(database), identify_(std::move(identify)) {}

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
    if (!scanDirectory(path, masks)) return ScanOutcome::quit;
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
  if (options_.recursionDepth >= 0) announceDirectory(prefix);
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
    if (console_.pauseIfPageFull() == PagerResult::quit) return false;
    writeResultLine(entry.name, identify_(filePath));
  }
  return true;
}

void Scanner::announceDirectory(const std::string& prefix) {
  console_.setLineColor(kNeutralAttribute);
  std::string current = platform::currentDirectory();
  if (!current.empty() && !platform::isPathSeparator(current.back())) current += '/';
  console_.out() << "-- scanning " << console_.displayText(current) << console_.displayText(prefix)
                 << std::endl;
  ++console_.lineCounter;
}

void Scanner::writeResultLine(std::string_view name, const IdentifyResult& result) {
  console_.setLineColor(groupAttribute(result));
  std::string shown = console_.displayText(name);
  std::ostream& out = console_.out();
  out << shown;
  if (options_.nameWidth > 0 &&
      platform::displayWidth(shown) < static_cast<std::size_t>(options_.nameWidth)) {
    out << std::string(static_cast<std::size_t>(options_.nameWidth) - platform::displayWidth(shown),
                       ' ');
  }
  out << options_.delimiter;
  ++filesFound_;
  ++console_.lineCounter;
  out << resultText(result) << std::endl;
}

std::int16_t Scanner::groupAttribute(const IdentifyResult& result) const {
  std::size_t group = isRecordResult(result) ? result.record->group : 0;
  if (group >= database_.groups.size()) group = 0;
  return database_.groups.empty() ? kNeutralAttribute : database_.groups[group].attribute;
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
