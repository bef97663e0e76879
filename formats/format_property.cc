/*
 * Holds the table of properties this program knows, a format's sorted property set, its checks and
 * its datafile form. FormatProperties keeps entries in ascending tag order, so find and set use a
 * binary search and set inserts in place. propertiesViolation checks a set in a fixed order:
 * count, then per entry its tag, value size, whether the tag is known, the value's form and
 * finally its allowed words. readProperties parses what writeProperties produced, refusing
 * unsorted or repeated tags and over-long values while reading, then runs propertiesViolation on
 * the result.
 */
#include "formats/format_property.h"

#include <algorithm>
#include <array>

#include "formats/check_property.h"
#include "formats/detail_property.h"
#include "formats/text_kind_property.h"

namespace zeph {

namespace {

// The only word a search-rule property may hold.
constexpr std::array<std::string_view, 1> kSearchRules{kSearchAfterText};

// A row per property, in tag order.
constexpr std::array kKnownProperties{
    PropertyKind{kSearchRuleProperty, "search", PropertyForm::text, kSearchRules},
    PropertyKind{kTextKindProperty, "kind", PropertyForm::text},
    PropertyKind{kStructureCheckProperty, "check", PropertyForm::text, kStructureCheckWords},
    PropertyKind{kDetailFieldsProperty, "detail", PropertyForm::detailFields},
    PropertyKind{kDetailReaderProperty, "detail-reader", PropertyForm::text, kDetailReaderWords},
};

bool isControlByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  // Bytes 0x80 and above pass, so UTF-8 text counts as text.
  return byte < 0x20 || byte == 0x7F;
}

std::string_view formViolation(const FormatProperty& property, PropertyForm form) {
  switch (form) {
    case PropertyForm::bytes:
      return {};
    case PropertyForm::text:
      return std::any_of(property.value.begin(), property.value.end(), isControlByte)
                 ? "control byte in a text property"
                 : std::string_view{};
    case PropertyForm::number:
      return property.value.size() == 4 ? std::string_view{} : "number property not of 4 bytes";
    case PropertyForm::detailFields:
      // The fields are fully decoded and the result dropped: a value that decodes counts as well
      // formed.
      return decodeDetailFields(property.value) ? std::string_view{} : "malformed detail fields";
  }
  // Reached only for a form value outside the enum.
  return "property form";
}

std::string_view oneViolation(const FormatProperty& property, std::span<const PropertyKind> kinds) {
  // Tags 0x0000 and 0x8000 fail here, since both have every number bit clear.
  if ((property.tag & kPropertyNumberBits) == 0) return "property tag without a number";
  if (property.value.size() > kMaxPropertySize) return "property value too long";
  const PropertyKind* kind = findPropertyKind(property.tag, kinds);
  if (kind == nullptr) {
    // An unknown optional tag passes unchecked, so its bytes are kept; an unknown required one
    // fails the whole set.
    return isRequiredProperty(property.tag) ? "unknown required property" : std::string_view{};
  }
  if (std::string_view violation = formViolation(property, kind->form); !violation.empty()) {
    return violation;
  }
  // The match is exact and case-sensitive: "After-Text" is not a search rule.
  if (kind->words.empty() ||
      std::find(kind->words.begin(), kind->words.end(), property.value) != kind->words.end()) {
    return {};
  }
  return "property value not one of its words";
}

}  // namespace

std::span<const PropertyKind> knownProperties() {
  return kKnownProperties;
}

const PropertyKind* findPropertyKind(PropertyTag tag, std::span<const PropertyKind> kinds) {
  auto found = std::find_if(kinds.begin(), kinds.end(),
                            [tag](const PropertyKind& kind) { return kind.tag == tag; });
  return found == kinds.end() ? nullptr : &*found;
}

std::optional<std::string_view> FormatProperties::find(PropertyTag tag) const {
  // lower_bound relies on entries_ staying sorted by tag; the returned view points into the stored
  // value and is valid only until that entry changes.
  auto found = std::lower_bound(
      entries_.begin(), entries_.end(), tag,
      [](const FormatProperty& property, PropertyTag wanted) { return property.tag < wanted; });
  if (found == entries_.end() || found->tag != tag) return std::nullopt;
  return std::string_view(found->value);
}

std::optional<std::uint32_t> FormatProperties::number(PropertyTag tag) const {
  std::optional<std::string_view> value = find(tag);
  if (!value || value->size() != 4) return std::nullopt;
  return loadU32(reinterpret_cast<const std::uint8_t*>(value->data()));
}

void FormatProperties::set(PropertyTag tag, std::string value) {
  auto found = std::lower_bound(
      entries_.begin(), entries_.end(), tag,
      [](const FormatProperty& property, PropertyTag wanted) { return property.tag < wanted; });
  // Replacing an existing tag and inserting others at their lower_bound place keeps tags unique
  // and ascending without a sort.
  if (found != entries_.end() && found->tag == tag) {
    found->value = std::move(value);
  } else {
    entries_.insert(found, FormatProperty{tag, std::move(value)});
  }
}

void FormatProperties::setNumber(PropertyTag tag, std::uint32_t value) {
  // Written through ByteWriter as 4 bytes, the form number() reads back.
  ByteWriter out;
  out.u32(value);
  set(tag, out.data());
}

std::string_view propertiesViolation(const FormatProperties& properties,
                                     std::span<const PropertyKind> kinds) {
  if (properties.size() > kMaxProperties) return "too many properties";
  for (const FormatProperty& property : properties.entries()) {
    if (std::string_view violation = oneViolation(property, kinds); !violation.empty()) {
      return violation;
    }
  }
  return {};
}

void writeProperties(ByteWriter& out, const FormatProperties& properties) {
  out.u8(static_cast<std::uint8_t>(properties.size()));
  for (const FormatProperty& property : properties.entries()) {
    out.u16(property.tag);
    out.u32(static_cast<std::uint32_t>(property.value.size()));
    out.text(property.value);
  }
}

bool readProperties(ByteReader& in, FormatProperties& properties) {
  // The count is checked before any entry is read, so more than 32 refuses at once.
  std::size_t count = in.u8();
  if (!in.ok() || count > kMaxProperties) return false;
  // Cleared only after the count passed; a failure later leaves the entries read so far.
  properties = {};
  std::uint32_t previousTag = 0;
  std::string value;
  for (std::size_t index = 0; index < count; ++index) {
    PropertyTag tag = in.u16();
    std::uint32_t length = in.u32();
    // Ascending tags give each set of properties one form, and a tag only once.
    if (!in.ok() || length > kMaxPropertySize || (index != 0 && tag <= previousTag)) return false;
    in.text(value, length);
    // Checked after the text read as well, so a value cut short by the end of input is refused.
    if (!in.ok()) return false;
    // With ascending tags each set appends at the end.
    properties.set(tag, std::move(value));
    previousTag = tag;
  }
  // The set is refused as a whole if any entry breaks a rule.
  return propertiesViolation(properties).empty();
}

}  // namespace zeph
