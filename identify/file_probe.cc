#include "identify/file_probe.h"

#include <algorithm>

#include "formats/limits.h"

namespace zeph {

FileProbe::FileProbe(ByteSource& source, IdentifyBuffers& buffers)
    : source_(source),
      buffers_(buffers),
      fileSize_(source.size()),
      headLimit_(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize_, buffers.head.size()))),
      firstWindow_(std::min(buffers.head.size(), kFirstReadSize)) {}

bool FileProbe::readFirst() {
  // A size of 0 is not taken at its word: files such as those of /proc hold bytes they do not
  // count, and their size is then what the first read finds.
  bool sizeUnknown = fileSize_ == 0;
  std::size_t count = sizeUnknown ? firstWindow_ : std::min(headLimit_, firstWindow_);
  std::optional<std::size_t> got = source_.readAt(0, std::span(buffers_.head).first(count));
  if (!got) return false;
  headHeld_ = *got;
  if (sizeUnknown) {
    fileSize_ = headHeld_;
    headLimit_ = headHeld_;
    count = headHeld_;
  }
  setHeld(head());
  // A file cut short meanwhile ends where its bytes ended.
  if (headHeld_ < count) headLimit_ = headHeld_;
  setReach(headLimit_);
  buffers_.headZeroFrom = std::max(buffers_.headZeroFrom, headHeld_);
  if (headHeld_ == fileSize_) {
    // The whole file is here: its tail needs no read of its own. Copied now, before the header
    // analysis may turn fields of the head around, because the tail holds the file's own bytes.
    tailHeld_ = static_cast<std::size_t>(std::min<std::uint64_t>(buffers_.tail.size(), fileSize_));
    std::copy_n(buffers_.head.begin() + static_cast<std::ptrdiff_t>(headHeld_ - tailHeld_),
                tailHeld_, buffers_.tail.begin());
    tailCopied_ = true;
  }
  return true;
}

std::span<std::uint8_t> FileProbe::analysisHead() {
  // The header analysis reads fixed offsets without comparing them with the file size: past the
  // end it must find zeros, not bytes of the file identified before.
  std::size_t dirty = std::min(buffers_.headZeroFrom, firstWindow_);
  if (headHeld_ < dirty) {
    std::fill(buffers_.head.begin() + static_cast<std::ptrdiff_t>(headHeld_),
              buffers_.head.begin() + static_cast<std::ptrdiff_t>(dirty), std::uint8_t{0});
  }
  // The analysis may turn fields around within the least head buffer, past a very short file.
  buffers_.headZeroFrom = std::max<std::size_t>(headHeld_, kMinHeadBufferSize);
  return std::span(buffers_.head).first(firstWindow_);
}

bool FileProbe::extendHead(std::size_t end) {
  end = std::min(end, headLimit_);
  if (end <= headHeld_) return true;
  if (failed_) return false;
  std::span<std::uint8_t> more = std::span(buffers_.head).subspan(headHeld_, end - headHeld_);
  std::optional<std::size_t> got = source_.readAt(headHeld_, more);
  if (!got) {
    failed_ = true;
    return false;
  }
  headHeld_ += *got;
  buffers_.headZeroFrom = std::max(buffers_.headZeroFrom, headHeld_);
  setHeld(head());
  if (*got < more.size()) headLimit_ = headHeld_;
  setReach(headLimit_);
  return true;
}

bool FileProbe::extendHeadFor(const FormatRecord& format) {
  // Most files are small enough that the first read held all the head there can be.
  if (headHeld_ >= headLimit_) return true;
  std::size_t end = 0;
  for (const PatternRecord& pattern : format.patternsInUse()) {
    if (pattern.offset < 0 || pattern.body.empty()) continue;
    end = std::max(end, static_cast<std::size_t>(pattern.windowEnd()) + pattern.body.length());
  }
  return extendHead(end);
}

bool FileProbe::readTail() {
  if (tailRead_) return true;
  tailRead_ = true;
  // A head read on to the end later still needs the tail read: it was never copied.
  if (tailCopied_) return true;
  auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffers_.tail.size(), fileSize_));
  std::optional<std::size_t> got =
      source_.readAt(fileSize_ - count, std::span(buffers_.tail).first(count));
  if (!got) {
    failed_ = true;
    return false;
  }
  tailHeld_ = *got;
  return true;
}

std::span<const std::uint8_t> FileProbe::head() const {
  return std::span<const std::uint8_t>(buffers_.head).first(headHeld_);
}

std::span<const std::uint8_t> FileProbe::tail() const {
  // Formats tried before the tail is read see no tail at all, even when its bytes are at hand.
  if (!tailRead_) return {};
  return std::span<const std::uint8_t>(buffers_.tail).first(tailHeld_);
}

std::span<const std::uint8_t> FileProbe::textSample() const {
  return head().first(std::min(headHeld_, kMaxTextSample));
}

std::span<const std::uint8_t> FileProbe::tailBeyondHead() const {
  std::span<const std::uint8_t> held = tail();
  if (fileSize_ <= headHeld_) return {};
  std::uint64_t beyond = std::min<std::uint64_t>(held.size(), fileSize_ - headHeld_);
  return held.last(static_cast<std::size_t>(beyond));
}

std::optional<std::span<const std::uint8_t>> FileProbe::bytesAt(std::int32_t offset,
                                                                std::size_t length) {
  if (offset < 0) {
    std::span<const std::uint8_t> held = tail();
    auto distanceFromEnd = static_cast<std::size_t>(-std::int64_t{offset});
    if (distanceFromEnd > held.size() || length > distanceFromEnd) return std::nullopt;
    return held.subspan(held.size() - distanceFromEnd, length);
  }
  auto start = static_cast<std::size_t>(offset);
  if (start > headLimit_ || length > headLimit_ - start) return std::nullopt;
  if (start + length <= headHeld_) return head().subspan(start, length);
  // A far key is fetched on its own: only a format found through it needs the bytes between.
  if (length <= lookup_.size()) return farBytes(start, length);
  if (!extendHead(start + length) || start + length > headHeld_) return std::nullopt;
  return head().subspan(start, length);
}

std::optional<std::span<const std::uint8_t>> FileProbe::farBytes(std::size_t start,
                                                                 std::size_t length) {
  bool held =
      lookupCount_ > 0 && start >= lookupStart_ && start + length <= lookupStart_ + lookupCount_;
  if (!held) {
    // Keys of several lengths at one offset are looked up one after the other: one read serves
    // them all.
    std::span<std::uint8_t> window =
        std::span(lookup_).first(std::min(lookup_.size(), headLimit_ - start));
    std::optional<std::size_t> got = source_.readAt(start, window);
    if (!got) {
      failed_ = true;
      return std::nullopt;
    }
    lookupStart_ = start;
    lookupCount_ = *got;
    if (start + length > lookupStart_ + lookupCount_) return std::nullopt;
  }
  return std::span<const std::uint8_t>(lookup_).subspan(start - lookupStart_, length);
}

}  // namespace zeph
