#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeph::platform {

// One entry found by a directory search.
struct DirectoryEntry {
  std::string name;
  // Symbolic links followed: a link to a directory is a directory; a broken link is not.
  bool isDirectory = false;
  // The entry itself is a symbolic link (whatever it points to).
  bool isSymlink = false;
  // Symbolic links followed: a regular file, the only kind of entry that can be identified.
  bool isRegularFile = false;
};

// An open directory: listed once, and its files opened by name without walking its path again
// (see InputFile::openAt). Several threads may open files of one handle at once.
class DirectoryHandle {
 public:
  // Nothing when the directory (empty means the current directory) cannot be opened.
  static std::optional<DirectoryHandle> open(const std::string& directory);

  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();

  // The entries whose names match `mask`, "." and ".." included when they match, sorted by name
  // bytes; an empty list when nothing matches. Not to be called from two threads at once.
  std::vector<DirectoryEntry> list(std::string_view mask);

  // The system's handle, for the platform's own calls relative to this directory.
  int descriptor() const;

 private:
  explicit DirectoryHandle(void* stream) : stream_(stream) {}

  void* stream_ = nullptr;
};

// Wild-card match of a whole name: "*" matches any run of characters (also empty, also dots), "?"
// exactly one character (a UTF-8 character, or one byte that is not valid UTF-8), everything else
// itself, case-sensitively. A mask ending in ".*" also matches the names that match it without
// those two characters, so "*.*" matches every name.
bool matchesMask(std::string_view name, std::string_view mask);

// DirectoryHandle::open and list in one: nothing when the directory cannot be listed.
std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& directory,
                                                         std::string_view mask);

// Whether the system can take a path this long at all; longer paths are skipped, not cut.
bool pathFitsSystem(std::string_view path);

// The directory of the running program, ending in "/": that of the executable the kernel reports,
// else the one `argv0` names (see programDirectoryFromName). Nothing when neither works: the
// current directory must never stand in for it.
std::optional<std::string> programDirectory(std::string_view argv0);

// The directory, ending in "/", of the program that `argv0` names, symbolic links resolved: a
// name holding "/" is taken relative to `currentDirectory` (unless absolute), a bare name is
// searched in `searchPath` (PATH's form; an empty entry is the current directory) for an
// executable file. Nothing when the program cannot be found that way.
std::optional<std::string> programDirectoryFromName(std::string_view argv0,
                                                    const std::string& currentDirectory,
                                                    std::string_view searchPath);

// The current directory, or empty when it cannot be determined.
std::string currentDirectory();

}  // namespace zeph::platform
