#pragma once

#include <cstddef>
#include <cstdint>

namespace zeph {

// The limits of the pattern language, the catalogue and the datafile, side by side: several of
// them follow from one another (no pattern reaches beyond a buffer, so no buffer needs more).

// Patterns a format may declare.
inline constexpr int kMaxPatterns = 8;
// A pattern's encoded form: 4 bytes of its own, then its alternatives, below 4096 bytes in all,
// as it has always been (pattern files and datafiles written for earlier versions keep to it).
inline constexpr std::size_t kPatternEncodingSize = 4096;
inline constexpr std::size_t kPatternEncodingHead = 4;
// The pattern size limit: the most bytes a pattern holds, its alternatives together (its size
// times their count), so the largest size a pattern can have.
inline constexpr std::size_t kMaxPatternBytes = kPatternEncodingSize - kPatternEncodingHead - 1;
static_assert(kMaxPatternBytes == 4091);
// The farthest byte a start-anchored pattern may reach, and its largest offset: far enough for
// the superblocks that file systems keep at 64 KiB and beyond (Btrfs, ReiserFS, GFS2, UFS2).
inline constexpr std::int32_t kMaxHeadOffset = (std::int32_t{1} << 20) - 1;
// Largest magnitude of an end-anchored offset, and the farthest byte from the end a pattern may
// reach: the tail is read for every file that gets that far, so it stays small.
inline constexpr std::int32_t kMaxTailOffset = 65535;
// Largest distance between the first and the last offset of a search window.
inline constexpr std::int32_t kMaxWindowSpan = 65535;
// Neither read buffer needs more than its farthest offset allows.
inline constexpr std::uint32_t kMaxHeadBufferSize = std::uint32_t{1} << 20;
inline constexpr std::uint32_t kMaxTailBufferSize = 65536;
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
