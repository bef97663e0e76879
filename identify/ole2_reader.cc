/*
 * Reads an OLE2 compound file's directory from a ByteSource: readLayout checks the 512-byte
 * header's signature and sector shift, then readOle2Directory follows the directory sector chain
 * through the FAT sectors the header lists, decoding each sector's 128-byte entries. directoryOf
 * turns the entries into an Ole2Directory: every used name, plus the root entry's class, the names
 * and streams its own tree reaches, and the mini stream's start and size, which are copied into
 * the layout for stream reads. ole2SectorPosition and ole2NextSector are also used by the stream
 * reader to walk other chains.
 */
#include "identify/ole2_reader.h"

#include <algorithm>
#include <span>

#include "formats/byte_io.h"

namespace zeph {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kSectorShiftAt = 0x1E;
constexpr std::size_t kMajorVersionAt = 0x1A;
constexpr std::size_t kFirstDirectorySectorAt = 0x30;
constexpr std::size_t kHeaderFatListAt = 0x4C;
constexpr std::size_t kHeaderFatListCount = 109;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kEntryNameLengthAt = 0x40;
constexpr std::size_t kEntryTypeAt = 0x42;
constexpr std::size_t kEntryLeftAt = 0x44;
constexpr std::size_t kEntryRightAt = 0x48;
constexpr std::size_t kEntryChildAt = 0x4C;
constexpr std::size_t kEntryClassAt = 0x50;
constexpr std::size_t kEntryStartAt = 0x74;
constexpr std::size_t kEntrySizeAt = 0x78;
constexpr std::uint8_t kStreamEntryType = 2;
constexpr std::uint8_t kRootEntryType = 5;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;

// A directory entry by its number: its name, and the entries its tree links point at.
struct Entry {
  std::string name;
  std::uint8_t type = 0;
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  std::uint32_t child = 0;
  std::array<std::uint8_t, 16> classId{};
  std::uint32_t start = 0;
  std::uint64_t size = 0;
};

// True only when the whole span was read, so a read cut short at the end of the file counts as a
// failure.
bool readRange(ByteSource& source, std::uint64_t position, std::span<std::uint8_t> out) {
  std::optional<std::size_t> got = source.readAt(position, out);
  return got && *got == out.size();
}

// Directory names are UTF-16LE; those of the BMP are written out as UTF-8.
std::string entryName(const std::uint8_t* entry) {
  // The length field counts bytes including the closing NUL, so 18 bytes gives 9 units; the cap of
  // 32 keeps the walk inside the entry's 64-byte name field.
  std::size_t units = std::min<std::size_t>(loadU16(entry + kEntryNameLengthAt) / 2, 32);
  std::string name;
  for (std::size_t unit = 0; unit < units; ++unit) {
    std::uint16_t c = loadU16(entry + 2 * unit);
    if (c == 0) break;
    if (c < 0x80) {
      name.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      name.push_back(static_cast<char>(0xC0 | (c >> 6)));
      name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      name.push_back(static_cast<char>(0xE0 | (c >> 12)));
      name.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return name;
}

// Files of the first version keep only a 32-bit size; the high half may hold anything.
void addEntries(std::span<const std::uint8_t> sector, bool wideSizes, std::vector<Entry>& entries) {
  for (std::size_t at = 0; at + kEntrySize <= sector.size(); at += kEntrySize) {
    const std::uint8_t* entry = &sector[at];
    // An entry is appended even when unused (type 0), so that its index in `entries` stays equal
    // to the entry number the left, right and child links use.
    Entry& added = entries.emplace_back();
    added.type = entry[kEntryTypeAt];
    if (added.type == 0) continue;
    added.name = entryName(entry);
    added.left = loadU32(entry + kEntryLeftAt);
    added.right = loadU32(entry + kEntryRightAt);
    added.child = loadU32(entry + kEntryChildAt);
    std::copy_n(entry + kEntryClassAt, 16, added.classId.begin());
    added.start = loadU32(entry + kEntryStartAt);
    added.size = loadU32(entry + kEntrySizeAt);
    // Only files of major version 4 or later have their high 32 bits trusted.
    if (wideSizes) added.size |= std::uint64_t{loadU32(entry + kEntrySizeAt + 4)} << 32;
  }
}

// The entries a storage holds itself: the tree hung from its child link, walked by the left and
// right links, each entry at most once so that links that loop end.
std::vector<const Entry*> entriesHeldBy(const std::vector<Entry>& entries, const Entry& storage) {
  std::vector<const Entry*> held;
  std::vector<std::uint8_t> seen(entries.size(), 0);
  std::vector<std::uint32_t> pending{storage.child};
  while (!pending.empty()) {
    std::uint32_t at = pending.back();
    pending.pop_back();
    // Links past the last entry, to unused entries or to entries already taken are dropped, so a
    // no-sibling marker above the entry count ends that branch.
    if (at >= entries.size() || seen[at] != 0 || entries[at].type == 0) continue;
    seen[at] = 1;
    held.push_back(&entries[at]);
    pending.push_back(entries[at].left);
    pending.push_back(entries[at].right);
  }
  return held;
}

Ole2Directory directoryOf(const std::vector<Entry>& entries, Ole2Layout layout) {
  Ole2Directory directory;
  const Entry* root = nullptr;
  for (const Entry& entry : entries) {
    if (entry.type == 0) continue;
    directory.names.push_back(entry.name);
    // Only the first root entry is used; any later one is listed by name only.
    if (entry.type == kRootEntryType && root == nullptr) root = &entry;
  }
  // The root's tree reaches only what the file holds at its top, not what embedded objects hold.
  if (root != nullptr) {
    directory.rootClass = root->classId;
    // The root entry's start and size describe the mini stream, which readMini needs for short
    // streams.
    layout.miniStreamStart = root->start;
    layout.miniStreamSize = root->size;
    for (const Entry* held : entriesHeldBy(entries, *root)) {
      directory.rootNames.push_back(held->name);
      if (held->type == kStreamEntryType) {
        directory.rootStreams.push_back({held->name, held->start, held->size});
      }
    }
  }
  directory.layout = std::move(layout);
  return directory;
}

std::optional<Ole2Layout> readLayout(ByteSource& source) {
  Ole2Layout layout;
  layout.header.resize(kHeaderSize);
  if (!readRange(source, 0, layout.header) ||
      !std::equal(kMagic.begin(), kMagic.end(), layout.header.begin())) {
    return std::nullopt;
  }
  std::uint16_t shift = loadU16(&layout.header[kSectorShiftAt]);
  // Only shifts 9 and 12 are accepted, giving sectors of 512 or 4096 bytes; any other value
  // rejects the file.
  if (shift != 9 && shift != 12) return std::nullopt;
  layout.sectorSize = std::size_t{1} << shift;
  return layout;
}

}  // namespace

std::uint64_t ole2SectorPosition(const Ole2Layout& layout, std::uint32_t sector) {
  // Sector 0 follows the header, which fills a whole sector of the file's size.
  return (std::uint64_t{sector} + 1) * layout.sectorSize;
}

std::optional<std::uint32_t> ole2NextSector(ByteSource& source, const Ole2Layout& layout,
                                            std::uint32_t sector) {
  // Each FAT sector holds one 4-byte entry per sector; with 512-byte sectors that is 128, so
  // sector 300 is entry 44 of the third FAT sector.
  std::size_t perFatSector = layout.sectorSize / 4;
  std::size_t fatIndex = sector / perFatSector;
  // Only the 109 FAT sectors listed in the header are reachable; a sector whose FAT entry lies
  // beyond them has no next sector here.
  if (fatIndex >= kHeaderFatListCount) return std::nullopt;
  std::uint32_t fatSector = loadU32(&layout.header[kHeaderFatListAt + 4 * fatIndex]);
  // A list slot above the last regular sector number is unused, so there is no FAT sector to read.
  if (fatSector > kLastRegularSector) return std::nullopt;
  std::array<std::uint8_t, 4> entry{};
  std::uint64_t position = ole2SectorPosition(layout, fatSector) + 4 * (sector % perFatSector);
  if (!readRange(source, position, entry)) return std::nullopt;
  return loadU32(entry.data());
}

std::optional<Ole2Directory> readOle2Directory(ByteSource& source) {
  std::optional<Ole2Layout> layout = readLayout(source);
  if (!layout) return std::nullopt;
  std::vector<Entry> entries;
  std::vector<std::uint32_t> seen;
  std::vector<std::uint8_t> sector(layout->sectorSize);
  std::optional<std::uint32_t> current = loadU32(&layout->header[kFirstDirectorySectorAt]);
  // The walk ends at a value above the last regular sector, after kMaxDirectorySectors sectors, or
  // on a sector already visited.
  while (current && *current <= kLastRegularSector && seen.size() < kMaxDirectorySectors &&
         std::find(seen.begin(), seen.end(), *current) == seen.end()) {
    seen.push_back(*current);
    // An unreadable sector ends the walk but keeps the entries read so far.
    if (!readRange(source, ole2SectorPosition(*layout, *current), sector)) break;
    // The version is checked per sector, so every entry in the file is decoded the same way.
    addEntries(sector, loadU16(&layout->header[kMajorVersionAt]) >= 4, entries);
    current = ole2NextSector(source, *layout, *current);
  }
  Ole2Directory directory = directoryOf(entries, std::move(*layout));
  // A directory with no used entry is treated as not a compound file.
  if (directory.names.empty()) return std::nullopt;
  return directory;
}

}  // namespace zeph
