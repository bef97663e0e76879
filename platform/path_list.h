#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zeph::platform {

// Entries longer than this cannot be paths; they are dropped whole, so a list that is not one (a
// binary file given by mistake) costs no more memory than a real list.
inline constexpr std::size_t kMaxListEntryLength = 65536;
// How much of a list is looked at to tell a NUL-separated list from lines: more than any path, so
// a NUL-separated list always shows a NUL in it.
inline constexpr std::size_t kListSampleSize = 65536;

// A list of paths read piece by piece, so a list of any length takes the same memory. A list that
// holds a NUL byte in its first kListSampleSize bytes is NUL-separated (as `find -print0` writes
// it); any other is one path per line, a CR before the LF dropped. The last entry needs no
// separator after it.
class PathListReader {
 public:
  // The list in the file `name`, or standard input when `name` is "-". Nothing when the file
  // cannot be opened or is a directory; errno tells why.
  static std::optional<PathListReader> open(const std::string& name);

  PathListReader(PathListReader&& other) noexcept;
  PathListReader& operator=(PathListReader&&) = delete;
  PathListReader(const PathListReader&) = delete;
  PathListReader& operator=(const PathListReader&) = delete;
  ~PathListReader();

  // The next entry without its separator (possibly empty); nothing at the end of the list or
  // when a read failed.
  std::optional<std::string> next();
  // The errno value of a failed read, or 0.
  int readError() const { return readError_; }

 private:
  PathListReader(int descriptor, bool ownsDescriptor)
      : descriptor_(descriptor), ownsDescriptor_(ownsDescriptor) {}
  bool readMore();
  void decideSeparator();
  std::optional<std::string> takeEntry(std::size_t end);

  int descriptor_ = -1;
  bool ownsDescriptor_ = false;
  std::string buffer_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
  bool separatorKnown_ = false;
  char separator_ = '\n';
  // Inside an over-long entry, which is dropped up to its separator.
  bool skipping_ = false;
  int readError_ = 0;
};

}  // namespace zeph::platform
