#include "identify/tiff_reader.h"

#include <algorithm>
#include <array>
#include <span>

namespace zeph {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kEntrySize = 12;
constexpr std::uint16_t kAsciiType = 2;
constexpr std::size_t kInlineValueSize = 4;

// Reads the file's fields in the byte order its header gives.
struct Order {
  bool big = false;
  std::uint16_t u16(const std::uint8_t* p) const {
    return static_cast<std::uint16_t>(big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
  }
  std::uint32_t u32(const std::uint8_t* p) const {
    std::uint32_t high = u16(p + (big ? 0 : 2));
    std::uint32_t low = u16(p + (big ? 2 : 0));
    return (high << 16) | low;
  }
};

std::optional<std::size_t> readInto(ByteSource& source, std::uint64_t position,
                                    std::span<std::uint8_t> out) {
  return source.readAt(position, out);
}

std::string asciiValue(ByteSource& source, const Order& order, const std::uint8_t* entry) {
  std::size_t count = std::min<std::size_t>(order.u32(entry + 4), kMaxTiffText);
  std::array<std::uint8_t, kMaxTiffText> bytes{};
  if (count <= kInlineValueSize) {
    std::copy_n(entry + 8, count, bytes.begin());
  } else {
    std::optional<std::size_t> got =
        readInto(source, order.u32(entry + 8), std::span(bytes).first(count));
    count = got.value_or(0);
  }
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return text.substr(0, text.find('\0'));
}

}  // namespace

std::optional<std::vector<TiffTag>> readTiffTags(ByteSource& source) {
  std::array<std::uint8_t, kHeaderSize> header{};
  if (readInto(source, 0, header).value_or(0) != kHeaderSize) return std::nullopt;
  Order order{header[0] == 'M'};
  if ((header[0] != 'I' && header[0] != 'M') || header[1] != header[0] ||
      order.u16(&header[2]) != 42) {
    return std::nullopt;
  }
  std::uint32_t directory = order.u32(&header[4]);
  std::vector<std::uint8_t> entries(2 + kMaxTiffTags * kEntrySize);
  std::optional<std::size_t> got = readInto(source, directory, entries);
  if (!got || *got < 2) return std::nullopt;
  std::size_t count = std::min<std::size_t>(order.u16(entries.data()), kMaxTiffTags);
  count = std::min(count, (*got - 2) / kEntrySize);
  std::vector<TiffTag> tags;
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint8_t* entry = &entries[2 + index * kEntrySize];
    TiffTag tag{order.u16(entry), {}};
    if (order.u16(entry + 2) == kAsciiType) tag.text = asciiValue(source, order, entry);
    tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace zeph
