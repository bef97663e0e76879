// Detail of sfnt fonts (TrueType and OpenType): the full name from the naming table.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_io.h"
#include "identify/detail_readers.h"

namespace zeph {

namespace {

constexpr std::size_t kTableCount = 4;
constexpr std::size_t kTableRecords = 12;
constexpr std::size_t kTableRecord = 16;
constexpr std::size_t kNameRecords = 6;
constexpr std::size_t kNameRecord = 12;
constexpr std::uint16_t kFullName = 4;
constexpr std::uint16_t kFamilyName = 1;
constexpr std::uint16_t kUnicodePlatform = 0;
constexpr std::uint16_t kMacintoshPlatform = 1;
constexpr std::uint16_t kWindowsPlatform = 3;
constexpr std::size_t kMaxName = 64;
// Naming tables hold a few KiB (DejaVu's, of many languages, 16 KiB); the records and the
// strings a name is taken from come first.
constexpr std::size_t kMaxNameTable = 32768;

bool holds(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// Where the naming table lies, by the table directory at the font's start.
struct TablePlace {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

std::optional<TablePlace> nameTablePlace(std::span<const std::uint8_t> font) {
  FieldView fields(font, ByteOrder::big);
  std::size_t count = fields.u16(kTableCount);
  for (std::size_t index = 0; index < count; ++index) {
    std::size_t at = kTableRecords + index * kTableRecord;
    if (!holds(font, at, kTableRecord)) return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(font.data() + at), 4) != "name") continue;
    return TablePlace{fields.u32(at + 8), fields.u32(at + 12)};
  }
  return std::nullopt;
}

// The naming table from the head when it lies there; most fonts keep it after their glyphs, far
// past the head, and one read of at most kMaxNameTable bytes takes it from there. The
// directory itself must be in the head.
std::optional<std::span<const std::uint8_t>> nameTable(const DetailBytes& bytes,
                                                       std::vector<std::uint8_t>& far) {
  std::optional<TablePlace> place = nameTablePlace(bytes.head);
  if (!place) return std::nullopt;
  if (place->offset <= bytes.head.size() && place->length <= bytes.head.size() - place->offset) {
    return bytes.head.subspan(static_cast<std::size_t>(place->offset),
                              static_cast<std::size_t>(place->length));
  }
  if (bytes.source == nullptr || place->offset >= bytes.fileSize) return std::nullopt;
  far.resize(static_cast<std::size_t>(std::min<std::uint64_t>(place->length, kMaxNameTable)));
  std::optional<std::size_t> got = bytes.source->readAt(place->offset, far);
  if (!got) return std::nullopt;
  far.resize(*got);
  return std::span<const std::uint8_t>(far);
}

// A name kept as ASCII: UTF-16BE for the Unicode and Windows platforms, one byte a character for
// the Macintosh one; nothing when a character lies outside printable ASCII.
std::optional<std::string> asciiName(std::span<const std::uint8_t> bytes, bool wide) {
  std::string name;
  std::size_t step = wide ? 2 : 1;
  if (bytes.size() % step != 0 || bytes.size() / step > kMaxName) return std::nullopt;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    std::uint16_t code =
        wide ? static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]) : bytes[at];
    if (code < 0x20 || code >= 0x7F) return std::nullopt;
    name.push_back(static_cast<char>(code));
  }
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> findName(std::span<const std::uint8_t> table, std::uint16_t wanted) {
  FieldView fields(table, ByteOrder::big);
  std::size_t count = fields.u16(2);
  std::size_t strings = fields.u16(4);
  for (std::size_t index = 0; index < count; ++index) {
    std::size_t at = kNameRecords + index * kNameRecord;
    if (!holds(table, at, kNameRecord)) return std::nullopt;
    std::uint16_t platform = fields.u16(at);
    if (fields.u16(at + 6) != wanted ||
        (platform != kUnicodePlatform && platform != kMacintoshPlatform &&
         platform != kWindowsPlatform)) {
      continue;
    }
    std::size_t offset = strings + fields.u16(at + 10);
    std::size_t length = fields.u16(at + 8);
    if (!holds(table, offset, length)) continue;
    if (std::optional<std::string> name =
            asciiName(table.subspan(offset, length), platform != kMacintoshPlatform)) {
      return name;
    }
  }
  return std::nullopt;
}

}  // namespace

void readSfntDetail(const DetailBytes& bytes, Detail& out) {
  std::vector<std::uint8_t> far;
  std::optional<std::span<const std::uint8_t>> table = nameTable(bytes, far);
  if (!table) return;
  std::optional<std::string> name = findName(*table, kFullName);
  if (!name) name = findName(*table, kFamilyName);
  if (name) addDetail(out, "name", std::move(*name));
}

}  // namespace zeph
