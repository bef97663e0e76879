/*
 * Keeps the bytes of a stream that arrives once. append fills the head up to headSize_ and writes
 * later bytes into a ring of tailSize_, made when first needed. Every byte is counted in size_,
 * kept or not. keptFrom turns the two stores into one gapless span from a position; readAt and
 * holds rest on it.
 */
#include "identify/stream_byte_source.h"

#include <algorithm>

namespace zeph {

StreamByteSource StreamByteSource::sizedFor(const IdentifyBuffers& buffers) {
  return StreamByteSource(std::max(buffers.head.size(), kStreamHeadLeast),
                          std::max(buffers.tail.size(), kStreamTailSize));
}

void StreamByteSource::append(std::span<const std::uint8_t> bytes) {
  // The head fills first; what is left of the chunk goes on to the ring.
  if (head_.size() < headSize_) {
    if (head_.empty()) head_.reserve(headSize_);
    std::size_t taken = std::min(bytes.size(), headSize_ - head_.size());
    head_.insert(head_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    size_ += taken;
    bytes = bytes.subspan(taken);
  }
  if (bytes.empty()) return;
  std::uint64_t start = size_;
  size_ += bytes.size();
  // With no ring, later bytes are counted but none is kept.
  if (tailSize_ == 0) return;
  if (ring_.empty()) ring_.resize(tailSize_);
  // Of a chunk longer than the ring, only the bytes that stay in it are worth copying.
  if (bytes.size() > tailSize_) {
    start += bytes.size() - tailSize_;
    bytes = bytes.last(tailSize_);
  }
  // With headSize 4 and tailSize 8, byte 13 goes to slot 1; a copy that passes the ring's end
  // wraps to its start.
  auto at = static_cast<std::size_t>((start - headSize_) % tailSize_);
  std::size_t first = std::min(bytes.size(), tailSize_ - at);
  std::copy_n(bytes.begin(), first, ring_.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end(), ring_.begin());
}

// The ring keeps the last min(bytes after head, tailSize) bytes. With head 4, tail 8 and size 20
// the tail starts at 12: position 2 gives 2, position 6 gives 0, and position 13 gives 7.
std::uint64_t StreamByteSource::keptFrom(std::uint64_t position) const {
  if (position >= size_) return 0;
  std::uint64_t afterHead = size_ - head_.size();
  std::uint64_t tailStart = size_ - std::min<std::uint64_t>(afterHead, tailSize_);
  // The head runs on into the tail when nothing between them was let go of.
  if (position < head_.size()) return (tailStart == head_.size() ? size_ : head_.size()) - position;
  return position >= tailStart ? size_ - position : 0;
}

void StreamByteSource::copyFromRing(std::uint64_t position, std::span<std::uint8_t> out) const {
  auto at = static_cast<std::size_t>((position - headSize_) % tailSize_);
  std::size_t first = std::min(out.size(), tailSize_ - at);
  std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(at), first, out.begin());
  std::copy_n(ring_.begin(), out.size() - first, out.begin() + static_cast<std::ptrdiff_t>(first));
}

std::optional<std::size_t> StreamByteSource::readAt(std::uint64_t position,
                                                    std::span<std::uint8_t> buffer) {
  // A read at or past the end brings 0 bytes rather than failing; only a byte let go of fails.
  if (position >= size_ || buffer.empty()) return 0;
  std::uint64_t kept = keptFrom(position);
  if (kept == 0) return std::nullopt;
  auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), kept));
  std::size_t fromHead = 0;
  if (position < head_.size()) {
    fromHead = std::min(count, static_cast<std::size_t>(head_.size() - position));
    std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(position), fromHead, buffer.begin());
  }
  if (count > fromHead)
    copyFromRing(position + fromHead, buffer.subspan(fromHead, count - fromHead));
  return count;
}

bool StreamByteSource::holds(std::uint64_t position, std::uint64_t length) const {
  // Bytes past the end count as held, since reading there brings nothing.
  if (position >= size_) return true;
  std::uint64_t wanted = std::min(length, size_ - position);
  return wanted == 0 || keptFrom(position) >= wanted;
}

}  // namespace zeph
