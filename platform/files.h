#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/opened.h"

namespace zeph::platform {

class OwnDirectory;

// A regular file open for reading. Only regular files (symbolic links followed) are kept open, and
// nothing that could act is ever opened: devices, FIFOs and sockets are refused without being
// touched, however a name or a link changes meanwhile. The opening functions give nothing but why
// when the file cannot be opened.
class InputFile {
 public:
  static Opened<InputFile> open(const char* path);
  static Opened<InputFile> open(const std::string& path) { return open(path.c_str()); }
  // The file `name` of an open directory, without walking the directory's path again. For names
  // its listing found to be regular files or links: a FIFO that took such a name since is opened
  // without blocking before it is refused.
  static Opened<InputFile> openAt(const DirectoryHandle& directory, const std::string& name);
  // A descriptor someone else opened and keeps: read through a duplicate of its own, never moving
  // the original's position.
  static Opened<InputFile> duplicate(int descriptor);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // The size when the file was opened, 64-bit.
  std::uint64_t size() const { return size_; }
  // Reads up to `buffer.size()` bytes at the current position; returns how many arrived.
  std::size_t read(std::span<std::uint8_t> buffer);
  // Whether a read stopped on an error rather than at the end of the file.
  bool readFailed() const { return readFailed_; }
  // Reads up to `buffer.size()` bytes from `position` without moving the file's position;
  // returns how many arrived (fewer only at the end of the file), or nothing when a read fails.
  std::optional<std::size_t> readAt(std::uint64_t position, std::span<std::uint8_t> buffer);

 private:
  friend class OwnDirectory;

  InputFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  // Takes an open descriptor (or -1, errno telling why) and keeps it only when it is a regular
  // file.
  static Opened<InputFile> openedRegularFile(int descriptor);
  void close();

  int descriptor_ = -1;
  std::uint64_t size_ = 0;
  bool readFailed_ = false;
};

// Opens /dev/null, read-only, on each of the standard descriptors 0, 1 and 2 that is closed, so
// that no file the program opens later can take its place (results written into a datafile, say);
// a write to a closed standard output then still fails, as it should.
void keepStandardDescriptorsTaken();

// The last-write time as a FILETIME (100 ns ticks since 1601), or nothing when it cannot be read.
std::optional<std::uint64_t> lastWriteTime(const std::string& path);

// Whether anything exists at the path (symbolic links followed).
bool pathExists(const std::string& path);

// Whether the path names a directory (symbolic links followed).
bool isDirectory(const std::string& path);

// Whether the directory exists and this process may create files in it.
bool directoryWritable(const std::string& path);

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// How a bounded read of a whole file ended.
enum class WholeFileRead { read, unreadable, tooLarge };

struct WholeFile {
  WholeFileRead outcome = WholeFileRead::unreadable;
  // Every byte of the file when it was read; empty otherwise.
  std::string content;
};

// The whole content of a regular file of at most `sizeLimit` bytes. `unreadable` when it cannot
// be opened or a read fails; `tooLarge` when it is larger, found before a byte is read (or once
// it has grown past the limit while being read), so a huge or sparse file costs no memory.
WholeFile readWholeFile(const std::string& path, std::uint64_t sizeLimit);

// Standard input when it is a regular file, read in place through a descriptor of its own (see
// InputFile::duplicate), so that it is read as its path would be; nothing when it is a pipe, a
// terminal or anything else that can only be read as a stream.
std::optional<InputFile> standardInputFile();

// One read of standard input as a stream.
struct StreamRead {
  // The bytes that arrived: 0 at the stream's end, and on a failed read.
  std::size_t count = 0;
  // Why the read failed (an errno value), 0 when it did not.
  int error = 0;
};

// Reads the next bytes of standard input into `buffer`, waiting for them as long as it takes.
StreamRead readStandardInput(std::span<std::uint8_t> buffer);

// Whether `descriptor` is open on a pipe, a FIFO or a socket: bytes that arrive once, which can
// only be read as a stream.
bool isStreamDescriptor(int descriptor);

// Reads the next bytes of the stream open as `descriptor` into `buffer`, as readStandardInput
// does standard input.
StreamRead readStream(int descriptor, std::span<std::uint8_t> buffer);

// Told of each temporary file a save writes, for as long as it exists, so that whoever ends the
// process meanwhile can remove it. A save calls beginStart before it makes the file and started
// right after (with nullptr when it made none), then finished once the file is renamed or
// removed; every call comes with all signals of the calling thread held, and `path` stays valid
// until finished returns.
class UnfinishedFiles {
 public:
  // False when no file may be made any more: the process is ending.
  virtual bool beginStart() = 0;
  virtual void started(const char* path) = 0;
  virtual void finished(const char* path) = 0;

 protected:
  ~UnfinishedFiles() = default;
};

// The unfinished files of any number of saves at once, on any threads, kept where a signal
// handler can remove them. removeAll may run in a handler at any moment on any thread: it waits
// for the saves that are making their files, so that none is made unseen, and from then on no
// save through the registry makes one. Every call is lock-free; a save that starts while all
// kCapacity places are taken is not kept.
class UnfinishedFileRegistry final : public UnfinishedFiles {
 public:
  static constexpr std::size_t kCapacity = 16;

  bool beginStart() override;
  void started(const char* path) override;
  void finished(const char* path) override;
  // Removes every file being written now, for a process about to end. Safe to call from a signal
  // handler.
  void removeAll();

 private:
  std::array<std::atomic<const char*>, kCapacity> paths_{};
  // Saves between beginStart and started.
  std::atomic<int> starting_{0};
  std::atomic<bool> closed_{false};
  std::atomic<bool> removing_{false};
};

// Writes the bytes to a temporary file beside `path` and renames it over `path` only when every
// write succeeded; on failure the previous file stays in place and false is returned. With
// `unfinished`, the temporary file is told there while it exists, so that a signal that ends the
// process during the write need not leave it behind.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         UnfinishedFiles* unfinished = nullptr);

// writeFileAtomically inside the directory open as `directoryDescriptor` (its path, ending in "/"
// or empty for the current directory, in `directoryPath`): the temporary file is made new, and no
// link is followed at either name. With `mode` the file gets exactly that mode (0644 for a datafile
// every user reads); without it, 0666 less the umask.
struct AtomicWrite {
  int directoryDescriptor = -1;
  const std::string& directoryPath;
  const std::string& name;
  std::optional<std::uint32_t> mode;
  UnfinishedFiles* unfinished = nullptr;
};
bool writeFileAtomicallyAt(const AtomicWrite& write, std::string_view bytes);

}  // namespace zeph::platform
