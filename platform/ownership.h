#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

// Whether a folder or file of the user's own places (the cache, the user's pattern file, the
// configuration file, the folder of the pattern files with its datafile) is really the user's: a
// file another user could have written or replaced is never read or written there, as ssh and gpg
// treat their files.
namespace zeph::platform {

// What an entry is to the file it leads to.
enum class EntryRole {
  folderOnTheWay,  // a folder passed through on the way from "/"
  ownFolder,       // the folder asked for, or the one holding the file asked for
  ownFile,         // the file asked for
  link,            // a symbolic link on the way, followed only when trusted
};

// The owner and the mode bits (file type left out) of an entry, as the system reports them.
struct EntryStatus {
  std::uint32_t owner = 0;
  std::uint32_t mode = 0;
};

// The rule itself, pure: the owner must be `effectiveUser` or root, and a folder or file must not
// be writable by group or others, except a root-owned sticky folder on the way (like /tmp), where
// others may create entries but never remove or rename anyone else's. A link's mode means nothing.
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
// without following any link the rule refuses, the folder holding the file counts as an own
// folder (so files it includes are as safe as the file), and the file must be regular.
OwnershipCheck checkOwnFile(const std::string& path);

// A folder of the user's own, reached from "/" through trusted entries only and held open, so its
// files are opened and written without walking its path again.
class OwnFolder {
 public:
  struct Opened;
  struct FileOpened;

  // Opens the absolute `path`. With `create`, each missing folder is made (mode 0700) inside the
  // trusted one before it, and checked again once made.
  static Opened open(const std::string& path, bool create);

  OwnFolder(OwnFolder&& other) noexcept;
  OwnFolder& operator=(OwnFolder&& other) noexcept;
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  ~OwnFolder();

  // The folder's path as it was asked for, ending in "/".
  const std::string& path() const { return path_; }

  // The regular file `name` of the folder, never through a link, when the rule trusts it.
  FileOpened openFile(const std::string& name) const;

  // Whether this process may make files in the folder.
  bool writable() const;

  // Writes `name` as writeFileAtomically does, with no link followed at either name, and with the
  // privacy the umask asks for (0666 less the umask), or exactly `mode` when given.
  bool writeFile(const std::string& name, std::string_view bytes,
                 UnfinishedFiles* unfinished = nullptr,
                 std::optional<std::uint32_t> mode = std::nullopt) const;

 private:
  OwnFolder(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}

  int descriptor_ = -1;
  std::string path_;
};

struct OwnFolder::Opened {
  std::optional<OwnFolder> folder;  // when trusted
  OwnershipCheck check;
};

struct OwnFolder::FileOpened {
  std::optional<InputFile> file;  // when trusted
  OwnershipCheck check;
};

}  // namespace zeph::platform
