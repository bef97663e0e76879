#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/limits.h"
#include "identify/byte_source.h"
#include "identify/identify_buffers.h"
#include "identify/zip_reader.h"

namespace zeph {

// The least a stream keeps of its start: reads that go past the head buffer (a program's new
// header, ELF program headers, a container's first members) mostly stay within it.
inline constexpr std::size_t kStreamHeadLeast = 65536;
// The most of a stream's end that identification reads: the tail buffer at its largest, and the
// farthest search for a ZIP's end record.
inline constexpr std::size_t kStreamTailSize =
    std::max<std::size_t>(kMaxTailBufferSize, kZipEndSearchReach);

// Bytes that arrive once, in order, and cannot be asked for again (standard input through a pipe),
// kept the way identification reads a file: the first `headSize` bytes, and the last `tailSize`
// of those after them in a ring where each new byte takes the place of the oldest. Memory stays
// within the two sizes however long the stream. A read that begins among the kept bytes gets them
// as far as they go on without a gap, as at the end of a file; one that begins among the bytes
// let go of fails, so that nothing reads bytes the stream never kept.
class StreamByteSource final : public ByteSource {
 public:
  StreamByteSource(std::size_t headSize, std::size_t tailSize)
      : headSize_(headSize), tailSize_(tailSize) {}
  // Keeps what identifying through `buffers` reads of a file, as far as it reads head and tail.
  static StreamByteSource sizedFor(const IdentifyBuffers& buffers);

  // Takes the stream's next bytes.
  void append(std::span<const std::uint8_t> bytes);

  // Every byte appended so far, kept or not.
  std::uint64_t size() const override { return size_; }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override;
  bool holds(std::uint64_t position, std::uint64_t length) const override;

 private:
  // How many bytes from `position` on are kept without a gap: 0 when that byte was let go of.
  std::uint64_t keptFrom(std::uint64_t position) const;
  void copyFromRing(std::uint64_t position, std::span<std::uint8_t> out) const;

  std::size_t headSize_;
  std::size_t tailSize_;
  std::vector<std::uint8_t> head_;
  // Made at the first byte past the head; the byte at position p >= headSize_ lives at
  // (p - headSize_) % tailSize_.
  std::vector<std::uint8_t> ring_;
  std::uint64_t size_ = 0;
};

}  // namespace zeph
