#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "identify/byte_source.h"

namespace zeph {

// One member of a ZIP archive as its directory (or its local header) names it.
struct ZipMember {
  std::string name;
  std::uint64_t localHeader = 0;
  std::uint16_t method = 0;
  // Unknown (UINT64_MAX) where a streamed member's local header leaves it to a data descriptor.
  std::uint64_t compressedSize = 0;
};

// Bounds of the ZIP reader. Every read is one positioned read of the source:
//   - the end record: the last 1 KiB, and only when it is not there the last kZipEndSearchReach
//     bytes (the record's 22 bytes and the longest comment);
//   - the central directory: one read of at most kMaxZipDirectoryBytes from its start, or none
//     when it lies within the bytes read for the end record; members beyond it, or beyond
//     kMaxZipMembers, are not looked at;
//   - without a usable end record (a cut or streamed archive, ZIP64), the local headers from the
//     start: at most kMaxLocalHeaders reads of 285 bytes each (the header and up to 255 bytes of
//     the name; the extra field and the data are skipped unread);
//   - a member's content: one read of its local header (30 bytes plus the name) and one of at most
//     kMaxZipContentRead bytes of its data.
// So an archive with 100,000 members or a directory that loops back costs at most a few reads of
// bounded size.
inline constexpr std::size_t kZipEndSearchReach = 22 + 65535;
inline constexpr std::size_t kMaxZipDirectoryBytes = 65536;
inline constexpr std::size_t kMaxZipMembers = 2048;
inline constexpr std::size_t kMaxLocalHeaders = 64;
inline constexpr std::size_t kMaxZipContentRead = 16384;

// The members of the archive in `source`, from its central directory, or from its local headers
// where the directory cannot be found or read. Nothing when neither gives a member.
std::optional<std::vector<ZipMember>> readZipMembers(ByteSource& source);

// The first `limit` bytes of a member's content (fewer when it is shorter), stored or deflated;
// nothing when they cannot be read or inflated.
std::optional<std::string> readZipContent(ByteSource& source, const ZipMember& member,
                                          std::size_t limit);

}  // namespace zeph
