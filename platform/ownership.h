#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

// Whether a directory or file of the user's own places (the cache, the user's pattern file, the
// configuration file, the directory of the pattern files with its datafile) is really the user's: a
// file another user could have written or replaced is never read or written there, as ssh and gpg
// treat their files.
namespace zeph::platform {

// What an entry is to the file it leads to.
enum class EntryRole {
  directoryOnTheWay,  // a directory passed through on the way from "/"
  ownDirectory,       // the directory asked for, or the one holding the file asked for
  ownFile,            // the file asked for
  link,               // a symbolic link on the way, followed only when trusted
};

// The owner and the mode bits (file type left out) of an entry, as the system reports them.
struct EntryStatus {
  std::uint32_t owner = 0;
  std::uint32_t mode = 0;
};

// The rule itself, pure: the owner must be `effectiveUser` or root, and a directory or file must
// not be writable by group or others, except a root-owned sticky directory on the way (like /tmp),
// where others may create entries but never remove or rename anyone else's. A link's mode means
// nothing.
bool entryTrusted(EntryRole role, EntryStatus entry, std::uint32_t effectiveUser);

// How a check of a path ended.
enum class Ownership {
  trusted,
  missing,    // some part does not exist; every part before it is trusted
  untrusted,  // `offender` is not owned by the user or root, or others may write to it
  failed,     // the path cannot be followed (not a directory, no permission, too many links)
};

struct OwnershipCheck {
  Ownership result = Ownership::failed;
  std::string offender;  // the entry at fault when untrusted
};

// Checks the file at the absolute `path`: every entry on the way from "/" is walked one at a time
// without following any link the rule refuses, the directory holding the file counts as an own
// directory (so files it includes are as safe as the file), and the file must be regular.
OwnershipCheck checkOwnFile(const std::string& path);

// A directory of the user's own, reached from "/" through trusted entries only and held open, so
// its files are opened and written without walking its path again.
class OwnDirectory {
 public:
  struct Opened;
  struct FileOpened;

  // Opens the absolute `path`. With `create`, each missing directory is made (mode 0700) inside the
  // trusted one before it, and checked again once made.
  static Opened open(const std::string& path, bool create);

  OwnDirectory(OwnDirectory&& other) noexcept;
  OwnDirectory& operator=(OwnDirectory&& other) noexcept;
  OwnDirectory(const OwnDirectory&) = delete;
  OwnDirectory& operator=(const OwnDirectory&) = delete;
  ~OwnDirectory();

  // The directory's path as it was asked for, ending in "/".
  const std::string& path() const { return path_; }

  // The regular file `name` of the directory, never through a link, when the rule trusts it.
  FileOpened openFile(const std::string& name) const;

  // Whether this process may make files in the directory.
  bool writable() const;

  // Writes `name` as writeFileAtomically does, with no link followed at either name, and with the
  // privacy the umask asks for (0666 less the umask), or exactly `mode` when given.
  bool writeFile(const std::string& name, std::string_view bytes,
                 UnfinishedFiles* unfinished = nullptr,
                 std::optional<std::uint32_t> mode = std::nullopt) const;

 private:
  OwnDirectory(int descriptor, std::string path)
      : descriptor_(descriptor), path_(std::move(path)) {}

  int descriptor_ = -1;
  std::string path_;
};

struct OwnDirectory::Opened {
  std::optional<OwnDirectory> directory;  // when trusted
  OwnershipCheck check;
};

struct OwnDirectory::FileOpened {
  std::optional<InputFile> file;  // when trusted
  OwnershipCheck check;
};

}  // namespace zeph::platform
