#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/ownership.h"

namespace zeph::platform {

namespace {

// The kernel's own limit for one path walk: more links than this are a loop.
constexpr int kMostLinksFollowed = 40;
// A directory on the way needs only search permission, as in the kernel's own walk; O_PATH gives
// that where it exists.
#ifdef O_PATH
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
// Non-blocking, so that a FIFO planted in place of a file can never hang the run.
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(-1); }

  int get() const { return descriptor_; }
  int release() { return std::exchange(descriptor_, -1); }
  void reset(int descriptor) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_ = -1;
};

OwnershipCheck endedAs(Ownership result, std::string offender = {}) {
  return {result, std::move(offender)};
}

bool trusted(EntryRole role, const struct stat& info) {
  EntryStatus status{static_cast<std::uint32_t>(info.st_uid),
                     static_cast<std::uint32_t>(info.st_mode & 07777)};
  return entryTrusted(role, status, static_cast<std::uint32_t>(::geteuid()));
}

std::string withoutTrailingSlash(const std::string& directory) {
  return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// Where a walk has got to: the open directory reached, its path ("/"-ended, the links on the way
// resolved), and the names still to follow, the next one last.
struct Walk {
  Descriptor directory;
  std::string shown;
  std::vector<std::string> pending;
  int linksFollowed = 0;
};

void pushNames(std::vector<std::string>& pending, const std::string& path) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = end + 1;
  }
  pending.insert(pending.end(), names.rbegin(), names.rend());
}

std::optional<OwnershipCheck> startAtRoot(Walk& walk) {
  walk.directory.reset(::open("/", kDirectoryFlags));
  walk.shown.assign(1, '/');
  struct stat info {};
  if (walk.directory.get() < 0 || ::fstat(walk.directory.get(), &info) != 0) {
    return endedAs(Ownership::failed);
  }
  if (!trusted(EntryRole::directoryOnTheWay, info)) return endedAs(Ownership::untrusted, "/");
  return std::nullopt;
}

// The link's own owner decides whether it is followed; its target's names then take its place.
std::optional<OwnershipCheck> followLink(Walk& walk, const std::string& name,
                                         const struct stat& link) {
  if (!trusted(EntryRole::link, link)) return endedAs(Ownership::untrusted, walk.shown + name);
  if (++walk.linksFollowed > kMostLinksFollowed) return endedAs(Ownership::failed);
  std::string target(static_cast<std::size_t>(link.st_size) + 1, '\0');
  ssize_t length = ::readlinkat(walk.directory.get(), name.c_str(), target.data(), target.size());
  // A link that grew since it was looked at is not the one that was checked.
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
    return endedAs(Ownership::failed);
  }
  target.resize(static_cast<std::size_t>(length));
  if (target.front() == '/') {
    if (std::optional<OwnershipCheck> stop = startAtRoot(walk)) return stop;
  }
  pushNames(walk.pending, target);
  return std::nullopt;
}

// An entry that would not open as wanted: a link (followed by the rule), nothing, or a failure.
std::optional<OwnershipCheck> notOpened(Walk& walk, const std::string& name) {
  struct stat info {};
  if (::fstatat(walk.directory.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return endedAs(errno == ENOENT ? Ownership::missing : Ownership::failed);
  }
  if (S_ISLNK(info.st_mode)) return followLink(walk, name, info);
  return endedAs(Ownership::failed);
}

std::string shownAfter(const std::string& shown, const std::string& name) {
  if (name != "..") return shown + name + "/";
  if (shown == "/") return shown;
  std::size_t slash = shown.rfind('/', shown.size() - 2);
  return shown.substr(0, slash + 1);
}

std::optional<OwnershipCheck> enterDirectory(Walk& walk, const std::string& name, bool create) {
  Descriptor next(::openat(walk.directory.get(), name.c_str(), kDirectoryFlags));
  if (next.get() < 0 && errno == ENOENT && create) {
    // Made inside a directory already trusted, then opened like any other: a link planted in
    // between is met by the rule, never followed blindly.
    if (::mkdirat(walk.directory.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
      return endedAs(Ownership::failed);
    }
    next.reset(::openat(walk.directory.get(), name.c_str(), kDirectoryFlags));
  }
  if (next.get() < 0) return notOpened(walk, name);
  struct stat info {};
  if (::fstat(next.get(), &info) != 0) return endedAs(Ownership::failed);
  if (S_ISLNK(info.st_mode)) return followLink(walk, name, info);
  std::string shown = shownAfter(walk.shown, name);
  if (!trusted(EntryRole::directoryOnTheWay, info)) {
    return endedAs(Ownership::untrusted, withoutTrailingSlash(shown));
  }
  walk.directory = std::move(next);
  walk.shown = std::move(shown);
  return std::nullopt;
}

// The directory reached must be the user's own, not merely one that may be passed through.
std::optional<OwnershipCheck> checkOwnDirectory(const Walk& walk) {
  struct stat info {};
  if (::fstat(walk.directory.get(), &info) != 0) return endedAs(Ownership::failed);
  if (!trusted(EntryRole::ownDirectory, info)) {
    return endedAs(Ownership::untrusted, withoutTrailingSlash(walk.shown));
  }
  return std::nullopt;
}

// Opens the last name as a file; a link to elsewhere leaves more names to walk.
std::optional<OwnershipCheck> openFileEntry(Walk& walk, const std::string& name, Descriptor& file) {
  if (std::optional<OwnershipCheck> stop = checkOwnDirectory(walk)) return stop;
  file.reset(::openat(walk.directory.get(), name.c_str(), kFileFlags));
  if (file.get() < 0) return notOpened(walk, name);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return endedAs(Ownership::failed);
  }
  if (!trusted(EntryRole::ownFile, info)) return endedAs(Ownership::untrusted, walk.shown + name);
  return endedAs(Ownership::trusted);
}

enum class Target { directory, file };

struct Reached {
  OwnershipCheck check;
  Descriptor descriptor;
};

Reached walkTo(const std::string& path, Target target, bool create) {
  Reached reached;
  Walk walk;
  if (!path.starts_with('/')) return reached;
  if (std::optional<OwnershipCheck> stop = startAtRoot(walk)) {
    reached.check = *stop;
    return reached;
  }
  pushNames(walk.pending, path);
  while (!walk.pending.empty()) {
    std::string name = std::move(walk.pending.back());
    walk.pending.pop_back();
    std::optional<OwnershipCheck> stop = target == Target::file && walk.pending.empty()
                                             ? openFileEntry(walk, name, reached.descriptor)
                                             : enterDirectory(walk, name, create);
    if (stop) {
      reached.check = *stop;
      if (reached.check.result != Ownership::trusted) reached.descriptor.reset(-1);
      return reached;
    }
  }
  // A file's walk ends inside openFileEntry; here the path named a directory.
  if (target == Target::file) return reached;
  std::optional<OwnershipCheck> stop = checkOwnDirectory(walk);
  reached.check = stop ? *stop : endedAs(Ownership::trusted);
  if (!stop) reached.descriptor = std::move(walk.directory);
  return reached;
}

std::string withTrailingSlash(const std::string& path) {
  return path.ends_with('/') ? path : path + "/";
}

}  // namespace

OwnershipCheck checkOwnFile(const std::string& path) {
  return walkTo(path, Target::file, false).check;
}

OwnDirectory::Opened OwnDirectory::open(const std::string& path, bool create) {
  Reached reached = walkTo(path, Target::directory, create);
  Opened opened;
  opened.check = reached.check;
  if (reached.check.result == Ownership::trusted) {
    opened.directory = OwnDirectory(reached.descriptor.release(), withTrailingSlash(path));
  }
  return opened;
}

OwnDirectory::OwnDirectory(OwnDirectory&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

OwnDirectory& OwnDirectory::operator=(OwnDirectory&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

OwnDirectory::~OwnDirectory() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// A link in the directory is not followed: the user's own cache never needs one, and a save
// replaces it with the file.
OwnDirectory::FileOpened OwnDirectory::openFile(const std::string& name) const {
  FileOpened opened;
  Descriptor file(::openat(descriptor_, name.c_str(), kFileFlags));
  struct stat info {};
  if (file.get() < 0) {
    opened.check = endedAs(errno == ENOENT ? Ownership::missing : Ownership::failed);
  } else if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    opened.check = endedAs(Ownership::failed);
  } else if (!trusted(EntryRole::ownFile, info)) {
    opened.check = endedAs(Ownership::untrusted, path_ + name);
  } else {
    opened.file = InputFile::openedRegularFile(file.release()).handle;
    opened.check = endedAs(opened.file ? Ownership::trusted : Ownership::failed);
  }
  return opened;
}

// Asked of the open directory itself, so the answer is about the directory that would be written.
bool OwnDirectory::writable() const {
  return ::faccessat(descriptor_, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool OwnDirectory::writeFile(const std::string& name, std::string_view bytes,
                             UnfinishedFiles* unfinished, std::optional<std::uint32_t> mode) const {
  return writeFileAtomicallyAt({descriptor_, path_, name, mode, unfinished}, bytes);
}

}  // namespace zeph::platform
