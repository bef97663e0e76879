#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "identify/byte_source.h"

namespace zeph {

// What an OLE2 compound file's directory tells: the names of its streams and storages (UTF-8),
// every one and those the root storage holds itself, and the root entry's class identifier, as
// stored. What an embedded object's storage holds (a Word document inside a workbook) is in
// `names` but not in `rootNames`.
struct Ole2Directory {
  std::vector<std::string> names;
  std::vector<std::string> rootNames;
  std::array<std::uint8_t, 16> rootClass{};
};

// Bounds of the OLE2 reader, each read one positioned read of the source: the 512-byte header;
// then for each directory sector, the sector (512 or 4096 bytes) and the 4-byte FAT entry that
// names the next one, found through the header's own list of FAT sectors. The directory chain is
// followed for at most kMaxDirectorySectors sectors and stops at a sector it has already seen, so
// a looping or endless FAT costs at most 2 x kMaxDirectorySectors reads. A chain that needs the
// extended FAT list (a file over about 7 MiB with 512-byte sectors whose directory lies far in) is
// read as far as the header's list reaches.
inline constexpr std::size_t kMaxDirectorySectors = 64;

// The directory of the compound file in `source`; nothing when its header is not one or its
// first directory sector cannot be read.
std::optional<Ole2Directory> readOle2Directory(ByteSource& source);

}  // namespace zeph
