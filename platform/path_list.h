#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/opened.h"

namespace zeph::platform {

// Entries longer than this cannot be paths. Only this many of their bytes are kept, so a list
// that is not one (a binary file given by mistake) costs no more memory than a real list.
inline constexpr std::size_t kMaxListEntryLength = 65536;

// One entry of a list, without its separator.
struct ListEntry {
  // The entry's bytes (possibly empty); for an over-long entry, only its first
  // kMaxListEntryLength bytes.
  std::string path;
  // The entry was longer than kMaxListEntryLength: no path, but still an entry.
  bool overLong = false;
};

// A list of paths read piece by piece, so a list of any length takes the same memory. The first
// separator byte in the list decides its kind: a NUL makes it NUL-separated (as `find -print0`
// writes it), a line feed makes it one path per line, a CR before the LF dropped. Nothing past
// the first entry is waited for, so a writer that sends one path and waits for its answer is
// served at once. The last entry needs no separator after it.
class PathListReader {
 public:
  // The list in the file `name`, or standard input when `name` is "-". Nothing but why when the
  // file cannot be opened or is a directory.
  static Opened<PathListReader> open(const std::string& name);

  PathListReader(PathListReader&& other) noexcept;
  PathListReader& operator=(PathListReader&&) = delete;
  PathListReader(const PathListReader&) = delete;
  PathListReader& operator=(const PathListReader&) = delete;
  ~PathListReader();

  // The next entry, handed out as soon as its separator has arrived; nothing at the end of the
  // list or when a read failed.
  std::optional<ListEntry> next();
  // Whether next() may have to wait for the list's writer: no whole entry is read yet.
  bool mayWait();
  // The errno value of a failed read, or 0.
  int readError() const { return readError_; }

 private:
  PathListReader(int descriptor, bool ownsDescriptor)
      : descriptor_(descriptor), ownsDescriptor_(ownsDescriptor) {}
  void readMore();
  std::size_t findSeparator();
  ListEntry takeEntry(std::size_t end);
  void dropOverLongBytes();

  int descriptor_ = -1;
  bool ownsDescriptor_ = false;
  std::string buffer_;
  // Where the next entry begins in the buffer, and how far it has been searched for a separator.
  std::size_t position_ = 0;
  std::size_t searched_ = 0;
  bool atEnd_ = false;
  bool separatorKnown_ = false;
  char separator_ = '\n';
  // The kept start of an over-long entry, whose further bytes are dropped up to its separator.
  std::optional<std::string> overLongStart_;
  int readError_ = 0;
};

}  // namespace zeph::platform
