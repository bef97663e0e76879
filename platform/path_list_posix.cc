#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/path_list.h"

namespace zeph::platform {

namespace {

constexpr std::size_t kReadSize = 65536;
constexpr std::string_view kStandardInputName = "-";
constexpr std::string_view kSeparatorBytes("\n\0", 2);

}  // namespace

Opened<PathListReader> PathListReader::open(const std::string& name) {
  if (name == kStandardInputName) return {PathListReader(STDIN_FILENO, false)};
  int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return Opened<PathListReader>::failed(errno);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    return Opened<PathListReader>::failed(EISDIR);
  }
  return {PathListReader(descriptor, true)};
}

PathListReader::PathListReader(PathListReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      ownsDescriptor_(std::exchange(other.ownsDescriptor_, false)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      searched_(other.searched_),
      atEnd_(other.atEnd_),
      separatorKnown_(other.separatorKnown_),
      separator_(other.separator_),
      overLongStart_(std::move(other.overLongStart_)),
      readError_(other.readError_) {}

PathListReader::~PathListReader() {
  if (ownsDescriptor_ && descriptor_ >= 0) ::close(descriptor_);
}

// Appends what the list holds now, up to kReadSize bytes, dropping the entries already handed out
// first. One read: on a pipe it returns what the writer has sent, without waiting for more.
void PathListReader::readMore() {
  buffer_.erase(0, position_);
  searched_ -= position_;
  position_ = 0;
  std::size_t kept = buffer_.size();
  buffer_.resize(kept + kReadSize);
  ssize_t count = 0;
  do {
    count = ::read(descriptor_, buffer_.data() + kept, kReadSize);
  } while (count < 0 && errno == EINTR);
  buffer_.resize(kept + (count > 0 ? static_cast<std::size_t>(count) : 0));
  if (count < 0) readError_ = errno;
  if (count <= 0) atEnd_ = true;
}

// Where the next separator is in the buffer, or npos when none has arrived. Until one has, both
// a NUL and a line feed are looked for, and the first one met decides the list's kind.
std::size_t PathListReader::findSeparator() {
  std::size_t end = separatorKnown_ ? buffer_.find(separator_, searched_)
                                    : buffer_.find_first_of(kSeparatorBytes, searched_);
  if (end == std::string::npos) {
    searched_ = buffer_.size();
    return end;
  }
  if (!std::exchange(separatorKnown_, true)) separator_ = buffer_[end];
  return end;
}

ListEntry PathListReader::takeEntry(std::size_t end) {
  ListEntry entry;
  if (overLongStart_) {
    entry = {std::move(*overLongStart_), true};
    overLongStart_.reset();
  } else {
    entry.path.assign(buffer_, position_, std::min(end - position_, kMaxListEntryLength));
    entry.overLong = end - position_ > kMaxListEntryLength;
    if (separator_ == '\n' && !entry.overLong && entry.path.ends_with('\r')) entry.path.pop_back();
  }
  position_ = end < buffer_.size() ? end + 1 : end;
  searched_ = position_;
  return entry;
}

// An entry too long to be a path keeps its start, so that it is still reported; the rest of it
// is let go as it arrives.
void PathListReader::dropOverLongBytes() {
  if (!overLongStart_) overLongStart_ = buffer_.substr(position_, kMaxListEntryLength);
  position_ = buffer_.size();
  searched_ = position_;
}

std::optional<ListEntry> PathListReader::next() {
  for (;;) {
    if (readError_ != 0) return std::nullopt;
    std::size_t end = findSeparator();
    if (end != std::string::npos) return takeEntry(end);
    if (overLongStart_ || buffer_.size() - position_ > kMaxListEntryLength) dropOverLongBytes();
    if (atEnd_) {
      if (position_ == buffer_.size() && !overLongStart_) return std::nullopt;
      return takeEntry(buffer_.size());
    }
    readMore();
  }
}

bool PathListReader::mayWait() {
  return !atEnd_ && readError_ == 0 && findSeparator() == std::string::npos;
}

}  // namespace zeph::platform
