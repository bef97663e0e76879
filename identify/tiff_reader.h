#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "identify/byte_source.h"

namespace zeph {

// One tag of a TIFF image directory: its number and, for ASCII tags, the start of its text.
struct TiffTag {
  std::uint16_t number = 0;
  std::string text;
};

// Bounds of the TIFF reader: the 8-byte header, one read of the first image directory (2 bytes
// of count and at most kMaxTiffTags entries of 12 bytes), and for each ASCII tag whose text does
// not fit in its entry one read of at most kMaxTiffText bytes. Only the first directory is read,
// so a chain of directories that loops costs nothing.
inline constexpr std::size_t kMaxTiffTags = 256;
inline constexpr std::size_t kMaxTiffText = 64;

// The tags of the first image directory of the TIFF file in `source`; nothing when it is not one
// or the directory cannot be read.
std::optional<std::vector<TiffTag>> readTiffTags(ByteSource& source);

}  // namespace zeph
