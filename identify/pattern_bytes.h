#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zeph {

// Hands out the bytes a pattern anchored at `offset` would be compared with: `length` bytes from
// the head (offset 0 or more) or counted back from the end of the tail (negative offset), or
// nothing when they do not lie wholly inside the bytes a file can offer there.
class PatternBytes {
 public:
  virtual std::optional<std::span<const std::uint8_t>> bytesAt(std::int32_t offset,
                                                               std::size_t length) = 0;

  // The same, answered at once from the file's first bytes when they hold the bytes asked for:
  // a file meets every offset of the index, and most keys lie near the start.
  std::optional<std::span<const std::uint8_t>> quickBytesAt(std::int32_t offset,
                                                            std::size_t length) {
    auto start = static_cast<std::size_t>(offset);
    if (offset >= 0 && start <= held_.size() && length <= held_.size() - start) {
      return held_.subspan(start, length);
    }
    return bytesAt(offset, length);
  }

  // Whether bytesAt could give anything at `offset` (0 or more): the file, as far as the head
  // buffer reaches, goes past it.
  bool reaches(std::int32_t offset) const { return static_cast<std::size_t>(offset) < reach_; }
  // The file's first bytes at hand.
  std::span<const std::uint8_t> held() const { return held_; }

 protected:
  ~PatternBytes() = default;
  // The file's first bytes at hand, which bytesAt would give for any offset of 0 or more.
  void setHeld(std::span<const std::uint8_t> held) { held_ = held; }
  // How far from the start bytesAt can give bytes.
  void setReach(std::size_t reach) { reach_ = reach; }

 private:
  std::span<const std::uint8_t> held_;
  std::size_t reach_ = SIZE_MAX;
};

}  // namespace zeph
