/*
 * Checks, encodes and decodes the detail fields that one format property carries, and derives
 * their reach and text form. Each field reads a number or text at an offset counted from the start
 * (0 or more) or from the end (negative), with a shift, mask, addend, range and word table.
 * encodeDetailFields writes the same field order that readField reads back, and every decoded
 * field must pass detailFieldViolation. kTypes is indexed by DetailType value, so its rows must
 * keep the enum's order.
 */
#include "formats/detail_property.h"

#include <algorithm>

#include "formats/byte_io.h"
#include "formats/limits.h"

namespace zeph {

namespace {

// A row per DetailType: its word and its byte size, 0 for text, whose size is the field's own
// length.
struct TypeRow {
  DetailType type;
  std::string_view word;
  std::size_t size;
};

constexpr std::array<TypeRow, kDetailTypeCount> kTypes{{
    {DetailType::u8, "u8", 1},
    {DetailType::u16le, "u16le", 2},
    {DetailType::u16be, "u16be", 2},
    {DetailType::u32le, "u32le", 4},
    {DetailType::u32be, "u32be", 4},
    {DetailType::i16le, "i16le", 2},
    {DetailType::i16be, "i16be", 2},
    {DetailType::i32le, "i32le", 4},
    {DetailType::i32be, "i32be", 4},
    {DetailType::text, "text", 0},
}};

// Checked at compile time so that detailTypeWord and detailTypeSize can index kTypes by the enum
// value without a search.
constexpr bool typesFollowEnum() {
  for (std::size_t index = 0; index < kTypes.size(); ++index) {
    if (static_cast<std::size_t>(kTypes[index].type) != index) return false;
  }
  return true;
}
static_assert(typesFollowEnum(), "kTypes must list every DetailType in declaration order");

// The underscore passes too.
bool isLowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// An empty view means the table passes. Each row's from word is compared with every earlier row's,
// so a value named twice is refused; repeated to words are allowed.
std::string_view tableViolation(const DetailFieldSpec& field) {
  if (field.table.size() > kMaxDetailTableRows) return "detail table too long";
  for (std::size_t row = 0; row < field.table.size(); ++row) {
    const DetailMapping& mapping = field.table[row];
    if (!isDetailWord(mapping.from) || !isDetailWord(mapping.to)) return "bad detail table word";
    for (std::size_t earlier = 0; earlier < row; ++earlier) {
      if (field.table[earlier].from == mapping.from) return "detail table value named twice";
    }
  }
  return {};
}

// Written as two 32-bit halves, low half first, which readI64 joins again; -1 becomes FFFFFFFF
// twice.
void writeI64(ByteWriter& out, std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  out.u32(static_cast<std::uint32_t>(bits));
  out.u32(static_cast<std::uint32_t>(bits >> 32));
}

std::int64_t readI64(ByteReader& in) {
  std::uint64_t low = in.u32();
  std::uint64_t high = in.u32();
  return static_cast<std::int64_t>(low | (high << 32));
}

// Reads a field in encodeDetailFields's order. The type byte is range-checked before the cast, and
// in.ok() is checked before the row count sizes the table, so a short value stops there.
bool readField(ByteReader& in, DetailFieldSpec& field) {
  if (!readShortText(in, field.key)) return false;
  std::uint8_t type = in.u8();
  if (type >= kDetailTypeCount) return false;
  field.type = static_cast<DetailType>(type);
  field.offset = in.i32();
  field.length = in.u8();
  field.shift = in.u8();
  field.mask = in.u32();
  field.add = in.i32();
  field.minimum = readI64(in);
  field.maximum = readI64(in);
  std::size_t rows = in.u8();
  if (!in.ok() || rows > kMaxDetailTableRows) return false;
  field.table.resize(rows);
  for (DetailMapping& mapping : field.table) {
    if (!readShortText(in, mapping.from) || !readShortText(in, mapping.to)) return false;
  }
  // The decoded field must meet the same rules a compiled one does.
  return detailFieldViolation(field).empty();
}

}  // namespace

std::string_view detailTypeWord(DetailType type) {
  return kTypes[static_cast<std::size_t>(type)].word;
}

std::optional<DetailType> detailTypeOf(std::string_view word) {
  auto found = std::find_if(kTypes.begin(), kTypes.end(),
                            [word](const TypeRow& row) { return row.word == word; });
  if (found == kTypes.end()) return std::nullopt;
  return found->type;
}

std::size_t detailTypeSize(DetailType type) {
  return kTypes[static_cast<std::size_t>(type)].size;
}

// A key starts with a lower-case letter, then letters, digits or underscores: "width_2" passes,
// "2width" does not.
bool isDetailKey(std::string_view key) {
  return !key.empty() && key.size() <= kMaxDetailKey && key[0] >= 'a' && key[0] <= 'z' &&
         std::all_of(key.begin(), key.end(), isLowerOrDigit);
}

// Printable ASCII without the separators detailFieldText uses in its "{from: to, ...}" form, and
// with no space at either end.
bool isDetailWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxDetailWord) return false;
  if (word.front() == ' ' || word.back() == ' ') return false;
  return std::all_of(word.begin(), word.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != ',' && c != ':' && c != '{' && c != '}';
  });
}

std::string_view detailFieldViolation(const DetailFieldSpec& field) {
  if (!isDetailKey(field.key)) return "bad detail key";
  if (field.offset > kMaxHeadOffset || field.offset < -kMaxTailOffset) return "detail offset";
  // A number's size comes from its type; a text's from its length, which must be 1 to
  // kMaxDetailText.
  std::size_t size =
      field.type == DetailType::text ? std::size_t{field.length} : detailTypeSize(field.type);
  if (field.type == DetailType::text && (size == 0 || size > kMaxDetailText)) {
    return "detail text length";
  }
  if (field.type != DetailType::text && field.length != 0) return "length on a number field";
  // A field counted from the end lies wholly before it.
  if (field.offset < 0 && size > static_cast<std::size_t>(-std::int64_t{field.offset})) {
    // With offset -4 a u32 covers the last four bytes and passes; with offset -2 it would reach
    // past the end.
    return "detail field past the end";
  }
  // The field's last byte, offset + size - 1, must not pass kMaxHeadOffset: a u16 at
  // kMaxHeadOffset is refused.
  if (field.offset >= 0 && std::int64_t{field.offset} + std::int64_t(size) > kMaxHeadOffset + 1) {
    return "detail field past the head";
  }
  if (field.shift >= 32) return "detail shift";
  if (field.minimum > field.maximum) return "detail range";
  return tableViolation(field);
}

// Layout: field count, then per field its key, type, offset, length, shift, mask, addend, minimum,
// maximum, row count and the from/to word pairs.
std::string encodeDetailFields(std::span<const DetailFieldSpec> fields) {
  ByteWriter out;
  out.u8(static_cast<std::uint8_t>(fields.size()));
  for (const DetailFieldSpec& field : fields) {
    writeShortText(out, field.key);
    out.u8(static_cast<std::uint8_t>(field.type));
    out.i32(field.offset);
    out.u8(field.length);
    out.u8(field.shift);
    out.u32(field.mask);
    out.i32(field.add);
    writeI64(out, field.minimum);
    writeI64(out, field.maximum);
    out.u8(static_cast<std::uint8_t>(field.table.size()));
    for (const DetailMapping& mapping : field.table) {
      writeShortText(out, mapping.from);
      writeShortText(out, mapping.to);
    }
  }
  return out.data();
}

std::optional<std::vector<DetailFieldSpec>> decodeDetailFields(std::string_view value) {
  ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
  std::size_t count = in.u8();
  // A count of 0 is refused, so an empty field list has no encoding.
  if (!in.ok() || count == 0 || count > kMaxDetailFields) return std::nullopt;
  std::vector<DetailFieldSpec> fields(count);
  for (DetailFieldSpec& field : fields) {
    if (!readField(in, field)) return std::nullopt;
  }
  // Trailing bytes would give one list two forms.
  if (in.remaining() != 0) return std::nullopt;
  return fields;
}

// No property, or one that does not decode, gives the default reach. From the start a field
// reaches offset + size (a u32 at 10 reaches 14); from the end it reaches -offset, since it lies
// wholly before the end (offset -8 reaches 8).
DetailReach detailReach(const FormatProperties& properties) {
  DetailReach reach;
  std::optional<std::string_view> value = properties.find(kDetailFieldsProperty);
  if (!value) return reach;
  for (const DetailFieldSpec& field :
       decodeDetailFields(*value).value_or(std::vector<DetailFieldSpec>{})) {
    std::size_t size =
        field.type == DetailType::text ? std::size_t{field.length} : detailTypeSize(field.type);
    if (field.offset >= 0) {
      reach.head = std::max(reach.head, static_cast<std::uint32_t>(field.offset + size));
    } else {
      reach.tail = std::max(reach.tail, static_cast<std::uint32_t>(-field.offset));
    }
  }
  return reach;
}

// Omits each default part: a shift of 0, a mask of all bits, an addend of 0 and the full 64-bit
// range. A u16le at 4 shifted by 2 with mask 255 reads "u16le@4 >> 2 & 255"; the mask is written
// in decimal.
std::string detailFieldText(const DetailFieldSpec& field) {
  std::string text(detailTypeWord(field.type));
  text += '@' + std::to_string(field.offset);
  if (field.type == DetailType::text) text += ':' + std::to_string(field.length);
  if (field.shift != 0) text += " >> " + std::to_string(field.shift);
  if (field.mask != 0xFFFFFFFF) text += " & " + std::to_string(field.mask);
  if (field.add > 0) text += " + " + std::to_string(field.add);
  // Negated in 64 bits, so the smallest 32-bit addend does not overflow.
  if (field.add < 0) text += " - " + std::to_string(-std::int64_t{field.add});
  if (field.minimum != INT64_MIN || field.maximum != INT64_MAX) {
    text += " in " + std::to_string(field.minimum) + ".." + std::to_string(field.maximum);
  }
  if (!field.table.empty()) {
    text += " {";
    for (std::size_t row = 0; row < field.table.size(); ++row) {
      if (row != 0) text += ", ";
      text += field.table[row].from + ": " + field.table[row].to;
    }
    text += '}';
  }
  return text;
}

}  // namespace zeph
