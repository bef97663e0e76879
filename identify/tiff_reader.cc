#include "identify/tiff_reader.h"

#include <algorithm>
#include <array>
#include <span>

#include "formats/byte_io.h"

namespace zeph {

namespace {

constexpr std::size_t kHeaderMagic = 2;
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::uint16_t kBigTiffMagic = 43;
constexpr std::uint16_t kAsciiType = 2;

// Where the fields of the header, of a directory and of its entries lie, in one of the two
// layouts. An entry holds its tag, type, value count, then the value itself or where it lies.
struct TiffLayout {
  std::size_t headerSize;
  std::size_t headerDirectory;
  std::size_t countSize;
  std::size_t entrySize;
  std::size_t entryValue;
  std::size_t inlineSize;
};

constexpr std::size_t kEntryTag = 0;
constexpr std::size_t kEntryType = 2;
constexpr std::size_t kEntryCount = 4;
constexpr TiffLayout kClassic{8, 4, 2, 12, 8, 4};
// BigTIFF's header also gives the size of an offset (8) and a zero word before the directory's.
constexpr TiffLayout kBig{16, 8, 8, 20, 12, 8};
constexpr std::size_t kBigOffsetSize = 4;
constexpr std::size_t kBigZero = 6;

std::optional<std::size_t> readInto(ByteSource& source, std::uint64_t position,
                                    std::span<std::uint8_t> out) {
  return source.readAt(position, out);
}

// A number of the entry's offsets and counts: 32 bits in a classic file, 64 in a BigTIFF one.
std::uint64_t wideField(FieldView fields, std::size_t offset, const TiffLayout& layout) {
  return layout.inlineSize == 8 ? fields.u64(offset) : fields.u32(offset);
}

std::uint32_t entryCount(FieldView entry, const TiffLayout& layout) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(wideField(entry, kEntryCount, layout), UINT32_MAX));
}

std::string asciiValue(ByteSource& source, FieldView entry, const TiffLayout& layout) {
  std::size_t count = std::min<std::size_t>(entryCount(entry, layout), kMaxTiffText);
  std::array<std::uint8_t, kMaxTiffText> bytes{};
  if (count <= layout.inlineSize) {
    std::copy_n(entry.bytes().begin() + static_cast<std::ptrdiff_t>(layout.entryValue), count,
                bytes.begin());
  } else {
    std::optional<std::size_t> got = readInto(source, wideField(entry, layout.entryValue, layout),
                                              std::span(bytes).first(count));
    count = got.value_or(0);
  }
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return text.substr(0, text.find('\0'));
}

std::size_t typeSize(std::uint16_t type) {
  return type == kTiffShortType ? 2 : type == kTiffLongType ? 4 : 8;
}

// The entry's first number when its values fit in it, where they lie otherwise.
std::uint64_t numberValue(FieldView entry, std::uint16_t type, const TiffLayout& layout) {
  std::uint64_t count = wideField(entry, kEntryCount, layout);
  if (count > layout.inlineSize / typeSize(type))
    return wideField(entry, layout.entryValue, layout);
  if (type == kTiffShortType) return entry.u16(layout.entryValue);
  if (type == kTiffLongType) return entry.u32(layout.entryValue);
  return entry.u64(layout.entryValue);
}

// The layout and byte order the header names, and where its first directory lies.
struct TiffHeader {
  const TiffLayout* layout = nullptr;
  ByteOrder order = ByteOrder::little;
  std::uint64_t directory = 0;
};

std::optional<TiffHeader> readHeader(ByteSource& source) {
  std::array<std::uint8_t, kBig.headerSize> header{};
  std::size_t got = readInto(source, 0, header).value_or(0);
  // The file's own byte order: "II" little-endian, "MM" big-endian.
  ByteOrder order = header[0] == 'M' ? ByteOrder::big : ByteOrder::little;
  FieldView fields{std::span<const std::uint8_t>(header).first(got), order};
  if (got < kClassic.headerSize || (header[0] != 'I' && header[0] != 'M') ||
      header[1] != header[0]) {
    return std::nullopt;
  }
  std::uint16_t magic = fields.u16(kHeaderMagic);
  if (magic == kTiffMagic) {
    return TiffHeader{&kClassic, order, fields.u32(kClassic.headerDirectory)};
  }
  if (magic != kBigTiffMagic || got < kBig.headerSize || fields.u16(kBigOffsetSize) != 8 ||
      fields.u16(kBigZero) != 0) {
    return std::nullopt;
  }
  return TiffHeader{&kBig, order, fields.u64(kBig.headerDirectory)};
}

}  // namespace

std::optional<std::vector<TiffTag>> readTiffTags(ByteSource& source) {
  std::optional<TiffDirectory> directory = readTiffDirectory(source);
  if (!directory) return std::nullopt;
  return std::move(directory->tags);
}

std::optional<TiffDirectory> readTiffDirectory(ByteSource& source) {
  std::optional<TiffHeader> header = readHeader(source);
  if (!header) return std::nullopt;
  const TiffLayout& layout = *header->layout;
  std::vector<std::uint8_t> entries(layout.countSize + kMaxTiffTags * layout.entrySize);
  std::optional<std::size_t> got = readInto(source, header->directory, entries);
  if (!got || *got < layout.countSize) return std::nullopt;
  FieldView table(entries, header->order);
  std::uint64_t claimed = layout.countSize == 8 ? table.u64(0) : table.u16(0);
  std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(claimed, kMaxTiffTags));
  count = std::min(count, (*got - layout.countSize) / layout.entrySize);
  TiffDirectory found{header->order, {}, layout.inlineSize};
  for (std::size_t index = 0; index < count; ++index) {
    FieldView entry = table.from(layout.countSize + index * layout.entrySize);
    TiffTag tag{entry.u16(kEntryTag), {}, entry.u16(kEntryType), entryCount(entry, layout), 0};
    if (tag.type == kAsciiType) tag.text = asciiValue(source, entry, layout);
    if (tag.type == kTiffShortType || tag.type == kTiffLongType || tag.type == kTiffLong8Type) {
      tag.value = numberValue(entry, tag.type, layout);
    }
    found.tags.push_back(std::move(tag));
  }
  return found;
}

}  // namespace zeph
