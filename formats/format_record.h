#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/byte_io.h"
#include "formats/container_requirement.h"
#include "formats/format_property.h"
#include "formats/limits.h"

namespace zeph {

inline constexpr std::size_t kFormatNameSize = 32;
inline constexpr std::size_t kExtensionSize = 8;
inline constexpr std::size_t kGroupNameSize = 32;
// name 32 + extension 8 + headExtent 2 + tailExtent 2 + patternCount 1 + optionalCount 1 + group 1
inline constexpr std::size_t kRecordHeaderSize = 47;
// The far layout's record header: headExtent takes 4 bytes.
inline constexpr std::size_t kWideRecordHeaderSize = 49;
// name 32 + attribute 2
inline constexpr std::size_t kGroupSize = 34;

// Mask bytes of a body with wildcards: a file byte is compared where the mask holds
// kCompareMask and ignored where it holds kAnyByteMask; a wildcard's pattern byte is always 0, so
// (file byte & mask) == pattern byte decides both.
inline constexpr std::uint8_t kCompareMask = 0xFF;
inline constexpr std::uint8_t kAnyByteMask = 0x00;

// The bytes of one pattern: `alternativeCount` runs of `length` bytes each, back to back, and,
// when the pattern has any-byte wildcards, a mask of the same shape after them; all of it in a
// single allocation. An empty body (no bytes) marks an unused slot.
class PatternBody {
 public:
  PatternBody() = default;
  // Allocates room for the alternatives (contents zeroed) and, when `masked`, for a mask that
  // starts out comparing every byte. Both counts must be at least 1.
  PatternBody(std::uint16_t length, std::uint8_t alternativeCount, bool masked = false);

  bool empty() const { return bytes_ == nullptr; }
  bool masked() const { return masked_; }
  std::uint16_t length() const { return length_; }
  std::uint8_t alternativeCount() const { return alternativeCount_; }
  std::size_t byteCount() const { return std::size_t{length_} * alternativeCount_; }
  std::span<std::uint8_t> bytes() { return {bytes_.get(), byteCount()}; }
  std::span<const std::uint8_t> bytes() const { return {bytes_.get(), byteCount()}; }
  std::span<const std::uint8_t> alternative(std::size_t index) const {
    return bytes().subspan(index * length_, length_);
  }
  // Empty unless the body is masked.
  std::span<std::uint8_t> mask() { return {bytes_.get() + byteCount(), masked_ ? byteCount() : 0}; }
  std::span<const std::uint8_t> mask() const {
    return {bytes_.get() + byteCount(), masked_ ? byteCount() : 0};
  }
  std::span<const std::uint8_t> alternativeMask(std::size_t index) const {
    return masked_ ? mask().subspan(index * length_, length_) : std::span<const std::uint8_t>{};
  }
  // Whether byte `at` of alternative `index` is compared with the file (not a wildcard).
  bool compares(std::size_t index, std::size_t at) const {
    return !masked_ || mask()[index * length_ + at] == kCompareMask;
  }

 private:
  std::uint16_t length_ = 0;
  std::uint8_t alternativeCount_ = 0;
  bool masked_ = false;
  std::unique_ptr<std::uint8_t[]> bytes_;
};

// One pattern slot: an owned body and an offset, from the start of the file when 0 or more and
// from its end when negative (-1 is the last byte). A search pattern may begin at any offset from
// `offset` to `offset + windowSpan`; a fixed one has a span of 0.
struct PatternRecord {
  PatternBody body;
  std::int32_t offset = 0;
  std::uint16_t windowSpan = 0;

  std::int64_t windowEnd() const { return std::int64_t{offset} + windowSpan; }
  bool searched() const { return windowSpan != 0; }
};

// One format. The fields from `name` to `group` form the 47-byte record header that the datafile
// stores; the patterns, the MIME type, the requirements and the properties follow the header
// there; `inLastList` is known from the list the record is filed in.
struct FormatRecord {
  // Copies name and extension cut to 31 and 7 bytes, and the MIME type as it is; everything else
  // starts empty.
  FormatRecord(std::string_view name, std::string_view extension, std::uint8_t group,
               std::string_view mimeType = {});

  std::string_view nameText() const;
  std::string_view extensionText() const;

  // The patterns a match is decided by: the first `patternCount` slots, or none when the count
  // claims more slots than a record has (such a record never matches).
  std::span<const PatternRecord> patternsInUse() const {
    if (patternCount > patterns.size()) return {};
    return std::span(patterns).first(patternCount);
  }
  // How many of the patterns in use must match, from the first on: all but the optional ones, and
  // never fewer than the first, or a format would half-match every file.
  std::size_t mandatoryCount() const {
    std::size_t used = patternsInUse().size();
    return used == 0 ? 0 : used - std::min<std::size_t>(optionalCount, used - 1);
  }

  std::array<char, kFormatNameSize> name{};
  std::array<char, kExtensionSize> extension{};
  // 16 bits in the datafile's older layouts, 32 in the far layout.
  std::uint32_t headExtent = 0;
  std::uint16_t tailExtent = 0;
  std::uint8_t patternCount = 0;
  std::uint8_t optionalCount = 0;
  std::uint8_t group = 0;
  bool inLastList = false;
  std::array<PatternRecord, kMaxPatterns> patterns;
  // "type/subtype" in lower case (see isCanonicalMimeType), or empty when the format declares
  // none.
  std::string mime;
  // What a matching file must also hold inside its container; empty for most formats.
  ContainerRequirements requirements;
  // Its format properties (see format_property.h); empty for most formats.
  FormatProperties properties;
};

// Colour group of formats: a name and the console text attribute of its result lines.
struct FormatGroup {
  FormatGroup() = default;
  FormatGroup(std::string_view groupName, std::int16_t groupAttribute);
  std::string_view nameText() const;

  std::array<char, kGroupNameSize> name{};
  std::int16_t attribute = 0;
};

// Copies `text` up to its first NUL into a NUL-terminated field, cut to the field's size - 1,
// zero-filling the rest: bytes after a NUL would otherwise reach the datafile behind the name.
template <std::size_t N>
void copyBounded(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  text = text.substr(0, text.find('\0'));
  text.copy(field.data(), std::min(text.size(), N - 1));
}

// The text of a NUL-terminated field; a field without a terminator yields all its bytes.
template <std::size_t N>
std::string_view boundedText(const std::array<char, N>& field) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return {field.data(), length};
}

// How wide a record header's headExtent is stored: 16 bits, or 32 in the far layout.
enum class ExtentWidth { narrow, wide };

// Field-by-field, little-endian forms of the record header and the group entry. A narrow header
// holds a headExtent below 65536 only.
void writeRecordHeader(ByteWriter& out, const FormatRecord& record,
                       ExtentWidth width = ExtentWidth::narrow);
void readRecordHeader(ByteReader& in, FormatRecord& record,
                      ExtentWidth width = ExtentWidth::narrow);
void writeGroup(ByteWriter& out, const FormatGroup& group);
void readGroup(ByteReader& in, FormatGroup& group);

}  // namespace zeph
