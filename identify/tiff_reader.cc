#include "identify/tiff_reader.h"

#include <algorithm>
#include <array>
#include <span>

#include "formats/byte_io.h"

namespace zeph {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kHeaderMagic = 2;
constexpr std::size_t kHeaderDirectory = 4;
constexpr std::uint16_t kTiffMagic = 42;
// A directory entry: tag, type, value count, then the value itself or where it lies.
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kEntryTag = 0;
constexpr std::size_t kEntryType = 2;
constexpr std::size_t kEntryCount = 4;
constexpr std::size_t kEntryValue = 8;
constexpr std::uint16_t kAsciiType = 2;
constexpr std::size_t kInlineValueSize = 4;

std::optional<std::size_t> readInto(ByteSource& source, std::uint64_t position,
                                    std::span<std::uint8_t> out) {
  return source.readAt(position, out);
}

std::string asciiValue(ByteSource& source, FieldView entry) {
  std::size_t count = std::min<std::size_t>(entry.u32(kEntryCount), kMaxTiffText);
  std::array<std::uint8_t, kMaxTiffText> bytes{};
  if (count <= kInlineValueSize) {
    std::copy_n(entry.bytes().begin() + kEntryValue, count, bytes.begin());
  } else {
    std::optional<std::size_t> got =
        readInto(source, entry.u32(kEntryValue), std::span(bytes).first(count));
    count = got.value_or(0);
  }
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return text.substr(0, text.find('\0'));
}

// The entry's first number when its values fit in it, where they lie otherwise.
std::uint32_t numberValue(FieldView entry, std::uint16_t type) {
  std::uint32_t count = entry.u32(kEntryCount);
  if (type == kTiffShortType && count <= 2) return entry.u16(kEntryValue);
  return entry.u32(kEntryValue);
}

}  // namespace

std::optional<std::vector<TiffTag>> readTiffTags(ByteSource& source) {
  std::optional<TiffDirectory> directory = readTiffDirectory(source);
  if (!directory) return std::nullopt;
  return std::move(directory->tags);
}

std::optional<TiffDirectory> readTiffDirectory(ByteSource& source) {
  std::array<std::uint8_t, kHeaderSize> header{};
  if (readInto(source, 0, header).value_or(0) != kHeaderSize) return std::nullopt;
  // The file's own byte order: "II" little-endian, "MM" big-endian.
  ByteOrder order = header[0] == 'M' ? ByteOrder::big : ByteOrder::little;
  FieldView fields(header, order);
  if ((header[0] != 'I' && header[0] != 'M') || header[1] != header[0] ||
      fields.u16(kHeaderMagic) != kTiffMagic) {
    return std::nullopt;
  }
  std::uint32_t directory = fields.u32(kHeaderDirectory);
  std::vector<std::uint8_t> entries(2 + kMaxTiffTags * kEntrySize);
  std::optional<std::size_t> got = readInto(source, directory, entries);
  if (!got || *got < 2) return std::nullopt;
  FieldView table(entries, order);
  std::size_t count = std::min<std::size_t>(table.u16(0), kMaxTiffTags);
  count = std::min(count, (*got - 2) / kEntrySize);
  TiffDirectory found{order, {}};
  for (std::size_t index = 0; index < count; ++index) {
    FieldView entry = table.from(2 + index * kEntrySize);
    TiffTag tag{entry.u16(kEntryTag), {}, entry.u16(kEntryType), entry.u32(kEntryCount), 0};
    if (tag.type == kAsciiType) tag.text = asciiValue(source, entry);
    if (tag.type == kTiffShortType || tag.type == kTiffLongType) {
      tag.value = numberValue(entry, tag.type);
    }
    found.tags.push_back(std::move(tag));
  }
  return found;
}

}  // namespace zeph
