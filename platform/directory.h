#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/opened.h"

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
  // Why an entry that is no regular file cannot be read, as an errno value (0 for a regular
  // file): EINVAL for a FIFO, device or socket, EISDIR for a directory, or why the link could
  // not be followed (ENOENT when it points nowhere, ELOOP, EACCES, ...).
  int notRegularError = 0;
};

// Which directory a handle refers to, whatever its name: two handles with equal identities are
// the same directory.
struct DirectoryIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DirectoryIdentity&) const = default;
};

// An open directory: listed once, and its files and sub-directories opened by name without
// walking its path again (see InputFile::openAt). Several threads may open files of one handle at
// once. The opening functions give nothing but why when the directory cannot be opened.
class DirectoryHandle {
 public:
  // The directory the user named (empty means the current directory), symbolic links followed. A
  // directory that may be searched but not read is still opened, for look-ups by name; listing it
  // fails with EACCES.
  static Opened<DirectoryHandle> open(const std::string& directory);
  // The sub-directory `name` of `parent`, refused (ENOTDIR) when it is a symbolic link or no
  // directory: an entry swapped for a link after it was listed cannot lead out of the tree.
  static Opened<DirectoryHandle> openChild(const DirectoryHandle& parent, const std::string& name);
  // The directory `path` ("/"-separated, relative) below `parent`, each step as openChild takes it.
  static Opened<DirectoryHandle> openBelow(const DirectoryHandle& parent, std::string_view path);
  // The parent of `child`, when it is still the directory `expected` (ESTALE otherwise): the way
  // back up a walk that let go of the parent's handle.
  static Opened<DirectoryHandle> openParent(const DirectoryHandle& child,
                                            const DirectoryIdentity& expected);

  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();

  // The entries whose names match `mask`, "." and ".." included when they match, sorted by name
  // bytes; an empty list when nothing matches. When the listing stopped on an error, the entries
  // read until then, and listError() tells why. Not to be called from two threads at once.
  std::vector<DirectoryEntry> list(std::string_view mask);
  // The errno value that cut the last listing short, or 0 when it was complete.
  int listError() const { return listError_; }
  // The entry `name` looked up directly, as a listing would have found it; nothing when there is
  // none. For a directory that may be searched but not read.
  std::optional<DirectoryEntry> entry(const std::string& name) const;

  DirectoryIdentity identity() const;

  // The system's handle, for the platform's own calls relative to this directory.
  int descriptor() const;

 private:
  explicit DirectoryHandle(void* stream) : stream_(stream) {}
  // Takes an open descriptor (or -1, errno telling why).
  static Opened<DirectoryHandle> fromDescriptor(int descriptor);
  void close();

  void* stream_ = nullptr;
  // Without a stream: a directory that may only be searched.
  int searchDescriptor_ = -1;
  int listError_ = 0;
};

// Wild-card match of a whole name: "*" matches any run of characters (also empty, also dots), "?"
// exactly one character (a UTF-8 character, or one byte that is not valid UTF-8), everything else
// itself, case-sensitively. A mask ending in ".*" also matches the names that match it without
// those two characters, so "*.*" matches every name.
bool matchesMask(std::string_view name, std::string_view mask);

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
