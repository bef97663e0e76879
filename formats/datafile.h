#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <optional>

#include "formats/format_catalogue.h"
#include "platform/files.h"

namespace zeph {

// The datafile: the compiled form of the pattern files, so later runs need not recompile them.
// Every integer is little-endian; there is no padding anywhere.
//
//   Header, 32 bytes
//     0  8  magic           "ZEPHDATA", no terminator
//     8  4  version         0x00010003, or 0x00020000 for the search layout, 0x00020001 for the
//                           MIME layout, 0x00020002 for the container layout, 0x00020003 for the
//                           far layout and 0x00020004 for the property layout (below)
//    12  4  fileCount       entries in the source list
//    16  4  headBufferSize  at most 65536 (1048576 in the far and property layouts) and at
//                           least every record's headExtent
//    20  4  tailBufferSize  at most 65536 and at least every record's tailExtent
//    24  4  blockCount      format blocks that follow the group table (a writer emits 0 to 3)
//    28  4  sourceListSize    bytes of the source list: the sum of 9 + name length over its entries
//
//   File list, sourceListSize bytes: fileCount entries of
//     1  name length n (1 to 255)
//     n  pattern-file name relative to the program's directory, no terminator
//     8  its last-write time when compiled, as a FILETIME (low 32 bits, then high 32 bits)
//
//   Group table
//     1  g = groups beyond the two defaults (at most 254, so the table keeps to 256 entries)
//     g entries of 34 bytes: name 32 (NUL-terminated, zero-filled), signed 16-bit attribute
//
//   Format blocks, blockCount times
//     4  tag: "strt" (start list), "end " (end list) or "last" (last list) as a 32-bit word
//     4  record count c
//     c records, each:
//       47  record header: name 32, extension 8, headExtent 2, tailExtent 2, patternCount 1,
//           optionalCount 1, group 1
//       patternCount (1 to 8) pattern entries in slot order:
//          4  signed offset (from the start when 0 or more, from the end when negative)
//          2  length of each alternative (at least 1)
//          1  alternativeCount (at least 1)
//          length x alternativeCount bytes: the alternatives, back to back
//
//   Nothing follows the last block. Before reading past the header, a reader checks that the file
//   list's size agrees with its entry count (9 + 1 to 255 bytes each), that the file is at least
//   as long as the header, the source list, the group count and the block headers need, and that it
//   is no longer than kMaxDatafileSize. A reader accepts the blocks in any order, a tag more than
//   once and a count of 0; anything else (an unknown tag, a count the file cannot hold, a pattern
//   that its record's extents or a buffer size do not cover, a group outside the table, trailing
//   bytes) is refused.
//
// The search layout, version 0x00020000, is written only for a catalogue with a search window or
// an any-byte wildcard somewhere (any other is written as above, byte for byte). It differs in two
// places:
//   - each pattern entry is
//          4  signed offset: the first offset of the window
//          2  length of each alternative (at least 1)
//          1  alternativeCount (at least 1)
//          2  windowSpan: the window's last offset minus its first (0 for a fixed offset)
//          1  flags: bit 0 set when a mask follows the alternatives; other bits 0
//          length x alternativeCount bytes: the alternatives, back to back (0 at a wildcard)
//          with bit 0, length x alternativeCount mask bytes in the same order: FF where the byte
//            is compared, 00 at a wildcard; every alternative compares at least one byte
//   - after the last block, 4 bytes: the CRC-32C of every byte before them. The loader checks it
//     before it looks at any other field, so a damaged datafile is recompiled, never used.
//   A window's every byte lies within the record's extents: offset + windowSpan + length <=
//   headExtent from the start; -offset <= tailExtent and offset + windowSpan + length <= 0 from the
//   end.
//
// The MIME layout, version 0x00020001, is written only for a catalogue in which some format has a
// MIME type and none has container requirements (any other is written as above or below). It is
// the search layout with one more field: after each record's pattern entries,
//          1  m: the MIME type's length, 0 for a format without one
//          m  the MIME type, "type/subtype" in lower case (see isCanonicalMimeType)
//   and the CRC-32C at the end likewise.
//
// The container layout, version 0x00020002, is written only for a catalogue in which some format
// has container requirements. It is the MIME layout with one more field after each record's MIME
// type (whose length is 0 for a format without one):
//          1  requirement count, 0 to 8
//          per requirement: 1 kind (1 to 6, see RequirementKind), 4 first, 4 span,
//            1 n + n bytes of name, 1 m + m bytes of value
//   and the CRC-32C at the end likewise. A record's requirements must pass
//   requirementsViolation (one container family, names and values within their limits).
//
// The far layout, version 0x00020003, is written only for a catalogue whose head reaches beyond
// what 16 bits hold: a record's headExtent or the headBufferSize above 65535 and 65536 (any other
// is written as above). It is the container layout with two differences:
//   - headBufferSize may be up to 1048576 (kMaxHeadBufferSize); tailBufferSize stays at most
//     65536;
//   - each record header is 49 bytes: headExtent takes 4 bytes (name 32, extension 8,
//     headExtent 4, tailExtent 2, patternCount 1, optionalCount 1, group 1).
//   The CRC-32C ends it likewise.
//
// The property layout, version 0x00020004, is written only for a catalogue in which some format
// carries a format property (see format_property.h; any other is written as above, byte for
// byte). It is the far layout, 49-byte record headers and 1 MiB head buffer included whatever the
// extents, with one more field after each record's requirements:
//          1  property count p, 0 to kMaxProperties
//          p entries, their tags strictly ascending:
//            2  tag: bit 15 set for a required property, bits 0-14 its number (not 0)
//            4  length n of the value, at most kMaxPropertySize
//            n  the value
//   and the CRC-32C at the end likewise. This is the last layout a new per-format property needs:
//   it takes a new tag, never a new version. A reader keeps the bytes of an optional tag it does
//   not know, uninterpreted, and refuses the datafile on a required tag it does not know (a
//   program that ignored it would identify wrongly, so it recompiles the pattern files instead);
//   known tags' values must pass propertiesViolation.
//
// In the older layout, damage that keeps the file well-formed goes unnoticed: a changed byte of a
// name, an extension, a group name or attribute, a pattern byte, an offset that stays within the
// extents, or the group index of a record among the groups that exist. Only the newer layout
// carries a checksum; catalogues without the new features keep the older layout so that earlier
// programs can still read their datafile, and catalogues without MIME types the search layout.

inline constexpr std::array<char, 8> kDatafileMagic{'Z', 'E', 'P', 'H', 'D', 'A', 'T', 'A'};
inline constexpr std::uint32_t kDatafileVersion = 0x00010003;
// Two bytes away from the older version, so no single damaged byte turns one into the other.
inline constexpr std::uint32_t kDatafileSearchVersion = 0x00020000;
// The later ones are two bytes away from the older version too; a damaged byte that turns one
// checksummed version into another fails the checksum.
inline constexpr std::uint32_t kDatafileMimeVersion = 0x00020001;
inline constexpr std::uint32_t kDatafileContainerVersion = 0x00020002;
inline constexpr std::uint32_t kDatafileFarVersion = 0x00020003;
inline constexpr std::uint32_t kDatafilePropertyVersion = 0x00020004;
// The largest head buffer of every layout before the far one, whose extents are 16-bit fields.
inline constexpr std::uint32_t kMaxNarrowBufferSize = 65536;
// The search layout's pattern flags.
inline constexpr std::uint8_t kPatternMasked = 0x01;
// The CRC-32C that ends a datafile of every layout but the older one.
inline constexpr std::size_t kChecksumSize = 4;
inline constexpr std::size_t kDatafileHeaderSize = 32;
// Length byte + 8-byte FILETIME around each file-list name.
inline constexpr std::size_t kFileEntryOverhead = 9;
inline constexpr std::size_t kMaxStoredGroups = kMaxGroups - 2;
// Tag + record count.
inline constexpr std::size_t kBlockHeaderSize = 8;
// Offset 4 + length 2 + alternativeCount 1.
inline constexpr std::size_t kPatternEntryHeaderSize = 7;
// The smallest record a file can hold: a header and one pattern of one byte.
inline constexpr std::size_t kMinStoredRecordSize = kRecordHeaderSize + kPatternEntryHeaderSize + 1;
// The largest datafile read at all, far beyond what a real catalogue takes (the shipped one
// holds a few hundred formats in under 100 KB). A bigger file is refused from its size alone,
// without reading it.
inline constexpr std::uint64_t kMaxDatafileSize = std::uint64_t{16} << 20;

// The block tags: four ASCII characters read as a little-endian 32-bit word.
inline constexpr std::uint32_t kStartBlockTag = 0x74727473;  // "strt"
inline constexpr std::uint32_t kEndBlockTag = 0x20646E65;    // "end "
inline constexpr std::uint32_t kLastBlockTag = 0x7473616C;   // "last"

// What loading a datafile found: the catalogue, or a failure with the buffer sizes a compile must
// start from. A datafile whose header was sound but whose file list or group table was not (a
// stale one, typically) hands on its sizes, so the recompiled buffers never shrink; any other
// failure hands on 0 and 0.
struct DatafileLoad {
  std::optional<FormatCatalogue> catalogue;
  std::uint32_t headBufferSize = 0;
  std::uint32_t tailBufferSize = 0;
};

// Reads the datafile `directory + name`, whose file list names pattern files relative to
// `directory`. Here and in the source list an absolute name stands for itself: a datafile kept in a
// cache directory, and a user's pattern file outside the directory. With `checkSources` a listed
// pattern file that exists with another last-write time makes the datafile stale (a failure). A
// file whose size its header cannot explain is refused after reading the header alone. A loaded
// catalogue's `sourceFiles` is empty.
DatafileLoad loadDatafile(const std::string& directory, const std::string& name, bool checkSources);

// The same for a datafile already open (or nothing, a failure like a file that is not there):
// one checked before it is trusted, in the user's cache.
DatafileLoad loadDatafile(std::optional<platform::InputFile> file, const std::string& directory,
                          bool checkSources);

// Writes the whole catalogue to `directory + name` (or to `name` when it is absolute) through a
// temporary file that replaces the datafile only when every byte was written; false when it cannot
// be written (or a pattern-file name, the group table, a MIME type, requirements or properties
// cannot be represented),
// leaving any previous datafile in place. The temporary file is told to `unfinished`, if given.
bool saveDatafile(const FormatCatalogue& catalogue, const std::string& directory,
                  const std::string& name, platform::UnfinishedFiles* unfinished = nullptr);

// The bytes saveDatafile writes, or nothing when a pattern-file name, the group table, a MIME
// type, requirements or properties cannot be represented.
std::optional<std::string> encodeDatafile(const FormatCatalogue& catalogue);

}  // namespace zeph
