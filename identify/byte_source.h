#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/files.h"

namespace zeph {

// Where identification takes a file's bytes from: any range on request, so that a caller can
// hand over an open file, bytes in memory, or anything else that can be read by position.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The file's size, as known when identification starts.
  virtual std::uint64_t size() const = 0;
  // Copies up to `buffer.size()` bytes from `position` into the buffer; returns how many arrived
  // (fewer only where the bytes end), or nothing when they cannot be read.
  virtual std::optional<std::size_t> readAt(std::uint64_t position,
                                            std::span<std::uint8_t> buffer) = 0;
  // Whether the `length` bytes from `position` (as far as the file goes) can be read at all. A
  // file's can; a stream keeps only some (see StreamByteSource), and a read of the others tells
  // nothing about the file, so identification leaves that look undone rather than fail the file.
  virtual bool holds(std::uint64_t /*position*/, std::uint64_t /*length*/) const { return true; }
};

// Bytes held in memory; they must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint64_t size() const override { return bytes_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// An open regular file, read with positioned reads.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(platform::InputFile& file) : file_(file) {}

  std::uint64_t size() const override { return file_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    return file_.readAt(position, buffer);
  }

 private:
  platform::InputFile& file_;
};

}  // namespace zeph
