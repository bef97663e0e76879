/*
 * Turns a format's detail properties into shown values. planFormatDetail decodes the declared
 * fields and looks up a named reader. FormatDetailPlans does this once for every format of the
 * start, end and last lists and keeps only those with something to show. appendFormatDetail reads
 * each field through the probe, makes it a number or text, passes it through the field's table and
 * appends it under its key, then runs the reader. A field whose bytes cannot be had, or whose
 * value is out of range or unprintable, is left out.
 */
#include "identify/format_detail.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/detail_property.h"
#include "identify/detail_readers.h"

namespace zeph {

namespace {

// The width, byte order and signedness of a numeric detail type; text gets size 0.
struct TypeShape {
  std::size_t size;
  ByteOrder order;
  bool isSigned;
};

TypeShape shapeOf(DetailType type) {
  switch (type) {
    case DetailType::u8:
      return {1, ByteOrder::little, false};
    case DetailType::u16le:
      return {2, ByteOrder::little, false};
    case DetailType::u16be:
      return {2, ByteOrder::big, false};
    case DetailType::u32le:
      return {4, ByteOrder::little, false};
    case DetailType::u32be:
      return {4, ByteOrder::big, false};
    case DetailType::i16le:
      return {2, ByteOrder::little, true};
    case DetailType::i16be:
      return {2, ByteOrder::big, true};
    case DetailType::i32le:
      return {4, ByteOrder::little, true};
    case DetailType::i32be:
      return {4, ByteOrder::big, true};
    case DetailType::text:
      break;
  }
  // Reached for text, whose size comes from the field's length instead.
  return {0, ByteOrder::little, false};
}

// The number a field's bytes hold, after its shift, mask and addition; nothing outside its range.
std::optional<std::int64_t> fieldNumber(const DetailFieldSpec& field,
                                        std::span<const std::uint8_t> bytes) {
  TypeShape shape = shapeOf(field.type);
  std::uint32_t raw = FieldView(bytes, shape.order).u32(0);
  // Narrower types replace the four-byte read with one of their own width.
  if (shape.size == 1) raw = bytes[0];
  if (shape.size == 2) raw = FieldView(bytes, shape.order).u16(0);
  std::int64_t value = raw;
  // Sign extension: a raw 0xFFFE read as i16 gives -2.
  if (shape.isSigned && shape.size == 2) value = static_cast<std::int16_t>(raw);
  if (shape.isSigned && shape.size == 4) value = static_cast<std::int32_t>(raw);
  if (field.shift != 0 || field.mask != 0xFFFFFFFF) {
    // Shift and mask act on the low 32 bits, so a negative value loses its sign here (-2 becomes
    // 0xFFFFFFFE). Example: raw 0x1234, shift 4, mask 0xFF gives 0x23, that is 35.
    value = (static_cast<std::uint32_t>(value) >> field.shift) & field.mask;
  }
  // The addition comes after shift and mask, and the range checks the final value: with add 1, a
  // raw 0 must fit as 1.
  value += field.add;
  if (value < field.minimum || value > field.maximum) return std::nullopt;
  return value;
}

// A text field up to its first NUL, without trailing spaces; nothing when it is empty or holds a
// byte that is not printable ASCII, which no output should show raw.
std::optional<std::string> fieldText(std::span<const std::uint8_t> bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  // The text stops at the first NUL, or at the field's end when it holds none.
  std::string text(bytes.begin(), end);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  bool printable =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (text.empty() || !printable) return std::nullopt;
  return text;
}

// The value shown for `read` through the field's table: its row, the "*" row, or nothing.
std::optional<std::string> mapped(const DetailFieldSpec& field, std::string read) {
  if (field.table.empty()) return read;
  const DetailMapping* other = nullptr;
  // An exact row wins wherever it stands; a "*" row is only remembered. With rows "1" to "on" and
  // "*" to "*", a read "1" shows "on" and "7" shows "7"; without the "*" row, "7" is left out.
  for (const DetailMapping& row : field.table) {
    if (row.from == read) return row.to == "*" ? read : row.to;
    if (row.from == "*") other = &row;
  }
  if (other == nullptr) return std::nullopt;
  return other->to == "*" ? read : other->to;
}

std::optional<std::span<const std::uint8_t>> fieldBytes(const DetailFieldSpec& field,
                                                        FileProbe& probe) {
  // Text spans its declared length; numbers span their type's width.
  std::size_t size = field.type == DetailType::text ? field.length : shapeOf(field.type).size;
  // A negative offset counts from the end and needs the tail; a failed tail read marks the probe
  // failed and skips this field.
  if (field.offset < 0 && !probe.readTail()) return std::nullopt;
  return probe.bytesAt(field.offset, size);
}

void appendField(const DetailFieldSpec& field, FileProbe& probe, Detail& out) {
  std::optional<std::span<const std::uint8_t>> bytes = fieldBytes(field, probe);
  if (!bytes) return;
  std::optional<std::string> read;
  if (field.type == DetailType::text) {
    read = fieldText(*bytes);
  } else if (std::optional<std::int64_t> number = fieldNumber(field, *bytes)) {
    read = std::to_string(*number);
  }
  if (!read) return;
  if (std::optional<std::string> shown = mapped(field, std::move(*read))) {
    addDetail(out, field.key, std::move(*shown));
  }
}

// The reader first sees the head as identification read it; only when its structure goes on
// beyond is the head read on, as far as the reader wants and the head buffer reaches, and the
// reader run again on the longer head. A structure beyond that is left out.
void appendReaderDetail(const DetailReaderRow& reader, FileProbe& probe, ByteSource& source,
                        Detail& out) {
  bool ranOut = false;
  // The reader reports through ranOut when its structure runs past the head it was given.
  DetailBytes bytes{probe.head(), {}, probe.fileSize(), &source, &ranOut};
  if (reader.wantsTail && probe.readTail()) bytes.tail = probe.tail();
  Detail found;
  reader.read(bytes, found);
  // Capped at the file size, so a short file is not read for bytes it lacks.
  std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(reader.headWanted, probe.fileSize()));
  // The reader runs again only when the head actually grew.
  if (ranOut && bytes.head.size() < wanted && probe.extendHead(wanted) &&
      probe.head().size() > bytes.head.size()) {
    bytes.head = probe.head();
    bytes.ranOut = nullptr;
    // The first run's partial fields are dropped so that none appears twice.
    found.clear();
    reader.read(bytes, found);
  }
  for (DetailField& field : found) addDetail(out, field.key, std::move(field.value));
}

}  // namespace

FormatDetailPlan planFormatDetail(const FormatRecord& format) {
  FormatDetailPlan plan;
  if (std::optional<std::string_view> value = format.properties.find(kDetailFieldsProperty)) {
    // A fields property that does not decode yields no fields rather than an error.
    plan.fields = decodeDetailFields(*value).value_or(std::vector<DetailFieldSpec>{});
  }
  if (std::optional<std::string_view> word = format.properties.find(kDetailReaderProperty)) {
    plan.reader = findDetailReader(*word);
  }
  return plan;
}

FormatDetailPlans::FormatDetailPlans(const FormatCatalogue& catalogue) {
  // Plans are keyed by record address, so find returns a plan only for records of these three
  // lists.
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      FormatDetailPlan plan = planFormatDetail(*record);
      if (!plan.fields.empty() || plan.reader != nullptr) {
        plans_.emplace(record.get(), std::move(plan));
      }
    }
  }
}

const FormatDetailPlan* FormatDetailPlans::find(const FormatRecord& format) const {
  auto found = plans_.find(&format);
  return found == plans_.end() ? nullptr : &found->second;
}

void appendFormatDetail(const FormatDetailPlan& plan, FileProbe& probe, ByteSource& source,
                        Detail& out) {
  for (const DetailFieldSpec& field : plan.fields) appendField(field, probe, out);
  if (plan.reader != nullptr) appendReaderDetail(*plan.reader, probe, source, out);
}

// Decodes the plan anew on each call instead of taking one from FormatDetailPlans.
void appendFormatDetail(const FormatRecord& format, FileProbe& probe, ByteSource& source,
                        Detail& out) {
  appendFormatDetail(planFormatDetail(format), probe, source, out);
}

}  // namespace zeph
