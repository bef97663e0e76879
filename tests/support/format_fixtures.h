#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_catalogue.h"
#include "formats/format_record.h"

namespace zeph::testing {

// File content built from header fields, growing (zero-filled) as fields are placed.
class Bytes {
 public:
  explicit Bytes(std::size_t size = 0) : data_(size, 0) {}

  Bytes& text(std::size_t offset, std::string_view value);
  Bytes& u8(std::size_t offset, std::uint8_t value);
  Bytes& u16(std::size_t offset, std::uint16_t value);
  Bytes& u32(std::size_t offset, std::uint32_t value);
  Bytes& u64(std::size_t offset, std::uint64_t value);
  Bytes& u16be(std::size_t offset, std::uint16_t value);
  Bytes& u32be(std::size_t offset, std::uint32_t value);
  Bytes& u64be(std::size_t offset, std::uint64_t value);
  Bytes& resize(std::size_t size);

  std::span<const std::uint8_t> span() const { return data_; }
  std::size_t size() const { return data_.size(); }
  std::uint8_t& operator[](std::size_t index) { return data_[index]; }

 private:
  Bytes& littleEndian(std::size_t offset, std::uint64_t value, std::size_t width);
  Bytes& bigEndian(std::size_t offset, std::uint64_t value, std::size_t width);

  std::vector<std::uint8_t> data_;
};

// One pattern of a format built in a test: an offset and its alternatives (all the same length).
struct PatternSpec {
  std::int32_t offset;
  std::vector<std::string> alternatives;
};

// A format as the compiler would build it: extents from its patterns and, unless given, only the
// first pattern mandatory.
std::unique_ptr<FormatRecord> makeFormat(std::string_view name,
                                         const std::vector<PatternSpec>& patterns,
                                         int optionalCount = -1);

// A format made of property lines, as the body of a pattern file's format gives it, every
// pattern after the first optional. Each line whose outcome is not `accepted` is also handed to
// `rejected` (when given), so that a fixture can check it was written as meant.
std::unique_ptr<FormatRecord> compiledFormat(std::string_view name, std::string_view extension,
                                             const std::vector<std::string>& lines,
                                             std::vector<std::string>* rejected = nullptr);

// The list the compiler files a format in: the last list inside "#last_start", else the end list
// when it reads the tail, else the start list.
AnchorList listFor(const FormatRecord& format, bool inLastSection = false);

// Files the format in the list and widens the buffers the way the compiler sizes them.
const FormatRecord& addFormat(FormatCatalogue& catalogue, AnchorList list,
                              std::unique_ptr<FormatRecord> format);

}  // namespace zeph::testing
