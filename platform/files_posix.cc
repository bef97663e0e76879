#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zeph::platform {

namespace {

// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr std::uint64_t kFileTimeEpochOffset = 11644473600ULL;
constexpr std::uint64_t kTicksPerSecond = 10'000'000ULL;
// Non-blocking, so that a file replaced by a FIFO after its check can never hang the scan.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

static_assert(std::atomic<const char*>::is_always_lock_free);

// Holds back every signal for as long as it lives, so a handler never sees a half-done step.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The same file opened again for reading by name, for a system without /proc: where the name
// is no link, a link put in its place since is refused; a link itself is followed, and only the
// check after the open stands between it and a device swapped in meanwhile.
int openAgainByName(int directory, const char* name, const struct stat& located) {
  int opened = ::openat(directory, name, kOpenFlags | O_NOFOLLOW);
  if (opened < 0 && errno == ELOOP) opened = ::openat(directory, name, kOpenFlags);
  if (opened < 0) return -1;
  struct stat info {};
  if (::fstat(opened, &info) != 0 || info.st_dev != located.st_dev ||
      info.st_ino != located.st_ino) {
    ::close(opened);
    errno = ESTALE;
    return -1;
  }
  return opened;
}

// `name` relative to `directory` (symbolic links followed), opened for reading only when it is a
// regular file. Its kind is learnt through a handle that cannot act on what it names (O_PATH), so
// no device, FIFO or socket is ever opened, and the file read is the one that was looked at,
// reached again through that handle, whatever has been put in its place since.
int openCheckedFirst(int directory, const char* name) {
  int located = ::openat(directory, name, O_PATH | O_CLOEXEC);
  if (located < 0) return -1;
  struct stat info {};
  if (::fstat(located, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(located);
    // Whoever asks why learns what the name was.
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  std::string reachedAgain = "/proc/thread-self/fd/" + std::to_string(located);
  int opened = ::open(reachedAgain.c_str(), kOpenFlags);
  if (opened < 0 && errno == ENOENT) opened = openAgainByName(directory, name, info);
  int error = errno;
  ::close(located);
  errno = error;
  return opened;
}

// The same for a name a listing found to be a regular file or a link: the name is opened at once
// with links refused, which costs a third of the way through a handle and leaves nothing to act
// but a node put in the file's place by a rename within its file system: no user without privilege
// has a device there to rename (a FIFO is opened without blocking, and refused). A link is taken
// the careful way.
int openListedFile(int directory, const char* name) {
  int opened = ::openat(directory, name, kOpenFlags | O_NOFOLLOW);
  if (opened >= 0 || errno != ELOOP) return opened;
  return openCheckedFirst(directory, name);
}

// A directory to create files in needs no read permission, as with a path, where O_PATH exists.
#ifdef O_PATH
constexpr int kWriteDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kWriteDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Creates `name` + ".<process>.<count>" in the directory as a new file (0666, less the umask).
// O_EXCL refuses any entry already there, a link included, so nothing is ever written through one.
int createTemporaryFile(int directoryDescriptor, const std::string& name,
                        std::string& temporaryName) {
  constexpr int kAttempts = 100;
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporaryName = name + "." + std::to_string(::getpid()) + "." + std::to_string(made++);
    int descriptor = ::openat(directoryDescriptor, temporaryName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

}  // namespace

Opened<InputFile> InputFile::open(const char* path) {
  return openedRegularFile(openCheckedFirst(AT_FDCWD, path));
}

Opened<InputFile> InputFile::openAt(const DirectoryHandle& directory, const std::string& name) {
  return openedRegularFile(openListedFile(directory.descriptor(), name.c_str()));
}

Opened<InputFile> InputFile::duplicate(int descriptor) {
  return openedRegularFile(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
}

Opened<InputFile> InputFile::openedRegularFile(int descriptor) {
  if (descriptor < 0) return Opened<InputFile>::failed(errno);
  struct stat info {};
  bool known = ::fstat(descriptor, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    // Whoever asks why learns what the file was, in the words a path's refusal has.
    int error = !known ? errno : (S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    ::close(descriptor);
    return Opened<InputFile>::failed(error);
  }
  return {InputFile(descriptor, static_cast<std::uint64_t>(info.st_size))};
}

InputFile::InputFile(InputFile&& other) noexcept
    : descriptor_(other.descriptor_), size_(other.size_), readFailed_(other.readFailed_) {
  other.descriptor_ = -1;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    close();
    descriptor_ = other.descriptor_;
    size_ = other.size_;
    readFailed_ = other.readFailed_;
    other.descriptor_ = -1;
  }
  return *this;
}

InputFile::~InputFile() {
  close();
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

std::size_t InputFile::read(std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    ssize_t got = ::read(descriptor_, buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readFailed_ = true;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

std::optional<std::size_t> InputFile::readAt(std::uint64_t position,
                                             std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    ssize_t got = ::pread(descriptor_, buffer.data() + total, buffer.size() - total,
                          static_cast<off_t>(position + total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

void keepStandardDescriptorsTaken() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      ::dup2(opened, descriptor);
      ::close(opened);
    }
  }
}

std::optional<std::uint64_t> lastWriteTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  auto seconds = static_cast<std::uint64_t>(info.st_mtim.tv_sec) + kFileTimeEpochOffset;
  return seconds * kTicksPerSecond + static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 100;
}

bool pathExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool directoryWritable(const std::string& path) {
  return isDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

WholeFile readWholeFile(const std::string& path, std::uint64_t sizeLimit) {
  WholeFile whole;
  auto file = InputFile::open(path);
  if (!file) return whole;
  if (file->size() > sizeLimit) {
    whole.outcome = WholeFileRead::tooLarge;
    return whole;
  }
  whole.content.reserve(static_cast<std::size_t>(file->size()));
  // On the heap: callers may be deep in a recursion (an "#include" chain) already.
  std::vector<std::uint8_t> chunk(65536);
  for (;;) {
    std::size_t got = file->read(chunk);
    // The size was taken at the open; a file still growing must not take more than its share.
    if (got > sizeLimit - whole.content.size()) {
      return WholeFile{WholeFileRead::tooLarge, {}};
    }
    whole.content.append(reinterpret_cast<const char*>(chunk.data()), got);
    if (got < chunk.size()) break;
  }
  // A read error is not the end of the file: half a file must never pass for all of it.
  if (file->readFailed()) return WholeFile{};
  whole.outcome = WholeFileRead::read;
  return whole;
}

std::optional<InputFile> standardInputFile() {
  return InputFile::duplicate(STDIN_FILENO).handle;
}

StreamRead readStandardInput(std::span<std::uint8_t> buffer) {
  return readStream(STDIN_FILENO, buffer);
}

bool isStreamDescriptor(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

StreamRead readStream(int descriptor, std::span<std::uint8_t> buffer) {
  for (;;) {
    ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         UnfinishedFiles* unfinished) {
  std::size_t nameStart = path.rfind('/') + 1;  // 0 when there is no directory part
  std::string directoryPath = path.substr(0, nameStart);
  int directory = ::open(directoryPath.empty() ? "." : directoryPath.c_str(), kWriteDirectoryFlags);
  if (directory < 0) return false;
  std::string name = path.substr(nameStart);
  bool written = writeFileAtomicallyAt({directory, directoryPath, name, 0644, unfinished}, bytes);
  ::close(directory);
  return written;
}

bool writeFileAtomicallyAt(const AtomicWrite& write, std::string_view bytes) {
  std::string temporaryName;
  std::string published;
  int descriptor = -1;
  {
    // The file and its registration come into being together, as far as a signal can tell.
    SignalsHeld held;
    if (write.unfinished != nullptr && !write.unfinished->beginStart()) return false;
    descriptor = createTemporaryFile(write.directoryDescriptor, write.name, temporaryName);
    if (descriptor >= 0) published = write.directoryPath + temporaryName;
    if (write.unfinished != nullptr) {
      write.unfinished->started(descriptor >= 0 ? published.c_str() : nullptr);
    }
    if (descriptor < 0) return false;
  }
  bool written = writeAll(descriptor, bytes) &&
                 (!write.mode || ::fchmod(descriptor, static_cast<mode_t>(*write.mode)) == 0);
  written = (::close(descriptor) == 0) && written;
  SignalsHeld held;
  bool renamed = written && ::renameat(write.directoryDescriptor, temporaryName.c_str(),
                                       write.directoryDescriptor, write.name.c_str()) == 0;
  if (!renamed) ::unlinkat(write.directoryDescriptor, temporaryName.c_str(), 0);
  if (write.unfinished != nullptr) write.unfinished->finished(published.c_str());
  return renamed;
}

bool UnfinishedFileRegistry::beginStart() {
  starting_.fetch_add(1);
  if (!closed_.load()) return true;
  starting_.fetch_sub(1);
  return false;
}

void UnfinishedFileRegistry::started(const char* path) {
  for (std::atomic<const char*>& place : paths_) {
    const char* empty = nullptr;
    if (path == nullptr || place.compare_exchange_strong(empty, path)) break;
  }
  starting_.fetch_sub(1);
}

void UnfinishedFileRegistry::finished(const char* path) {
  for (std::atomic<const char*>& place : paths_) {
    const char* expected = path;
    if (place.compare_exchange_strong(expected, nullptr)) return;
  }
  // Taken by removeAll, which may still read it: the name must outlive that.
  while (removing_.load()) {
  }
}

void UnfinishedFileRegistry::removeAll() {
  removing_.store(true);
  closed_.store(true);
  // A save between beginStart and started runs on another thread, with its own signals held: it
  // ends its step soon, and its file is then in a place here.
  while (starting_.load() != 0) {
  }
  for (std::atomic<const char*>& place : paths_) {
    const char* path = place.exchange(nullptr);
    if (path != nullptr) ::unlink(path);
  }
  removing_.store(false);
}

}  // namespace zeph::platform
