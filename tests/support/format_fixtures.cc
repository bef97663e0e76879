/*
 * Builds test formats and their contents without the pattern compiler. Bytes places little- or
 * big-endian fields and text at offsets, growing with zeros as needed. makeFormat fills pattern
 * slots from specs and derives the extents, and compiledFormat feeds property lines to the line
 * parser. addFormat files a record and widens the catalogue's buffers the way the compiler sizes
 * them.
 */
#include "support/format_fixtures.h"

#include <algorithm>

#include "patterns/property_line.h"

namespace zeph::testing {

Bytes& Bytes::text(std::size_t offset, std::string_view value) {
  // Writing past the end grows the content with zeros first, so fields can be placed in any order.
  if (data_.size() < offset + value.size()) data_.resize(offset + value.size(), 0);
  std::copy(value.begin(), value.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
  return *this;
}

Bytes& Bytes::littleEndian(std::size_t offset, std::uint64_t value, std::size_t width) {
  if (data_.size() < offset + width) data_.resize(offset + width, 0);
  for (std::size_t index = 0; index < width; ++index) {
    data_[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
  }
  return *this;
}

Bytes& Bytes::bigEndian(std::size_t offset, std::uint64_t value, std::size_t width) {
  if (data_.size() < offset + width) data_.resize(offset + width, 0);
  for (std::size_t index = 0; index < width; ++index) {
    // The most significant byte goes first: u32be(0, 0x01020304) writes 01 02 03 04.
    data_[offset + width - 1 - index] = static_cast<std::uint8_t>(value >> (8 * index));
  }
  return *this;
}

Bytes& Bytes::u8(std::size_t offset, std::uint8_t value) {
  return littleEndian(offset, value, 1);
}
Bytes& Bytes::u16(std::size_t offset, std::uint16_t value) {
  return littleEndian(offset, value, 2);
}
Bytes& Bytes::u32(std::size_t offset, std::uint32_t value) {
  return littleEndian(offset, value, 4);
}
Bytes& Bytes::u64(std::size_t offset, std::uint64_t value) {
  return littleEndian(offset, value, 8);
}
Bytes& Bytes::u16be(std::size_t offset, std::uint16_t value) {
  return bigEndian(offset, value, 2);
}
Bytes& Bytes::u32be(std::size_t offset, std::uint32_t value) {
  return bigEndian(offset, value, 4);
}
Bytes& Bytes::u64be(std::size_t offset, std::uint64_t value) {
  return bigEndian(offset, value, 8);
}

Bytes& Bytes::resize(std::size_t size) {
  data_.resize(size, 0);
  return *this;
}

std::unique_ptr<FormatRecord> makeFormat(std::string_view name,
                                         const std::vector<PatternSpec>& patterns,
                                         int optionalCount) {
  auto format = std::make_unique<FormatRecord>(name, "", 0);
  for (std::size_t slot = 0; slot < patterns.size() && slot < format->patterns.size(); ++slot) {
    const PatternSpec& spec = patterns[slot];
    // The first alternative sets the pattern length, and the body holds all the alternatives back
    // to back, the nth one starting at n × length.
    auto length = static_cast<std::uint16_t>(spec.alternatives.front().size());
    PatternBody body(length, static_cast<std::uint8_t>(spec.alternatives.size()));
    for (std::size_t index = 0; index < spec.alternatives.size(); ++index) {
      std::copy(spec.alternatives[index].begin(), spec.alternatives[index].end(),
                body.bytes().begin() + static_cast<std::ptrdiff_t>(index * length));
    }
    PatternRecord& pattern = format->patterns[slot];
    pattern.body = std::move(body);
    pattern.offset = spec.offset;
    // A head pattern reaches offset + length (offset 4, 3 bytes gives 7). A tail pattern counts
    // its distance back from the end (offset -8 gives 8).
    if (spec.offset >= 0) {
      format->headExtent = std::max<std::uint32_t>(
          format->headExtent, static_cast<std::uint32_t>(spec.offset + length));
    } else {
      format->tailExtent = std::max<std::uint16_t>(
          format->tailExtent, static_cast<std::uint16_t>(-std::int64_t{spec.offset}));
    }
  }
  format->patternCount = static_cast<std::uint8_t>(patterns.size());
  // By default every pattern after the first is optional: with 3 patterns, 2 are optional.
  format->optionalCount = static_cast<std::uint8_t>(
      optionalCount >= 0 ? optionalCount : static_cast<int>(patterns.size()) - 1);
  return format;
}

std::unique_ptr<FormatRecord> compiledFormat(std::string_view name, std::string_view extension,
                                             const std::vector<std::string>& lines,
                                             std::vector<std::string>* rejected) {
  auto format = std::make_unique<FormatRecord>(name, extension, 0);
  for (const std::string& line : lines) {
    // Lines are parsed in order against the same record; a line that is not accepted is still
    // skipped, whether or not `rejected` is given.
    if (parsePropertyLine(*format, line) != PropertyResult::accepted && rejected != nullptr) {
      rejected->push_back(line);
    }
  }
  // A text kind may have no patterns, and then has no optional ones either.
  if (format->patternCount != 0) {
    format->optionalCount = static_cast<std::uint8_t>(format->patternCount - 1);
  }
  return format;
}

AnchorList listFor(const FormatRecord& format, bool inLastSection) {
  if (inLastSection) return AnchorList::last;
  // A record that reads the tail at all goes in the end list.
  return format.tailExtent != 0 ? AnchorList::end : AnchorList::start;
}

namespace {

std::uint32_t roundUpToPowerOfTwo(std::uint32_t value, std::uint32_t minimum) {
  std::uint32_t size = minimum;
  while (size < value) size *= 2;
  return size;
}

}  // namespace

const FormatRecord& addFormat(FormatCatalogue& catalogue, AnchorList list,
                              std::unique_ptr<FormatRecord> format) {
  // The reference is taken before the move because `format` is empty once it has been handed to
  // appendFormat.
  const FormatRecord& added = *format;
  // Both buffers only grow, staying powers of two no smaller than their minimums.
  catalogue.headBufferSize = roundUpToPowerOfTwo(
      std::max<std::uint32_t>(catalogue.headBufferSize, format->headExtent), kMinHeadBufferSize);
  catalogue.tailBufferSize = roundUpToPowerOfTwo(
      std::max<std::uint32_t>(catalogue.tailBufferSize, format->tailExtent), kMinTailBufferSize);
  catalogue.appendFormat(list, std::move(format));
  return added;
}

}  // namespace zeph::testing
