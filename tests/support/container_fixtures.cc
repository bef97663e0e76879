/*
 * Builds byte-level test inputs in memory: ZIP archives, OLE2 compound files, a small
 * little-endian TIFF, and the content of a CompObj stream. For ZIP, writeLocals writes each local
 * header with its stored or raw-deflated data and records where each one landed, so makeZip can
 * append a central directory and end record that point back at them. The compound-file builders
 * share one header writer and one directory-linking step. makeOle2Tree fills only the FAT and
 * directory sectors; makeOle2Streams also places stream data through two Sectors tables, one of
 * mini sectors and one of regular sectors, and only then fills the FAT.
 */
#include "support/container_fixtures.h"

#include <zlib.h>

#include <algorithm>

namespace zeph::testing_containers {

namespace {

// Writes the low 16 bits, low byte first; any higher bits of the value are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Negative window bits ask zlib for raw deflate data with no zlib header or trailer, which is what
// ZIP method 8 stores.
std::string deflateRaw(const std::string& content) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer is at least deflateBound, so a single Z_FINISH call can finish the stream, and
  // total_out then trims the buffer to the bytes produced.
  std::string out(deflateBound(&stream, content.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Where a member's local header starts, its method, and its stored size, kept so the central
// directory can repeat them.
struct Written {
  std::uint32_t offset;
  std::uint16_t method;
  std::uint32_t size;
};

std::vector<Written> writeLocals(std::vector<std::uint8_t>& out,
                                 const std::vector<FixtureMember>& members) {
  std::vector<Written> written;
  for (const FixtureMember& member : members) {
    std::string data = member.deflated ? deflateRaw(member.content) : member.content;
    std::uint16_t method = member.deflated ? 8 : 0;
    written.push_back(
        {static_cast<std::uint32_t>(out.size()), method, static_cast<std::uint32_t>(data.size())});
    // The local header fields in order: signature, version needed 20, flags 0, method (8 deflated,
    // 0 stored), time and date as one zero word, CRC, stored size, original size, name length and
    // extra length 0. The name and data follow.
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put32(out, 0);
    put32(out, 0);  // the CRC: the readers never check it
    put32(out, static_cast<std::uint32_t>(data.size()));
    put32(out, static_cast<std::uint32_t>(member.content.size()));
    put16(out, static_cast<std::uint32_t>(member.name.size()));
    put16(out, 0);
    putText(out, member.name);
    putText(out, data);
  }
  return written;
}

}  // namespace

// The local records come out exactly as makeZip writes them, but the offsets writeLocals reports
// are dropped.
std::vector<std::uint8_t> makeCutZip(const std::vector<FixtureMember>& members) {
  std::vector<std::uint8_t> out;
  writeLocals(out, members);
  return out;
}

std::vector<std::uint8_t> makeZip(const std::vector<FixtureMember>& members) {
  std::vector<std::uint8_t> out;
  std::vector<Written> written = writeLocals(out, members);
  // The central directory starts right after the last member's data, and the end record repeats
  // this offset.
  std::uint32_t directoryStart = static_cast<std::uint32_t>(out.size());
  for (std::size_t index = 0; index < members.size(); ++index) {
    // The central entry fields: signature, version made by and version needed (both 20), flags,
    // method, time and date, CRC, sizes, name length, then zero extra length, comment length,
    // disk, internal and external attributes, and finally the local header's offset.
    put32(out, 0x02014B50);
    put16(out, 20);
    put16(out, 20);
    put16(out, 0);
    put16(out, written[index].method);
    put32(out, 0);
    put32(out, 0);
    put32(out, written[index].size);
    put32(out, static_cast<std::uint32_t>(members[index].content.size()));
    put16(out, static_cast<std::uint32_t>(members[index].name.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, written[index].offset);
    putText(out, members[index].name);
  }
  std::uint32_t directorySize = static_cast<std::uint32_t>(out.size()) - directoryStart;
  put32(out, 0x06054B50);
  // One zero word fills both disk-number fields, so the archive is a single disk.
  put32(out, 0);
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, directorySize);
  put32(out, directoryStart);
  put16(out, 0);
  return out;
}

namespace {

// Marks an empty sibling or child link in a directory entry, and a free sector in the FAT.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

void setOle16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void setOle32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  setOle16(out, at, value & 0xFFFF);
  setOle16(out, at + 2, value >> 16);
}

// The header of a file with 512-byte sectors whose FAT is sector 0 and directory starts at 1.
void writeOle2Header(std::vector<std::uint8_t>& out) {
  const std::uint8_t magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(magic), std::end(magic), out.begin());
  setOle16(out, 0x1A, 0x3E);
  // The byte-order mark, then a sector shift of 9 (512-byte sectors) and a mini sector shift of 6
  // (64-byte mini sectors).
  setOle16(out, 0x1C, 0xFFFE);
  setOle16(out, 0x1E, 9);
  setOle16(out, 0x20, 6);
  // One FAT sector, with the directory starting at sector 1; the mini FAT and the extra FAT chain
  // start nowhere.
  setOle32(out, 0x2C, 1);
  setOle32(out, 0x30, 1);
  setOle32(out, 0x3C, 0xFFFFFFFE);
  setOle32(out, 0x44, 0xFFFFFFFE);
  // All 109 header FAT slots are set to free, and then the first one lists sector 0.
  for (std::size_t slot = 0; slot < 109; ++slot) setOle32(out, 0x4C + 4 * slot, 0xFFFFFFFF);
  setOle32(out, 0x4C, 0);
}

// Each storage's children as a chain of right links from its child link, which a tree walk
// reads as a degenerate tree.
void linkOle2Tree(std::vector<std::uint8_t>& out, const std::vector<Ole2FixtureEntry>& entries) {
  // Holds the most recently linked child of each parent id, where id 0 is the root and entry i is
  // id i + 1.
  std::vector<std::uint32_t> lastChild(entries.size() + 1, kNoStream);
  for (std::uint32_t id = 1; id <= entries.size(); ++id) {
    std::uint32_t parent = entries[id - 1].parent;
    // A parent's first child goes in the parent's child field (0x4C); each later child goes in the
    // right field (0x48) of the sibling before it. For example, two root streams give root.child =
    // 1 and entry 1's right link = 2.
    std::size_t link = lastChild[parent] == kNoStream ? 1024 + 128 * parent + 0x4C
                                                      : 1024 + 128 * lastChild[parent] + 0x48;
    setOle32(out, link, id);
    lastChild[parent] = id;
  }
}

}  // namespace

std::vector<std::uint8_t> makeOle2Tree(const std::vector<Ole2FixtureEntry>& entries,
                                       const std::string& rootClass, std::uint32_t directoryNext) {
  // Four 128-byte entries fit in a 512-byte sector, and the root takes one entry: 4 entries plus
  // the root need 2 sectors.
  std::size_t directorySectors = (entries.size() + 1 + 3) / 4;
  // Sector n sits at file offset 512 × (n + 1), after the header, so this holds the header, FAT
  // sector 0 and the directory.
  std::vector<std::uint8_t> out(512 * (2 + directorySectors), 0);
  writeOle2Header(out);
  for (std::size_t entry = 0; entry < 128; ++entry) setOle32(out, 512 + 4 * entry, 0xFFFFFFFF);
  // FAT entry 0 marks sector 0 as a FAT sector; the directory chain then runs from 1 to
  // directorySectors.
  setOle32(out, 512, 0xFFFFFFFD);
  for (std::size_t sector = 1; sector < directorySectors; ++sector) {
    setOle32(out, 512 + 4 * sector, static_cast<std::uint32_t>(sector + 1));
  }
  // This is the last directory sector. A multi-sector directory always ends its chain here; a
  // one-sector directory takes directoryNext, and 1 makes sector 1 point to itself.
  setOle32(out, 512 + 4 * directorySectors, directorySectors == 1 ? directoryNext : 0xFFFFFFFE);
  std::vector<Ole2FixtureEntry> all{{"Root Entry", 0, true}};
  all.insert(all.end(), entries.begin(), entries.end());
  for (std::size_t index = 0; index < all.size(); ++index) {
    std::size_t at = 1024 + 128 * index;
    const std::string& name = all[index].name;
    for (std::size_t c = 0; c < name.size(); ++c) setOle16(out, at + 2 * c, name[c]);
    // The name length counts bytes including the UTF-16 terminator: "Root Entry" gives 22.
    setOle16(out, at + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    // The entry type is 5 for the root, 1 for a storage and 2 for a stream.
    out[at + 0x42] = index == 0 ? 5 : all[index].storage ? 1 : 2;
    for (std::size_t link : {0x44, 0x48, 0x4C}) setOle32(out, at + link, kNoStream);
    // The root class bytes are copied unchanged into the class field at 0x50.
    if (index == 0) std::copy(rootClass.begin(), rootClass.end(), out.begin() + at + 0x50);
  }
  linkOle2Tree(out, entries);
  return out;
}

std::vector<std::uint8_t> makeOle2(const std::vector<std::string>& streams,
                                   const std::string& rootClass, std::uint32_t directoryNext) {
  std::vector<Ole2FixtureEntry> entries;
  for (const std::string& stream : streams) entries.push_back({stream, 0, false});
  return makeOle2Tree(entries, rootClass, directoryNext);
}

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniSector = 64;
constexpr std::size_t kMiniCutoff = 4096;

// Content laid out in sectors of one size, each stream a chain of consecutive sectors.
struct Sectors {
  std::string bytes;
  std::vector<std::uint32_t> links;  // the FAT or mini FAT, by sector

  // Chains the content's sectors in order and returns the first sector's number. firstNumber
  // shifts the numbering, so regular sectors can start after the FAT and directory while mini
  // sectors start at 0.
  std::uint32_t add(const std::string& content, std::size_t size, std::uint32_t firstNumber) {
    auto first = static_cast<std::uint32_t>(links.size());
    std::size_t count = (content.size() + size - 1) / size;
    for (std::size_t at = 0; at < count; ++at) {
      // Links hold absolute numbers. For example, with firstNumber 3 and an empty table, a
      // 3-sector content gets 4, 5 and end of chain, and 3 is returned.
      links.push_back(at + 1 < count ? firstNumber + first + static_cast<std::uint32_t>(at) + 1
                                     : kEndOfChain);
    }
    bytes += content;
    // The table is padded with zeros to whole sectors, so the next add starts on a sector
    // boundary.
    bytes.resize(links.size() * size, '\0');
    return firstNumber + first;
  }
};

void putOle2Entry(std::vector<std::uint8_t>& out, std::size_t index, const std::string& name,
                  std::uint8_t type, std::uint32_t start, std::uint32_t size) {
  std::size_t at = 1024 + 128 * index;
  for (std::size_t c = 0; c < name.size(); ++c) {
    setOle16(out, at + 2 * c, static_cast<std::uint8_t>(name[c]));
  }
  setOle16(out, at + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
  out[at + 0x42] = type;
  for (std::size_t link : {0x44, 0x48, 0x4C}) setOle32(out, at + link, kNoStream);
  setOle32(out, at + 0x74, start);
  setOle32(out, at + 0x78, size);
}

}  // namespace

std::vector<std::uint8_t> makeOle2Streams(const std::vector<Ole2FixtureStream>& streams,
                                          const std::string& rootClass) {
  std::size_t directorySectors = (streams.size() + 1 + 3) / 4;
  Sectors mini;
  Sectors regular;
  std::vector<std::uint32_t> starts;
  for (const Ole2FixtureStream& stream : streams) {
    // Streams shorter than the cutoff go into the mini stream now; long ones keep a placeholder
    // until their regular sectors are placed.
    starts.push_back(stream.content.size() < kMiniCutoff ? mini.add(stream.content, kMiniSector, 0)
                                                         : kEndOfChain);
  }
  // Regular sectors after the FAT and directory: the mini FAT, the mini stream, long streams.
  std::string miniFat;
  for (std::uint32_t link : mini.links) {
    for (int shift = 0; shift < 32; shift += 8) miniFat.push_back(static_cast<char>(link >> shift));
  }
  auto firstFree = static_cast<std::uint32_t>(1 + directorySectors);
  // The order of the adds fixes the layout: mini FAT first, then the mini stream, then the long
  // streams in input order.
  std::uint32_t miniFatStart =
      miniFat.empty() ? kEndOfChain : regular.add(miniFat, kSector, firstFree);
  std::uint32_t miniStart =
      mini.bytes.empty() ? kEndOfChain : regular.add(mini.bytes, kSector, firstFree);
  for (std::size_t index = 0; index < streams.size(); ++index) {
    if (streams[index].content.size() >= kMiniCutoff) {
      starts[index] = regular.add(streams[index].content, kSector, firstFree);
    }
  }
  // The FAT: sector 0, and when the file outgrows it, more sectors after everything else.
  std::size_t sectors = firstFree + regular.links.size();
  // Extra FAT sectors are numbered too, so the loop grows until fatSectors × 128 covers all the
  // sectors. For example, 200 sectors need 2 FAT sectors (256 ≥ 201).
  std::size_t fatSectors = 1;
  while (fatSectors * 128 < sectors + fatSectors - 1) ++fatSectors;
  std::vector<std::uint32_t> fat(fatSectors * 128, kNoStream);
  fat[0] = 0xFFFFFFFD;
  for (std::size_t sector = 1; sector <= directorySectors; ++sector) {
    fat[sector] = sector < directorySectors ? static_cast<std::uint32_t>(sector + 1) : kEndOfChain;
  }
  // The regular table's entries start at firstFree because its numbering started there.
  std::copy(regular.links.begin(), regular.links.end(), fat.begin() + firstFree);
  std::vector<std::uint8_t> out(kSector * (2 + directorySectors), 0);
  writeOle2Header(out);
  setOle32(out, 0x2C, static_cast<std::uint32_t>(fatSectors));
  // The mini stream cutoff in the header matches the 4096 bytes used to split the streams.
  setOle32(out, 0x38, kMiniCutoff);
  setOle32(out, 0x3C, miniFatStart);
  // The number of regular sectors the mini FAT fills, rounded up.
  setOle32(out, 0x40, static_cast<std::uint32_t>((miniFat.size() + kSector - 1) / kSector));
  // Extra FAT sectors come after everything else: each is marked as a FAT sector in the FAT itself
  // and listed in the next header slot.
  for (std::size_t extra = 1; extra < fatSectors; ++extra) {
    auto number = static_cast<std::uint32_t>(sectors + extra - 1);
    fat[number] = 0xFFFFFFFD;
    setOle32(out, 0x4C + 4 * extra, number);
  }
  // The root entry locates the mini stream: its first regular sector, and its length padded to
  // whole 64-byte mini sectors.
  putOle2Entry(out, 0, "Root Entry", 5, miniStart, static_cast<std::uint32_t>(mini.bytes.size()));
  std::copy(rootClass.begin(), rootClass.end(), out.begin() + 1024 + 0x50);
  std::vector<Ole2FixtureEntry> tree;
  for (std::size_t index = 0; index < streams.size(); ++index) {
    putOle2Entry(out, index + 1, streams[index].name, 2, starts[index],
                 static_cast<std::uint32_t>(streams[index].content.size()));
    tree.push_back({streams[index].name, 0, false});
  }
  linkOle2Tree(out, tree);
  // Appending the regular sectors after the directory keeps sector n at file offset 512 × (n + 1).
  out.insert(out.end(), regular.bytes.begin(), regular.bytes.end());
  out.resize(out.size() + kSector * (fatSectors - 1), 0);
  for (std::size_t entry = 0; entry < fat.size(); ++entry) {
    std::size_t fatSector = entry / 128;
    // FAT sector 0 is file offset 512. Extra FAT sector k is sector sectors + k − 1, at offset 512
    // × (sectors + k); with 200 sectors, FAT entry 128 lands at 512 × 201.
    std::size_t base = fatSector == 0 ? kSector : kSector * (sectors + fatSector);
    setOle32(out, base + 4 * (entry % 128), fat[entry]);
  }
  return out;
}

std::string compObjContent(const std::string& userType, const std::string& clipboardFormat) {
  auto u32 = [](std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
    return bytes;
  };
  // The header: reserved bytes, a version, and a class identifier left zero.
  std::string content = std::string("\x01\x00\xFE\xFF\x03\x0A\x00\x00\xFF\xFF\xFF\xFF", 12);
  // Pads the header to 28 bytes, which leaves the 16-byte class identifier all zeros.
  content.resize(28, '\0');
  // Each string is stored as a length that counts its terminator, then the text and the
  // terminator: "Doc" gives length 4.
  content += u32(static_cast<std::uint32_t>(userType.size() + 1)) + userType + '\0';
  if (clipboardFormat.empty()) {
    // An empty clipboard format is written as a lone zero length, with no text after it.
    content += u32(0);
  } else {
    content += u32(static_cast<std::uint32_t>(clipboardFormat.size() + 1)) + clipboardFormat + '\0';
  }
  // The content closes with a zero word and then a fixed 32-bit value.
  content += u32(0) + u32(0x71B239F4);
  return content;
}

std::vector<std::uint8_t> makeTiff(const std::string& make, const std::vector<std::uint16_t>& tags,
                                   std::uint16_t claimedCount) {
  // "II" means little-endian byte order. After the 42 comes the offset of the first directory, 8,
  // directly after this header.
  std::vector<std::uint8_t> out{'I', 'I', 42, 0};
  put32(out, 8);
  // The Make entry is counted along with the extra tags.
  std::size_t count = tags.size() + 1;
  put16(out, claimedCount != 0 ? claimedCount : static_cast<std::uint32_t>(count));
  // The Make text sits right after the directory's count, 12-byte entries and next-directory word.
  // With no extra tags this is 8 + 2 + 12 + 4 = 26.
  std::uint32_t textAt = static_cast<std::uint32_t>(8 + 2 + 12 * count + 4);
  std::string text = make + '\0';
  // Tag 271 has type 2 (ASCII) and a count that includes the terminator.
  put16(out, 271);
  put16(out, 2);
  put32(out, static_cast<std::uint32_t>(text.size()));
  put32(out, textAt);
  for (std::uint16_t tag : tags) {
    put16(out, tag);
    // Each extra tag has type 1, a count of 1 and a value of 0.
    put16(out, 1);
    put32(out, 1);
    put32(out, 0);
  }
  // A next-directory offset of 0 ends the chain after this one directory.
  put32(out, 0);
  putText(out, text);
  return out;
}

}  // namespace zeph::testing_containers
