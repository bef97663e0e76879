/*
 * Copies in-memory bytes into a caller's buffer by position, stopping at the span's end.
 */
#include "identify/byte_source.h"

#include <algorithm>

namespace zeph {

std::optional<std::size_t> MemoryByteSource::readAt(std::uint64_t position,
                                                    std::span<std::uint8_t> buffer) {
  // Reading at or past the end succeeds with zero bytes rather than failing.
  if (position >= bytes_.size()) return 0;
  // Example: ten bytes, position 8, a buffer of 4 gives 2.
  std::size_t count = std::min<std::uint64_t>(buffer.size(), bytes_.size() - position);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
  return count;
}

}  // namespace zeph
