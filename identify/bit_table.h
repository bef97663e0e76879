#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zeph {

// Tables of one bit for each byte value or each value of two bytes, as the candidate index and
// the search scan keep them to turn most positions of a file away at once.

inline bool testBit(std::span<const std::uint64_t> bits, std::size_t index) {
  return (bits[index / 64] >> (index % 64) & 1) != 0;
}

inline void setBit(std::span<std::uint64_t> bits, std::size_t index) {
  bits[index / 64] |= std::uint64_t{1} << (index % 64);
}

// Spreads a two-byte value over 16 bits, so that its top bits alone tell values apart.
inline std::uint32_t spreadPair(std::uint32_t pair) {
  return (pair * 40503u) & 0xFFFFu;
}

}  // namespace zeph
