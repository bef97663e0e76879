#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/directory.h"

namespace zeph::platform {

namespace {

// Closes the directory stream on every way out of a listing.
class DirectoryStream {
 public:
  explicit DirectoryStream(const std::string& path) : stream_(::opendir(path.c_str())) {}
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  ~DirectoryStream() {
    if (stream_ != nullptr) ::closedir(stream_);
  }
  DIR* get() const { return stream_; }

 private:
  DIR* stream_;
};

bool isDirectoryAt(int directoryDescriptor, const char* name, int flags) {
  struct stat info {};
  return ::fstatat(directoryDescriptor, name, &info, flags) == 0 && S_ISDIR(info.st_mode);
}

void classify(int directoryDescriptor, const dirent& found, DirectoryEntry& entry) {
  switch (found.d_type) {
    case DT_DIR:
      entry.isDirectory = true;
      return;
    case DT_LNK:
      entry.isSymlink = true;
      entry.isDirectory = isDirectoryAt(directoryDescriptor, found.d_name, 0);
      return;
    case DT_UNKNOWN:
      break;
    default:
      return;
  }
  // Some file systems do not fill in the type; ask for it.
  struct stat info {};
  if (::fstatat(directoryDescriptor, found.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  entry.isSymlink = S_ISLNK(info.st_mode);
  entry.isDirectory =
      entry.isSymlink ? isDirectoryAt(directoryDescriptor, found.d_name, 0) : S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& directory,
                                                         std::string_view mask) {
  DirectoryStream stream(directory.empty() ? std::string(".") : directory);
  if (stream.get() == nullptr) return std::nullopt;
  int descriptor = ::dirfd(stream.get());
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(stream.get());
    if (found == nullptr) break;
    if (!matchesMask(found->d_name, mask)) continue;
    DirectoryEntry entry;
    entry.name = found->d_name;
    classify(descriptor, *found, entry);
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return entries;
}

bool pathFitsSystem(std::string_view path) {
  return path.size() < PATH_MAX;
}

std::string programDirectory() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  // Only "/" separates here: a backslash is an ordinary character of a file name.
  std::size_t lastSlash = path.rfind('/');
  if (lastSlash == std::string::npos) return {};
  return path.substr(0, lastSlash + 1);
}

std::string currentDirectory() {
  std::string path(256, '\0');
  for (;;) {
    if (::getcwd(path.data(), path.size()) != nullptr) {
      path.resize(path.find('\0'));
      return path;
    }
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace zeph::platform
