#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/scan_options.h"
#include "console/scan_report.h"
#include "identify/identify_result.h"
#include "library/found_file.h"
#include "library/identify_pool.h"
#include "platform/directory.h"

namespace zeph {

// How a scan ended: every mask walked, or the report stopped it ("q" at the pager, lost output).
enum class ScanOutcome { completed, stopped };

// The number of threads that identify when the run does not choose: several per core, since a
// thread mostly waits for the disk and cold reads gain from many requests in flight.
int defaultScanThreads();

// Walks file masks directory by directory, identifies every file found and tells the report, in
// the order of the walk. With more than one thread, files are identified ahead of the report on
// a pool, at most a bounded window of them; the report sees exactly what a walk identifying one
// file at a time would show it, and nothing past the point where it stops the walk.
class Scanner {
 public:
  // Files (and directory announcements) that may wait for the report, per identifying thread.
  static constexpr std::size_t kFilesAheadPerThread = 16;

  // Identifies one file at a time, on the calling thread.
  Scanner(const ScanOptions& options, IdentifyFoundFile identify, ScanReport& report);
  // Identifies on `threads` threads, each with an identifier of its own; 1 is the same as above.
  // The threads never take a termination signal, so that its cleanup runs on the thread that
  // writes the output.
  Scanner(const ScanOptions& options, const IdentifyFunctionMaker& makeIdentify, int threads,
          ScanReport& report);
  ~Scanner();

  // Reports every file that one of `masks` matches in the directory `prefix` (empty, or ending
  // in "/"), then, as deep as `recursionDepth` allows, in each sub-directory, depth first; all
  // masks of a directory come before its sub-directories. `depth` is the level of `prefix`: 1
  // for the starting directory. Sub-directories are entered through their parent's handle and
  // never through a symbolic link, so nothing put in their place during the walk can lead it out
  // of the tree; a path may be as long as the tree is deep.
  ScanOutcome scanMasks(const std::string& prefix, std::span<const std::string> masks, int depth);

  // Files reported so far.
  std::int32_t filesFound() const { return filesFound_; }
  // Directories the walk could not read, or read only in part: each was reported.
  std::int32_t directoriesUnread() const { return directoriesUnread_; }
  // Sub-directories the walk has found and not yet entered.
  std::int64_t directoriesLeft() const { return directoriesLeft_; }

 private:
  // What the walk has found and the report has not yet been told, in walk order: a directory
  // started, a directory that could not be read, or a file.
  struct WalkEvent {
    enum class Kind { directory, unreadableDirectory, file };
    Kind kind = Kind::file;
    // A directory's prefix.
    std::string prefix;
    // A file, lent to the pool while it is identified.
    FoundFile file;
    // Given to the pool; otherwise the result is already known.
    bool identifying = false;
    // Why a directory could not be read (an errno value).
    int error = 0;
  };

  // A directory of the walk, open and listed once for all its masks and its sub-directories.
  struct Listing {
    std::string prefix;
    // Shared with the files waiting for the pool, which are opened relative to it; null when the
    // directory cannot be opened.
    std::shared_ptr<platform::DirectoryHandle> directory;
    std::vector<platform::DirectoryEntry> entries;  // sorted by name
    // Why the directory could not be opened or listed in full (an errno value), or 0.
    int error = 0;
    bool listed = false;
    bool errorReported = false;
  };

  // The directories the walk has reached and not yet left, from the starting one down.
  struct Level;

  // Files waiting for the pool that keep one directory open, oldest first.
  struct HeldDirectory {
    const platform::DirectoryHandle* directory;
    std::size_t files;
  };

  // Opens the directory `open` gives into `listing`, or keeps why it could not; false when the
  // report stopped the walk while it waited for room.
  template <typename Open>
  bool openListing(Listing& listing, const Open& open);
  bool makeRoomForDirectory();
  Listing& listingOf();
  bool scanDirectory(const std::string& prefix, std::span<const std::string> masks, int depth);
  bool scanMask(const std::string& prefix, std::string_view mask, int depth);
  bool scanListing(Listing& listing, std::string_view namePattern);
  bool fileFound(const std::shared_ptr<const platform::DirectoryHandle>& directory,
                 const platform::DirectoryEntry& entry, std::string path);
  // Tells the report, in walk order, that `directory` could not be read, or read only in part.
  void unreadable(const std::string& directory, int error);
  bool leaveFinishedLevels(std::vector<Level>& levels, const std::string& path);
  bool reportWithinWindow();
  void submitWaiting();
  // Gives `event`, the oldest file pending, its file back from the pool, identified; false when
  // it is not identified yet and `wait` is false.
  bool takeIdentified(WalkEvent& event, bool wait);
  bool reportOldest();
  ReportAction tell(const WalkEvent& event);
  bool reportAll();
  std::vector<std::string> subdirectoriesToScan(int depth);

  const ScanOptions& options_;
  ScanReport& report_;
  // Identifies on the calling thread when there is no pool.
  IdentifyFoundFile identify_;
  std::unique_ptr<IdentifyPool> pool_;
  std::size_t window_ = 0;
  std::deque<WalkEvent> pending_;
  // Files found and not yet handed to the pool: they go a few at a time, each hand-over taking a
  // lock its threads share.
  std::vector<FoundFile> unsubmitted_;
  // Files the pool has handed back and the walk has not yet matched with their pending events,
  // oldest first.
  std::deque<FoundFile> identified_;
  std::size_t submitEvery_ = 1;
  // Directories kept open by files waiting for the pool, at most `directoryBudget_`: every
  // directory takes a descriptor, and a walk that ran out of them would lose files.
  std::deque<HeldDirectory> held_;
  std::size_t directoryBudget_ = 1;
  Listing listing_;
  std::int32_t filesFound_ = 0;
  std::int32_t directoriesUnread_ = 0;
  std::int64_t directoriesLeft_ = 0;
};

}  // namespace zeph
