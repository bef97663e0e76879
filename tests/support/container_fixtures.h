#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeph::testing_containers {

// One member of a fixture ZIP archive.
struct FixtureMember {
  std::string name;
  std::string content;
  bool deflated = false;
};

// A ZIP archive of the members in order: local headers, central directory and end record.
std::vector<std::uint8_t> makeZip(const std::vector<FixtureMember>& members);
// The same without its central directory and end record: a cut archive.
std::vector<std::uint8_t> makeCutZip(const std::vector<FixtureMember>& members);

// One entry below the root of a fixture compound file: a stream or a storage, held by the root
// (`parent` 0) or by the storage listed at `parent` - 1 before it.
struct Ole2FixtureEntry {
  std::string name;
  std::uint32_t parent = 0;
  bool storage = false;
};

// A compound file with 512-byte sectors: sector 0 the FAT, sectors from 1 the directory (a root
// entry with `rootClass`, then the entries, each storage's children linked into its tree).
// `directoryNext` is the FAT entry of a directory of one sector: end of chain normally, 1 for a
// chain that loops on itself.
std::vector<std::uint8_t> makeOle2Tree(const std::vector<Ole2FixtureEntry>& entries,
                                       const std::string& rootClass,
                                       std::uint32_t directoryNext = 0xFFFFFFFE);
// The same with one stream per name, all held by the root.
std::vector<std::uint8_t> makeOle2(const std::vector<std::string>& streams,
                                   const std::string& rootClass,
                                   std::uint32_t directoryNext = 0xFFFFFFFE);

// A stream of a fixture compound file, held by the root, with its content.
struct Ole2FixtureStream {
  std::string name;
  std::string content;
};

// A compound file with 512-byte sectors whose root holds the streams in order: those shorter
// than 4096 bytes in the mini stream (64-byte mini sectors linked by the mini FAT, the mini stream
// itself a chain of regular sectors), the others in regular sectors. Sector 0 is the FAT, the
// directory follows, then the mini FAT, the mini stream and the long streams.
std::vector<std::uint8_t> makeOle2Streams(const std::vector<Ole2FixtureStream>& streams,
                                          const std::string& rootClass = std::string(16, '\0'));

// The content of a CompObj stream naming a user type and a clipboard format (none when empty).
std::string compObjContent(const std::string& userType, const std::string& clipboardFormat);

// A little-endian TIFF whose first directory holds Make (an ASCII tag) = `make`, plus the extra
// numeric tags given; `claimedCount` overrides the entry count when not 0.
std::vector<std::uint8_t> makeTiff(const std::string& make, const std::vector<std::uint16_t>& tags,
                                   std::uint16_t claimedCount = 0);

}  // namespace zeph::testing_containers
