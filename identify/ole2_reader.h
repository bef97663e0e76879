#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "identify/byte_source.h"

namespace zeph {

// What reading a compound file's streams needs: its 512-byte header (with the list of FAT
// sectors it holds), the size of its sectors, and the mini stream (the root entry's own chain),
// which holds the streams shorter than the header's cutoff in sectors of 64 bytes.
struct Ole2Layout {
  std::vector<std::uint8_t> header;
  std::size_t sectorSize = 0;
  std::uint32_t miniStreamStart = 0;
  std::uint64_t miniStreamSize = 0;
};

// A stream the root storage holds itself: its name and where its bytes lie.
struct Ole2Stream {
  std::string name;
  std::uint32_t start = 0;
  std::uint64_t size = 0;
};

// What an OLE2 compound file's directory tells: the names of its streams and storages (UTF-8),
// every one and those the root storage holds itself, the root entry's class identifier, as
// stored, and the root's own streams with what reading them needs. What an embedded object's
// storage holds (a Word document inside a workbook) is in `names` but not in `rootNames`.
struct Ole2Directory {
  std::vector<std::string> names;
  std::vector<std::string> rootNames;
  std::array<std::uint8_t, 16> rootClass{};
  std::vector<Ole2Stream> rootStreams;
  Ole2Layout layout;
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

// Where a regular sector lies in the file.
std::uint64_t ole2SectorPosition(const Ole2Layout& layout, std::uint32_t sector);
// The sector after `sector` in its chain, by the FAT; nothing past the FAT sectors the header
// lists or what can be read.
std::optional<std::uint32_t> ole2NextSector(ByteSource& source, const Ole2Layout& layout,
                                            std::uint32_t sector);

}  // namespace zeph
