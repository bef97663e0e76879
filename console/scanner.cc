#include "console/scanner.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/descriptor_table.h"
#include "platform/directory.h"
#include "platform/paths.h"
#include "platform/signals.h"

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
// The levels nearest the walk's position keep their directories open; those above let go of
// theirs and are reached again through ".." on the way back, so that a tree of any depth costs a
// bounded number of descriptors. The starting directory keeps its own.
constexpr std::size_t kLevelsKeptOpen = 16;
// Descriptors left for everything but the directories held for the pool: the walk's own levels,
// the standard streams, the output, the datafile and the file lists.
constexpr std::size_t kDescriptorsReserved = 64;

bool hasWildCards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

// Descriptors ran out: the walk waits for the files that hold directories open, then tries again.
bool outOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
}

// A mask's directory that is not there, or is a link the walk does not follow, holds no file the
// mask could name: nothing was lost.
bool holdsNothing(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// The pool's threads never take a termination signal, so that its cleanup runs on the thread
// that writes the output.
void startWithSignalsDeferred(const std::function<void()>& start) {
  platform::TerminationSignalsDeferred deferred;
  start();
}

}  // namespace

// A directory the walk has reached and not yet left.
struct Scanner::Level {
  std::size_t prefixLength;
  int depth;
  std::vector<std::string> subdirectories;
  std::size_t next = 0;
  // Null while the level is far above the walk's position, or when it could not be opened.
  std::shared_ptr<const platform::DirectoryHandle> directory;
  // Which directory the handle was, so that the one reached through ".." is known to be it.
  platform::DirectoryIdentity identity;
};

int defaultScanThreads() {
  constexpr int kThreadsPerCore = 16;
  constexpr int kFewest = 16;
  constexpr int kMost = 128;
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores * kThreadsPerCore, kFewest, kMost);
}

Scanner::Scanner(const ScanOptions& options, IdentifyFoundFile identify, ScanReport& report)
    : options_(options), report_(report), identify_(std::move(identify)) {}

Scanner::Scanner(const ScanOptions& options, const IdentifyFunctionMaker& makeIdentify, int threads,
                 ScanReport& report)
    : options_(options), report_(report) {
  // Under a low descriptor limit, threads that each hold a file open leave room for directories.
  std::size_t limit = platform::openDescriptorLimit();
  std::size_t spare = limit > kDescriptorsReserved ? limit - kDescriptorsReserved : 1;
  threads = std::min(threads, static_cast<int>(std::max<std::size_t>(1, spare / 4)));
  if (threads <= 1) {
    identify_ = makeIdentify();
    return;
  }
  pool_ =
      std::make_unique<IdentifyPool>(makeIdentify, PoolSettings{threads, startWithSignalsDeferred});
  // Enough files ahead that the threads stay busy while the walk lists the next directories.
  window_ = static_cast<std::size_t>(threads) * kFilesAheadPerThread;
  submitEvery_ = std::clamp<std::size_t>(window_ / 4, 1, kFilesHandedOverTogether);
  directoryBudget_ = std::max<std::size_t>(1, (spare - 2 * static_cast<std::size_t>(threads)) / 2);
}

Scanner::~Scanner() = default;

ScanOutcome Scanner::scanMasks(const std::string& prefix, std::span<const std::string> masks,
                               int depth) {
  // The walk keeps its own stack instead of recursing, so a tree of any depth costs one small
  // record per level: the sub-directories still to visit there.
  std::vector<Level> levels;
  std::string path = prefix;
  Listing listing{path, nullptr, {}};
  if (!openListing(listing, [&] { return platform::DirectoryHandle::open(prefix); })) {
    return ScanOutcome::stopped;
  }
  for (;;) {
    listing_ = std::move(listing);
    if (!scanDirectory(path, masks, depth)) return ScanOutcome::stopped;
    levels.push_back({path.size(), depth, subdirectoriesToScan(depth), 0, listing_.directory, {}});
    directoriesLeft_ += static_cast<std::int64_t>(levels.back().subdirectories.size());
    if (levels.size() > kLevelsKeptOpen + 1) {
      Level& distant = levels[levels.size() - kLevelsKeptOpen - 1];
      if (distant.directory) distant.identity = distant.directory->identity();
      distant.directory.reset();
    }
    if (!leaveFinishedLevels(levels, path)) return ScanOutcome::stopped;
    if (levels.empty()) return reportAll() ? ScanOutcome::completed : ScanOutcome::stopped;
    Level& level = levels.back();
    path.resize(level.prefixLength);
    std::string name = std::exchange(level.subdirectories[level.next++], std::string());
    --directoriesLeft_;
    path += name;
    path += '/';
    depth = level.depth + 1;
    listing = Listing{path, nullptr, {}};
    const platform::DirectoryHandle& parent = *level.directory;
    if (!openListing(listing, [&] { return platform::DirectoryHandle::openChild(parent, name); })) {
      return ScanOutcome::stopped;
    }
  }
}

// Pops the levels whose sub-directories are all done. A level the walk returns to that had let
// go of its directory gets it back through ".." of the one just left; when that is no longer the
// same directory (it was moved meanwhile), the rest of the level is not walked, and that is said.
bool Scanner::leaveFinishedLevels(std::vector<Level>& levels, const std::string& path) {
  while (!levels.empty() && levels.back().next == levels.back().subdirectories.size()) {
    std::shared_ptr<const platform::DirectoryHandle> left = std::move(levels.back().directory);
    levels.pop_back();
    if (levels.empty() || levels.back().directory) continue;
    Level& parent = levels.back();
    platform::Opened<platform::DirectoryHandle> reopened =
        left ? platform::DirectoryHandle::openParent(*left, parent.identity)
             : platform::Opened<platform::DirectoryHandle>::failed(ESTALE);
    if (reopened) {
      parent.directory = std::make_shared<platform::DirectoryHandle>(std::move(*reopened));
      continue;
    }
    int error = reopened.error;
    directoriesLeft_ -= static_cast<std::int64_t>(parent.subdirectories.size() - parent.next);
    parent.next = parent.subdirectories.size();
    unreadable(path.substr(0, parent.prefixLength), error);
  }
  return reportWithinWindow();
}

template <typename Open>
bool Scanner::openListing(Listing& listing, const Open& open) {
  if (!makeRoomForDirectory()) return false;
  platform::Opened<platform::DirectoryHandle> opened = open();
  if (!opened && outOfDescriptors(opened.error)) {
    // Every directory still held is let go of once its files are done; then there is room.
    if (!reportAll()) return false;
    opened = open();
  }
  if (!opened) {
    listing.error = opened.error;
    return true;
  }
  listing.directory = std::make_shared<platform::DirectoryHandle>(std::move(*opened));
  return true;
}

// Keeps the directories held open by files waiting for the pool within the budget, by waiting
// for the oldest files.
bool Scanner::makeRoomForDirectory() {
  while (held_.size() >= directoryBudget_ && !pending_.empty()) {
    if (!reportOldest()) return false;
  }
  return true;
}

bool Scanner::scanDirectory(const std::string& prefix, std::span<const std::string> masks,
                            int depth) {
  pending_.push_back({WalkEvent::Kind::directory, prefix, {}});
  if (!reportWithinWindow()) return false;
  for (const std::string& mask : masks) {
    if (!scanMask(prefix, mask, depth)) return false;
  }
  return true;
}

// The walk's listing of the directory being scanned, every entry, listed once when first needed.
Scanner::Listing& Scanner::listingOf() {
  if (!listing_.listed && listing_.directory) {
    listing_.entries = listing_.directory->list("*");
    listing_.error = listing_.directory->listError();
  }
  listing_.listed = true;
  return listing_;
}

bool Scanner::scanMask(const std::string& prefix, std::string_view mask, int depth) {
  SearchPath search = splitSearchPath(prefix, mask);
  // A mask without a directory part takes its files from the walk's own listing, which also
  // gives the sub-directories: each directory is read once.
  if (search.directory == prefix) {
    if (!scanListing(listingOf(), search.namePattern)) return false;
  } else {
    // The mask's own directory part is followed as the user wrote it from where the walk
    // started; below that, only real directories lead on.
    Listing other{search.directory, nullptr, {}};
    std::string_view below = std::string_view(search.directory).substr(prefix.size());
    const platform::DirectoryHandle* level = listing_.directory.get();
    if (!openListing(other, [&]() -> platform::Opened<platform::DirectoryHandle> {
          if (depth == 1) return platform::DirectoryHandle::open(search.directory);
          // Nothing below a directory that could not be opened can be, for the same reason.
          if (level == nullptr) {
            return platform::Opened<platform::DirectoryHandle>::failed(listing_.error);
          }
          return platform::DirectoryHandle::openBelow(*level, below);
        })) {
      return false;
    }
    if (other.directory) {
      other.entries = other.directory->list(search.namePattern);
      other.error = other.directory->listError();
    } else if (holdsNothing(other.error)) {
      other.error = 0;
    }
    other.listed = true;
    if (!scanListing(other, search.namePattern)) return false;
  }
  if (!pool_) return true;
  submitWaiting();
  return reportWithinWindow();
}

// The files of a listing that the mask's name part matches. Where the directory could not be
// listed, a name without wild cards is still looked up on its own (a directory may be searched
// without being readable); anything else that could not be read is said once.
bool Scanner::scanListing(Listing& listing, std::string_view namePattern) {
  if (listing.error != 0 && listing.directory && !hasWildCards(namePattern)) {
    std::optional<platform::DirectoryEntry> entry =
        listing.directory->entry(std::string(namePattern));
    if (!entry || entry->isDirectory) return true;
    return fileFound(listing.directory, *entry, listing.prefix + entry->name);
  }
  if (listing.error != 0 && !listing.errorReported) {
    listing.errorReported = true;
    unreadable(listing.prefix, listing.error);
  }
  for (const platform::DirectoryEntry& entry : listing.entries) {
    if (entry.isDirectory || !platform::matchesMask(entry.name, namePattern)) continue;
    if (!fileFound(listing.directory, entry, listing.prefix + entry.name)) return false;
  }
  return true;
}

void Scanner::unreadable(const std::string& directory, int error) {
  ++directoriesUnread_;
  pending_.push_back({WalkEvent::Kind::unreadableDirectory, directory, {}});
  pending_.back().error = error;
}

bool Scanner::fileFound(const std::shared_ptr<const platform::DirectoryHandle>& directory,
                        const platform::DirectoryEntry& entry, std::string path) {
  WalkEvent event{WalkEvent::Kind::file, {}, {entry.name, std::move(path), {}, {}}, false, 0};
  // What the listing already knows is no regular file is never opened: no FIFO can block the
  // scan, and no device is touched.
  if (!entry.isRegularFile) {
    event.file.result = {IdentifyCode::cannotOpen, nullptr};
    event.file.result.error = entry.notRegularError;
  } else if (pool_) {
    event.identifying = true;
    event.file.directory = directory;
    unsubmitted_.push_back(std::move(event.file));
    if (held_.empty() || held_.back().directory != directory.get()) {
      held_.push_back({directory.get(), 0});
    }
    ++held_.back().files;
  } else {
    event.file.result = identify_(*directory, event.file);
  }
  pending_.push_back(std::move(event));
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
    WalkEvent& oldest = pending_.front();
    if (oldest.identifying && !takeIdentified(oldest, false)) break;
    if (!reportOldest()) return false;
  }
  return true;
}

bool Scanner::takeIdentified(WalkEvent& event, bool wait) {
  if (identified_.empty()) {
    if (wait) {
      identified_.push_back(pool_->takeOldest());
    } else {
      pool_->takeIdentified(identified_);
      if (identified_.empty()) return false;
    }
  }
  event.file = std::move(identified_.front());
  event.file.directory.reset();
  event.identifying = false;
  identified_.pop_front();
  // The pool hands files back in the order they were given, and so held their directories.
  if (--held_.front().files == 0) held_.pop_front();
  return true;
}

bool Scanner::reportAll() {
  while (!pending_.empty()) {
    if (!reportOldest()) return false;
  }
  return true;
}

bool Scanner::reportOldest() {
  WalkEvent& oldest = pending_.front();
  if (oldest.identifying) {
    submitWaiting();
    takeIdentified(oldest, true);
  }
  ReportAction action = tell(oldest);
  bool file = oldest.kind == WalkEvent::Kind::file;
  pending_.pop_front();
  if (action == ReportAction::stop) return false;
  if (file) ++filesFound_;
  return true;
}

ReportAction Scanner::tell(const WalkEvent& event) {
  switch (event.kind) {
    case WalkEvent::Kind::directory:
      return report_.directoryStarted(event.prefix);
    case WalkEvent::Kind::unreadableDirectory:
      return report_.directoryUnreadable(event.prefix, event.error);
    case WalkEvent::Kind::file:
      break;
  }
  return report_.fileIdentified(event.file);
}

std::vector<std::string> Scanner::subdirectoriesToScan(int depth) {
  std::vector<std::string> names;
  if (options_.recursionDepth != 0 && depth >= options_.recursionDepth) return names;
  Listing& listing = listingOf();
  if (listing.error != 0 && !listing.errorReported) {
    listing.errorReported = true;
    unreadable(listing.prefix, listing.error);
  }
  for (const platform::DirectoryEntry& entry : listing.entries) {
    // A link to a directory is never followed down, so link cycles cannot trap the walk.
    if (!entry.isDirectory || entry.isSymlink || entry.name == "." || entry.name == "..") continue;
    names.push_back(entry.name);
  }
  return names;
}

}  // namespace zeph
