/*
 * Builds pattern bodies, format records and colour groups and moves record headers and groups to
 * and from the datafile. Names and extensions live in fixed-size char arrays that are written and
 * read whole, so each field takes the same bytes in the layout whatever its text. ExtentWidth
 * chooses whether a record's head extent takes 2 or 4 bytes; the writer and the reader must be
 * given the same width, since every later field follows it.
 */
#include "formats/format_record.h"

#include <algorithm>

namespace zeph {

// One buffer holds all alternatives and, when masked, their masks as well: length 4, 3
// alternatives, masked gives 4 × 3 × 2 = 24 bytes.
PatternBody::PatternBody(std::uint16_t length, std::uint8_t alternativeCount, bool masked)
    : length_(length),
      alternativeCount_(alternativeCount),
      masked_(masked),
      bytes_(std::make_unique<std::uint8_t[]>(std::size_t{length} * alternativeCount *
                                              (masked ? 2 : 1))) {
  // Mask bytes start as kCompareMask, so every byte is compared until a mask says otherwise.
  std::fill(mask().begin(), mask().end(), kCompareMask);
}

FormatRecord::FormatRecord(std::string_view recordName, std::string_view recordExtension,
                           std::uint8_t recordGroup, std::string_view mimeType)
    : group(recordGroup), mime(mimeType) {
  copyBounded(name, recordName);
  copyBounded(extension, recordExtension);
}

std::string_view FormatRecord::nameText() const {
  return boundedText(name);
}
std::string_view FormatRecord::extensionText() const {
  return boundedText(extension);
}

FormatGroup::FormatGroup(std::string_view groupName, std::int16_t groupAttribute)
    : attribute(groupAttribute) {
  copyBounded(name, groupName);
}

std::string_view FormatGroup::nameText() const {
  return boundedText(name);
}

namespace {

template <std::size_t N>
void writeField(ByteWriter& out, const std::array<char, N>& field) {
  // All N bytes go out, including those past the text, which keeps the field's width fixed in the
  // layout.
  out.bytes({reinterpret_cast<const std::uint8_t*>(field.data()), N});
}

template <std::size_t N>
void readField(ByteReader& in, std::array<char, N>& field) {
  in.bytes({reinterpret_cast<std::uint8_t*>(field.data()), N});
}

}  // namespace

void writeRecordHeader(ByteWriter& out, const FormatRecord& record, ExtentWidth width) {
  writeField(out, record.name);
  writeField(out, record.extension);
  if (width == ExtentWidth::wide) {
    out.u32(record.headExtent);
  } else {
    out.u16(static_cast<std::uint16_t>(record.headExtent));
  }
  out.u16(record.tailExtent);
  out.u8(record.patternCount);
  out.u8(record.optionalCount);
  out.u8(record.group);
}

void readRecordHeader(ByteReader& in, FormatRecord& record, ExtentWidth width) {
  readField(in, record.name);
  readField(in, record.extension);
  // The width must be the one used for writing, or tailExtent and the counts after it are read
  // from the wrong bytes.
  record.headExtent = width == ExtentWidth::wide ? in.u32() : in.u16();
  record.tailExtent = in.u16();
  record.patternCount = in.u8();
  record.optionalCount = in.u8();
  record.group = in.u8();
}

void writeGroup(ByteWriter& out, const FormatGroup& group) {
  writeField(out, group.name);
  // The attribute is stored signed in 2 bytes and read back with i16.
  out.i16(group.attribute);
}

void readGroup(ByteReader& in, FormatGroup& group) {
  readField(in, group.name);
  group.attribute = in.i16();
}

}  // namespace zeph
