#pragma once

#include <cstddef>
#include <cstdint>

namespace zeph {

// The limits of the pattern language, the catalogue and the datafile, side by side: several of
// them follow from one another (offsets fit 16 bits, so no buffer needs more than 64 KiB).

// Patterns a format may declare.
inline constexpr int kMaxPatterns = 8;
// Largest declared size of a pattern.
inline constexpr std::size_t kMaxPatternSize = 4096;
// Largest offset magnitude, and the farthest byte a start-anchored pattern may reach.
inline constexpr std::int32_t kMaxPatternOffset = 65535;
// Neither read buffer needs more: offsets and extents are limited to 16 bits.
inline constexpr std::uint32_t kMaxBufferSize = 65536;
// Alternatives one pattern may hold.
inline constexpr std::size_t kMaxAlternatives = 255;
// Longest pattern-file name: the datafile's file list stores names in at most 255 bytes.
inline constexpr std::size_t kMaxFileNameLength = 255;
// Groups a catalogue may hold, the two defaults included.
inline constexpr std::size_t kMaxGroups = 256;
// The smallest buffers: the header analysis reads up to 128 head bytes, and 32 tail bytes are
// always read.
inline constexpr std::uint32_t kMinHeadBufferSize = 128;
inline constexpr std::uint32_t kMinTailBufferSize = 32;

}  // namespace zeph
