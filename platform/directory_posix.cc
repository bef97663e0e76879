/*
 * Implements directory handles on POSIX: a handle wraps a DIR stream made from a descriptor or,
 * for a directory that may be searched but not read, a bare O_PATH descriptor with no stream.
 * Listing rewinds the stream, keeps the names matching the mask, classifies each from the type
 * readdir reports or from fstatat when that type is a link or unknown, and sorts the result by
 * name. Children and parents are opened with openat relative to the handle's descriptor. The
 * program's directory comes from /proc/self/exe or else from argv0 and PATH, and both it and the
 * current directory are read into buffers that double until the result fits.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

#include "platform/directory.h"

namespace zeph::platform {

namespace {

// The kind an entry's mode gives it, with the reason a file of that kind is not read: only
// regular files are opened.
void classifyMode(mode_t mode, DirectoryEntry& entry) {
  entry.isDirectory = S_ISDIR(mode);
  entry.isRegularFile = S_ISREG(mode);
  // EISDIR for a directory, EINVAL for a FIFO, device or socket; a regular file keeps 0.
  if (!entry.isRegularFile) entry.notRegularError = entry.isDirectory ? EISDIR : EINVAL;
}

// What a link points to, or an entry of unknown type is: the type comes from one stat then.
void classifyByStat(int directoryDescriptor, const char* name, int flags, DirectoryEntry& entry) {
  struct stat info {};
  // With flags 0 the link is followed, so a broken link ends here with ENOENT and neither
  // directory nor regular file set.
  if (::fstatat(directoryDescriptor, name, &info, flags) != 0) {
    entry.notRegularError = errno;
    return;
  }
  classifyMode(info.st_mode, entry);
}

void classify(int directoryDescriptor, const dirent& found, DirectoryEntry& entry) {
  switch (found.d_type) {
    case DT_DIR:
      entry.isDirectory = true;
      entry.notRegularError = EISDIR;
      return;
    case DT_REG:
      entry.isRegularFile = true;
      return;
    case DT_LNK:
      entry.isSymlink = true;
      // A link's kind is its target's, so it is asked for again following the link.
      classifyByStat(directoryDescriptor, found.d_name, 0, entry);
      return;
    case DT_UNKNOWN:
      break;
    // FIFOs, devices, sockets and any other reported type are refused without a stat.
    default:
      entry.notRegularError = EINVAL;
      return;
  }
  // Some file systems do not fill in the type; ask for it.
  struct stat info {};
  // Not following links first tells whether the entry itself is one.
  if (::fstatat(directoryDescriptor, found.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    entry.notRegularError = errno;
    return;
  }
  entry.isSymlink = S_ISLNK(info.st_mode);
  if (entry.isSymlink) {
    classifyByStat(directoryDescriptor, found.d_name, 0, entry);
    return;
  }
  classifyMode(info.st_mode, entry);
}

// Sorted by position, so that each entry moves once rather than at every step of the sort.
std::vector<DirectoryEntry> sortedByName(std::vector<DirectoryEntry> entries) {
  // Example: names "b", "a", "c" give the order 1, 0, 2, and then entry 1, 0 and 2 each move once;
  // names compare as bytes.
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
    return entries[a].name < entries[b].name;
  });
  std::vector<DirectoryEntry> sorted;
  sorted.reserve(entries.size());
  for (std::uint32_t position : order) sorted.push_back(std::move(entries[position]));
  return sorted;
}

DIR* streamOf(void* stream) {
  return static_cast<DIR*>(stream);
}

// Only "/" separates here: a backslash is an ordinary character of a file name.
std::optional<std::string> directoryPart(const std::string& path) {
  std::size_t lastSlash = path.rfind('/');
  if (lastSlash == std::string::npos) return std::nullopt;
  // The trailing "/" is kept: "/usr/bin/tool" gives "/usr/bin/"; a path with no "/" gives nothing.
  return path.substr(0, lastSlash + 1);
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to an executable regular file counts too.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The directory of the file at `path` once every symbolic link is resolved, as the kernel
// reports the executable itself.
std::optional<std::string> resolvedDirectoryOf(const std::string& path) {
  if (!isExecutableFile(path)) return std::nullopt;
  // realpath allocates the result with malloc when given nullptr; the unique_ptr frees it.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       std::free);
  if (!resolved) return std::nullopt;
  return directoryPart(resolved.get());
}

}  // namespace

Opened<DirectoryHandle> DirectoryHandle::open(const std::string& directory) {
  const char* path = directory.empty() ? "." : directory.c_str();
  int descriptor = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Only EACCES falls back; any other failure reaches fromDescriptor with -1, which reports errno.
  if (descriptor < 0 && errno == EACCES) {
    // Searchable without being readable: its files can still be reached by name.
    descriptor = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return Opened<DirectoryHandle>::failed(errno);
    // No stream: list then answers EACCES, while entry and the openat calls use searchDescriptor_.
    DirectoryHandle handle(nullptr);
    handle.searchDescriptor_ = descriptor;
    return {std::move(handle)};
  }
  return fromDescriptor(descriptor);
}

Opened<DirectoryHandle> DirectoryHandle::openChild(const DirectoryHandle& parent,
                                                   const std::string& name) {
  return fromDescriptor(
      ::openat(parent.descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Opened<DirectoryHandle> DirectoryHandle::openBelow(const DirectoryHandle& parent,
                                                   std::string_view path) {
  Opened<DirectoryHandle> reached;
  // Steps are split on "/" and empty ones skipped, so "a//b/" opens "a" and then "b".
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) {
      std::string step(path.substr(start, end - start));
      // The first step is relative to `parent`, each later one to the directory just reached; the
      // assignment closes the one before.
      reached = openChild(reached ? *reached : parent, step);
      if (!reached) return reached;
    }
    start = end + 1;
  }
  if (reached) return reached;
  // A path with no steps ("" or "/") gives a new handle on `parent` itself.
  return fromDescriptor(::openat(parent.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Opened<DirectoryHandle> DirectoryHandle::openParent(const DirectoryHandle& child,
                                                    const DirectoryIdentity& expected) {
  Opened<DirectoryHandle> parent = fromDescriptor(
      ::openat(child.descriptor(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // The parent was replaced or moved since: the handle just opened is closed and ESTALE reported.
  if (parent && parent->identity() != expected) return Opened<DirectoryHandle>::failed(ESTALE);
  return parent;
}

Opened<DirectoryHandle> DirectoryHandle::fromDescriptor(int descriptor) {
  if (descriptor < 0) return Opened<DirectoryHandle>::failed(errno);
  DIR* stream = ::fdopendir(descriptor);
  if (stream == nullptr) {
    // errno is saved before close, which may change it; fdopendir owns the descriptor only once it
    // succeeds.
    int error = errno;
    ::close(descriptor);
    return Opened<DirectoryHandle>::failed(error);
  }
  return {DirectoryHandle(stream)};
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)),
      searchDescriptor_(std::exchange(other.searchDescriptor_, -1)),
      listError_(other.listError_) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    // The old stream or descriptor is closed before this handle takes over another's.
    close();
    stream_ = std::exchange(other.stream_, nullptr);
    searchDescriptor_ = std::exchange(other.searchDescriptor_, -1);
    listError_ = other.listError_;
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  close();
}

void DirectoryHandle::close() {
  if (stream_ != nullptr) ::closedir(streamOf(stream_));
  if (searchDescriptor_ >= 0) ::close(searchDescriptor_);
  // Reset, so that the destructor after a close does nothing twice.
  stream_ = nullptr;
  searchDescriptor_ = -1;
}

int DirectoryHandle::descriptor() const {
  return stream_ != nullptr ? ::dirfd(streamOf(stream_)) : searchDescriptor_;
}

DirectoryIdentity DirectoryHandle::identity() const {
  struct stat info {};
  if (::fstat(descriptor(), &info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<DirectoryEntry> DirectoryHandle::entry(const std::string& name) const {
  struct stat info {};
  // Not following links first, so that isSymlink describes the entry itself.
  if (::fstatat(descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  DirectoryEntry found;
  found.name = name;
  found.isSymlink = S_ISLNK(info.st_mode);
  if (found.isSymlink) {
    classifyByStat(descriptor(), name.c_str(), 0, found);
  } else {
    classifyMode(info.st_mode, found);
  }
  return found;
}

std::vector<DirectoryEntry> DirectoryHandle::list(std::string_view mask) {
  // Cleared, so listError tells only of this listing.
  listError_ = 0;
  if (stream_ == nullptr) {
    listError_ = EACCES;
    return {};
  }
  DIR* stream = streamOf(stream_);
  ::rewinddir(stream);
  int directoryDescriptor = ::dirfd(stream);
  std::vector<DirectoryEntry> entries;
  for (;;) {
    // readdir returns nullptr both at the end, leaving errno alone, and on an error, so errno is
    // cleared first to tell them apart.
    errno = 0;
    const dirent* found = ::readdir(stream);
    if (found == nullptr) {
      listError_ = errno;
      break;
    }
    // Filtered before classifying, so a name that does not match costs no stat.
    if (!matchesMask(found->d_name, mask)) continue;
    DirectoryEntry entry;
    entry.name = found->d_name;
    classify(directoryDescriptor, *found, entry);
    entries.push_back(std::move(entry));
  }
  return sortedByName(std::move(entries));
}

std::optional<std::string> programDirectory(std::string_view argv0) {
  std::string path(256, '\0');
  for (;;) {
    // readlink writes no terminator and cuts a long result to the buffer's size without saying so.
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
      const char* searchPath = std::getenv("PATH");
      return programDirectoryFromName(argv0, currentDirectory(),
                                      searchPath != nullptr ? searchPath : "");
    }
    // A result that fills the buffer may be cut, so the buffer doubles: 256, 512, and so on.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return directoryPart(path);
    }
    path.resize(path.size() * 2);
  }
}

std::optional<std::string> programDirectoryFromName(std::string_view argv0,
                                                    const std::string& currentDirectory,
                                                    std::string_view searchPath) {
  if (argv0.empty()) return std::nullopt;
  if (argv0.find('/') != std::string_view::npos) {
    // An absolute name needs no current directory.
    if (argv0.front() == '/') return resolvedDirectoryOf(std::string(argv0));
    if (currentDirectory.empty()) return std::nullopt;
    return resolvedDirectoryOf(currentDirectory + "/" + std::string(argv0));
  }
  // Up to and including the size, so that a trailing empty entry is tried: "/bin:" tries "/bin"
  // and then the current directory, and an empty PATH tries only the current directory.
  for (std::size_t start = 0; start <= searchPath.size();) {
    std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
    std::string directory(searchPath.substr(start, end - start));
    if (directory.empty()) directory = currentDirectory;
    std::string candidate = directory + "/" + std::string(argv0);
    // An empty entry is skipped when the current directory is unknown.
    if (!directory.empty() && isExecutableFile(candidate)) return resolvedDirectoryOf(candidate);
    start = end + 1;
  }
  return std::nullopt;
}

std::string currentDirectory() {
  std::string path(256, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size()) != nullptr) {
      // getcwd ends the path with a terminator; the string is cut there.
      path.resize(path.find('\0'));
      return path;
    }
    // Only ERANGE, a buffer too small, is worth a larger one.
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace zeph::platform
