#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/format_record.h"
#include "identify/byte_source.h"
#include "identify/identify_buffers.h"
#include "identify/pattern_bytes.h"

namespace zeph {

// The most bytes the first read takes: one page costs no more to read than 128 bytes, and it
// holds the header analysis's bytes, the text sample and the signatures near the start.
inline constexpr std::size_t kFirstReadSize = 4096;
// The most head bytes text classification looks at. A catalogue with far signatures (tar at 257,
// ext2 at 1080, ISO 9660 at 32769) raises the head buffer size, and classification must not
// grow with it: 512 is the head buffer of every catalogue whose signatures end within 512 bytes.
inline constexpr std::size_t kMaxTextSample = 512;

// A file's bytes as identification has read them so far. The head is read as far as the first
// read reaches and grows only when a pattern needs bytes further on, never beyond the head
// buffer; the tail is read once, and not at all when the head already holds the whole file.
// Patterns see the same bytes as if the whole head buffer had been read at once.
class FileProbe final : public PatternBytes {
 public:
  FileProbe(ByteSource& source, IdentifyBuffers& buffers);

  // The size the file had when it was opened; after the first read, for a file that claimed none,
  // the bytes that read found.
  std::uint64_t fileSize() const { return fileSize_; }
  // Reads the first bytes; false when they cannot be read.
  bool readFirst();
  // The size the file claimed when it was opened.
  std::uint64_t claimedSize() const { return source_.size(); }
  // The bytes the header analysis gets: the first read's window, zero past the file's end. The
  // analysis may rewrite them.
  std::span<std::uint8_t> analysisHead();
  // Makes the head hold every byte up to `end` that the file and the head buffer have.
  bool extendHead(std::size_t end);
  // Makes the head hold every byte the format's head patterns may compare.
  bool extendHeadFor(const FormatRecord& format);
  bool readTail();
  // A read after the first one failed.
  bool failed() const { return failed_; }
  // Tells the probe of a read of the file's bytes made elsewhere that failed.
  void noteFailedRead() { failed_ = true; }

  std::span<const std::uint8_t> head() const;
  std::span<const std::uint8_t> tail() const;
  // What text classification looks at: the first bytes, at most kMaxTextSample.
  std::span<const std::uint8_t> textSample() const;
  // The bytes of the tail the head does not hold as well: empty until the tail is read, and when
  // the head holds the whole file.
  std::span<const std::uint8_t> tailBeyondHead() const;

  std::optional<std::span<const std::uint8_t>> bytesAt(std::int32_t offset,
                                                       std::size_t length) override;

 private:
  std::optional<std::span<const std::uint8_t>> farBytes(std::size_t start, std::size_t length);

  ByteSource& source_;
  IdentifyBuffers& buffers_;
  std::uint64_t fileSize_;
  std::size_t headLimit_;    // the head bytes there are: min(file size, head buffer)
  std::size_t firstWindow_;  // what the first read covers, zero-filled past the file's end
  std::size_t headHeld_ = 0;
  std::size_t tailHeld_ = 0;
  bool tailRead_ = false;
  // The first read held the whole file and its tail was copied from there.
  bool tailCopied_ = false;
  // Far key bytes fetched without growing the head: lookupCount_ bytes from lookupStart_.
  std::array<std::uint8_t, 16> lookup_{};
  std::size_t lookupStart_ = 0;
  std::size_t lookupCount_ = 0;
  bool failed_ = false;
};

}  // namespace zeph
