#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "identify/byte_source.h"

namespace zeph::testing {

// Bytes in memory that count what is read through them, so a test can see what a stage reads:
// the reads, the bytes asked for and got, the largest read and the farthest byte asked for.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::span<const std::uint8_t> bytes) : memory_(bytes) {}
  std::uint64_t size() const override { return memory_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    ++reads;
    bytesAsked += buffer.size();
    largestRead = std::max(largestRead, buffer.size());
    farthest = std::max<std::uint64_t>(farthest, position + buffer.size());
    std::optional<std::size_t> got = memory_.readAt(position, buffer);
    read += got.value_or(0);
    return got;
  }

  std::size_t reads = 0;
  std::size_t read = 0;  // bytes got
  std::uint64_t bytesAsked = 0;
  std::size_t largestRead = 0;
  std::uint64_t farthest = 0;

 private:
  MemoryByteSource memory_;
};

}  // namespace zeph::testing
