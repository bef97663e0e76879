#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "identify/byte_source.h"

namespace zeph {

// One tag of a TIFF image directory: its number and, for ASCII tags, the start of its text. For
// a SHORT, LONG or LONG8 tag `value` is its first number when its values fit in the entry, and
// where its values lie in the file otherwise (`count` tells which: `inlineSize` bytes fit).
struct TiffTag {
  std::uint16_t number = 0;
  std::string text;
  std::uint16_t type = 0;
  // A BigTIFF count beyond 32 bits is held as the largest 32-bit count.
  std::uint32_t count = 0;
  std::uint64_t value = 0;
};

// A first image directory, the byte order its file is written in, and the bytes of a value that
// fit in one of its entries: 4 in a classic TIFF file, 8 in a BigTIFF file.
struct TiffDirectory {
  ByteOrder order = ByteOrder::little;
  std::vector<TiffTag> tags;
  std::size_t inlineSize = 4;
};

inline constexpr std::uint16_t kTiffShortType = 3;
inline constexpr std::uint16_t kTiffLongType = 4;
// BigTIFF's 64-bit unsigned integer.
inline constexpr std::uint16_t kTiffLong8Type = 16;

// Bounds of the TIFF reader: the 8-byte header (16 bytes in a BigTIFF file, whose offsets and
// counts are 64-bit), one read of the first image directory (its count and at most kMaxTiffTags
// entries of 12 bytes, 20 in a BigTIFF file), and for each ASCII tag whose text does not fit in
// its entry one read of at most kMaxTiffText bytes. Only the first directory is read, so a chain
// of directories that loops costs nothing.
inline constexpr std::size_t kMaxTiffTags = 256;
inline constexpr std::size_t kMaxTiffText = 64;

// The tags of the first image directory of the TIFF file in `source`; nothing when it is not one
// or the directory cannot be read.
std::optional<std::vector<TiffTag>> readTiffTags(ByteSource& source);
std::optional<TiffDirectory> readTiffDirectory(ByteSource& source);

}  // namespace zeph
