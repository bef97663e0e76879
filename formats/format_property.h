#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_io.h"

namespace zeph {

// A format property: a value a format carries beside its patterns, MIME type and container
// requirements, named by a 16-bit tag and stored as a tagged entry of the datafile's property
// layout, so that a new property needs no new layout.
using PropertyTag = std::uint16_t;

// Set in the tag of a property that identification cannot do without: a program that does not
// know such a tag refuses the datafile (and recompiles the pattern files), where it keeps the
// bytes of an optional tag it does not know without reading them. A tag is required or optional
// once and for all: the bit is part of it.
inline constexpr PropertyTag kRequiredPropertyBit = 0x8000;
// A tag whose other bits are all 0 names no property, so zero-filled bytes never read as one.
inline constexpr PropertyTag kPropertyNumberBits = 0x7FFF;

// Properties one format may carry, and the bytes of one value: limits of the reader, not of the
// layout, which counts entries in a byte and value bytes in 32 bits.
inline constexpr std::size_t kMaxProperties = 32;
inline constexpr std::size_t kMaxPropertySize = 65536;

constexpr bool isRequiredProperty(PropertyTag tag) {
  return (tag & kRequiredPropertyBit) != 0;
}

// How the value of a known property reads: plain bytes, a text without control bytes, a number
// of 4 little-endian bytes, or a list of detail fields (detail_property.h).
enum class PropertyForm : std::uint8_t { bytes, text, number, detailFields };

// A property this program knows: its tag, the word pattern files and the catalogue dump name it
// by, the form of its value and, for a text that names one of a few rules, the words it may be
// (any text when there are none): a rule this program does not know is not read as none.
struct PropertyKind {
  PropertyTag tag = 0;
  std::string_view key;
  PropertyForm form = PropertyForm::bytes;
  std::span<const std::string_view> words{};
};

// How a format's first pattern, when searched for in a window from the start, may be found:
// "after-text" takes only a place with nothing but text bytes before it, for a text that may
// follow a byte-order mark, blank lines or a comment, and whose signature behind binary bytes lies
// inside something else. Without it a window matches anywhere in its range. Required: a reader
// that ignored it would take files the format's windows were written to refuse.
inline constexpr PropertyTag kSearchRuleProperty = kRequiredPropertyBit | 0x0001;
inline constexpr std::string_view kSearchAfterText = "after-text";

// The properties this program knows, in tag order. A new one is a tag constant and a
// row of this table, the pattern-file line that sets it, and the code that reads it; the
// datafile, the record checks and the catalogue dump take it from here.
std::span<const PropertyKind> knownProperties();

// The row of `tag` among `kinds`, or null when the tag is not one of them.
const PropertyKind* findPropertyKind(PropertyTag tag,
                                     std::span<const PropertyKind> kinds = knownProperties());

struct FormatProperty {
  PropertyTag tag = 0;
  std::string value;

  bool operator==(const FormatProperty&) const = default;
};

// A format's properties, each tag once, in ascending tag order (the order the datafile stores
// them in, so that one set of properties has one form there).
class FormatProperties {
 public:
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::span<const FormatProperty> entries() const { return entries_; }

  // The value of property `tag`, or nothing when the format does not carry it.
  std::optional<std::string_view> find(PropertyTag tag) const;
  // The value of a number property, or nothing when the format does not carry it or its value is
  // not 4 bytes.
  std::optional<std::uint32_t> number(PropertyTag tag) const;

  // Gives the format property `tag`, replacing a value it had.
  void set(PropertyTag tag, std::string value);
  void setNumber(PropertyTag tag, std::uint32_t value);

  bool operator==(const FormatProperties&) const = default;

 private:
  std::vector<FormatProperty> entries_;
};

// The first rule the properties break as a short text, empty when they break none: at most
// kMaxProperties, no tag without a number, values of at most kMaxPropertySize bytes, no required
// tag missing from `kinds`, and each known property's value in its form.
std::string_view propertiesViolation(const FormatProperties& properties,
                                     std::span<const PropertyKind> kinds = knownProperties());

// Field-by-field form in the datafile: a count (1), then per property its tag (2), its value's
// length (4) and the value, tags ascending. The reader refuses anything else, and properties that
// break propertiesViolation.
void writeProperties(ByteWriter& out, const FormatProperties& properties);
bool readProperties(ByteReader& in, FormatProperties& properties);

}  // namespace zeph
