#include "console/scanner.h"

#include <algorithm>
#include <optional>
#include <thread>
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

namespace {

// Files handed to the pool at once, at most.
constexpr std::size_t kFilesHandedOverTogether = 16;

}  // namespace

int defaultScanThreads() {
  constexpr int kThreadsPerCore = 16;
  constexpr int kFewest = 16;
  constexpr int kMost = 128;
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores * kThreadsPerCore, kFewest, kMost);
}

Scanner::Scanner(const ScanOptions& options, FileIdentifier identify, ScanReport& report)
    : options_(options), report_(report), identify_(std::move(identify)) {}

Scanner::Scanner(const ScanOptions& options, const IdentifierMaker& makeIdentifier, int threads,
                 ScanReport& report)
    : options_(options), report_(report) {
  if (threads <= 1) {
    identify_ = makeIdentifier();
    return;
  }
  pool_ = std::make_unique<IdentifyPool>(makeIdentifier, threads);
  // Enough files ahead that the threads stay busy while the walk lists the next directories.
  window_ = static_cast<std::size_t>(threads) * kFilesAheadPerThread;
  submitEvery_ = std::clamp<std::size_t>(window_ / 4, 1, kFilesHandedOverTogether);
}

Scanner::~Scanner() = default;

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
    if (levels.empty()) return reportAll() ? ScanOutcome::completed : ScanOutcome::stopped;
    Level& level = levels.back();
    path.resize(level.prefixLength);
    path += std::exchange(level.subdirectories[level.next++], std::string());
    path += '/';
    depth = level.depth + 1;
  }
}

bool Scanner::scanDirectory(const std::string& prefix, std::span<const std::string> masks) {
  pending_.push_back({true, prefix, {}});
  if (!reportWithinWindow()) return false;
  listing_ = Listing{};
  for (const std::string& mask : masks) {
    if (!scanMask(prefix, mask)) return false;
  }
  return true;
}

Scanner::Listing Scanner::listed(const std::string& directory, std::string_view mask) {
  Listing listing{true, directory, nullptr, {}};
  std::optional<platform::DirectoryHandle> opened = platform::DirectoryHandle::open(directory);
  if (!opened) return listing;
  auto handle = std::make_shared<platform::DirectoryHandle>(std::move(*opened));
  listing.entries = handle->list(mask);
  listing.directory = std::move(handle);
  return listing;
}

const Scanner::Listing& Scanner::listingOf(const std::string& prefix) {
  if (!listing_.listed || listing_.prefix != prefix) listing_ = listed(prefix, "*");
  return listing_;
}

bool Scanner::scanMask(const std::string& prefix, std::string_view mask) {
  SearchPath search = splitSearchPath(prefix, mask);
  // A mask without a directory part takes its files from the walk's own listing, which also
  // gives the sub-directories: each directory is read once.
  Listing other;
  if (search.directory != prefix) other = listed(search.directory, search.namePattern);
  const Listing& listing = search.directory != prefix ? other : listingOf(prefix);
  if (!listing.directory) return true;
  for (const platform::DirectoryEntry& entry : listing.entries) {
    if (entry.isDirectory || !platform::matchesMask(entry.name, search.namePattern)) continue;
    std::string filePath = search.directory + entry.name;
    if (!platform::pathFitsSystem(filePath)) continue;
    if (!fileFound(listing.directory, entry, std::move(filePath))) return false;
  }
  if (!pool_) return true;
  submitWaiting();
  return reportWithinWindow();
}

bool Scanner::fileFound(const std::shared_ptr<const platform::DirectoryHandle>& directory,
                        const platform::DirectoryEntry& entry, std::string path) {
  Pending file{false, entry.name, std::move(path)};
  // What the listing already knows is no regular file is never opened: no FIFO can block the
  // scan, and no device is touched.
  if (!entry.isRegularFile) {
    file.result = {IdentifyCode::cannotOpen, nullptr};
  } else if (pool_) {
    file.identifying = true;
    unsubmitted_.push_back({directory, std::move(file.text), std::move(file.path)});
  } else {
    file.result = identify_(FoundFile{*directory, file.text, file.path});
  }
  pending_.push_back(std::move(file));
  if (unsubmitted_.size() >= submitEvery_) {
    submitWaiting();
  } else if (pool_ && pending_.size() <= window_) {
    return true;  // results are collected when the next files are handed over
  }
  return reportWithinWindow();
}

void Scanner::submitWaiting() {
  if (!unsubmitted_.empty()) pool_->submit(unsubmitted_);
}

// Keeps at most the window waiting (none without a pool), and tells the report everything at
// the front whose result is known, so that lines appear as soon as the files before them are
// done.
bool Scanner::reportWithinWindow() {
  while (pending_.size() > window_) {
    if (!reportOldest()) return false;
  }
  while (!pending_.empty()) {
    Pending& oldest = pending_.front();
    if (oldest.identifying && !takeIdentified(oldest, false)) break;
    if (!reportOldest()) return false;
  }
  return true;
}

bool Scanner::takeIdentified(Pending& file, bool wait) {
  if (identified_.empty()) {
    if (wait) {
      identified_.push_back(pool_->takeOldest());
    } else {
      pool_->takeIdentified(identified_);
      if (identified_.empty()) return false;
    }
  }
  IdentifiedFile& identified = identified_.front();
  file.text = std::move(identified.file.name);
  file.path = std::move(identified.file.path);
  file.result = identified.result;
  file.identifying = false;
  identified_.pop_front();
  return true;
}

bool Scanner::reportAll() {
  while (!pending_.empty()) {
    if (!reportOldest()) return false;
  }
  return true;
}

bool Scanner::reportOldest() {
  Pending oldest = std::move(pending_.front());
  pending_.pop_front();
  if (oldest.isDirectory) {
    return report_.directoryStarted(oldest.text) == ReportAction::proceed;
  }
  if (oldest.identifying) {
    submitWaiting();
    takeIdentified(oldest, true);
  }
  ScannedFile file{oldest.text, oldest.path, oldest.result};
  if (report_.fileIdentified(file) == ReportAction::stop) return false;
  ++filesFound_;
  return true;
}

std::vector<std::string> Scanner::subdirectoriesToScan(const std::string& prefix, int depth) {
  std::vector<std::string> names;
  if (options_.recursionDepth != 0 && depth >= options_.recursionDepth) return names;
  for (const platform::DirectoryEntry& entry : listingOf(prefix).entries) {
    // A link to a directory is never followed down, so link cycles cannot trap the walk.
    if (!entry.isDirectory || entry.isSymlink || entry.name == "." || entry.name == "..") continue;
    // A directory whose path the system cannot take is passed over, announcement included.
    if (!platform::pathFitsSystem(prefix + entry.name + "/")) continue;
    names.push_back(entry.name);
  }
  return names;
}

}  // namespace zeph
