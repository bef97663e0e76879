#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/path_list.h"

namespace zeph::platform {

namespace {

constexpr std::size_t kReadSize = 65536;
constexpr std::string_view kStandardInputName = "-";

}  // namespace

std::optional<PathListReader> PathListReader::open(const std::string& name) {
  if (name == kStandardInputName) return PathListReader(STDIN_FILENO, false);
  int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(descriptor);
    errno = EISDIR;
    return std::nullopt;
  }
  return PathListReader(descriptor, true);
}

PathListReader::PathListReader(PathListReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      ownsDescriptor_(std::exchange(other.ownsDescriptor_, false)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      atEnd_(other.atEnd_),
      separatorKnown_(other.separatorKnown_),
      separator_(other.separator_),
      skipping_(other.skipping_),
      readError_(other.readError_) {}

PathListReader::~PathListReader() {
  if (ownsDescriptor_ && descriptor_ >= 0) ::close(descriptor_);
}

// Appends up to kReadSize bytes, dropping the entries already handed out first. False at the end
// of the list or on an error.
bool PathListReader::readMore() {
  buffer_.erase(0, position_);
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
  return count > 0;
}

void PathListReader::decideSeparator() {
  while (!atEnd_ && buffer_.size() < kListSampleSize) readMore();
  separator_ = buffer_.find('\0') != std::string::npos ? '\0' : '\n';
  separatorKnown_ = true;
}

std::optional<std::string> PathListReader::takeEntry(std::size_t end) {
  std::string entry = buffer_.substr(position_, end - position_);
  position_ = end < buffer_.size() ? end + 1 : end;
  if (separator_ == '\n' && !entry.empty() && entry.back() == '\r') entry.pop_back();
  return entry;
}

std::optional<std::string> PathListReader::next() {
  if (!separatorKnown_) decideSeparator();
  for (;;) {
    if (readError_ != 0) return std::nullopt;
    std::size_t end = buffer_.find(separator_, position_);
    if (end != std::string::npos) {
      if (!std::exchange(skipping_, false)) return takeEntry(end);
      position_ = end + 1;
      continue;
    }
    if (buffer_.size() - position_ > kMaxListEntryLength) {
      skipping_ = true;
      position_ = buffer_.size();
    }
    if (atEnd_) {
      if (position_ == buffer_.size() || skipping_) return std::nullopt;
      return takeEntry(buffer_.size());
    }
    readMore();
  }
}

}  // namespace zeph::platform
