/*
 * Reads the "detail" lines of a pattern file into a format's properties. A bare "detail" key names
 * the format's detail reader, and "detail <key>" adds one field. FieldReader reads that field's
 * value as a type and place, then optional arithmetic and a range for numbers, then an optional
 * value table. All fields live together in one encoded property: each new field is checked against
 * the decoded list for a duplicate key and for the limit, then the list is encoded back.
 */
#include "patterns/detail_line.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "formats/detail_property.h"
#include "formats/text_rules.h"
#include "platform/text.h"

namespace zeph {

namespace {

constexpr std::string_view kDetailWord = "detail";

// Reads a detail field's value from left to right; the first fault is kept and ends the read.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // The parts must come in this order: place; then, for number types only, shift, mask, add and
  // range; then the table. Anything left over is refused.
  PropertyResult read(DetailFieldSpec& field) {
    readPlace(field);
    if (field.type != DetailType::text) readArithmetic(field);
    readTable(field);
    skipSpace();
    if (fault_ == PropertyResult::accepted && !text_.empty())
      fault_ = PropertyResult::badDetailField;
    return fault_;
  }

 private:
  // Emptying the text makes every later take and number fail, so the read runs out without
  // recording a second fault.
  void fail(PropertyResult fault) {
    if (fault_ == PropertyResult::accepted) fault_ = fault;
    text_ = {};
  }

  void skipSpace() { text_ = trimPatternSpaceFront(text_); }

  bool take(std::string_view token) {
    skipSpace();
    if (!text_.starts_with(token)) return false;
    text_.remove_prefix(token.size());
    return true;
  }

  // A decimal or 0x hexadecimal number, with an optional minus sign.
  std::optional<std::int64_t> number() {
    skipSpace();
    bool negative = take("-");
    int base = 10;
    if (text_.starts_with("0x") || text_.starts_with("0X")) {
      base = 16;
      text_.remove_prefix(2);
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; digits < text_.size(); ++digits) {
      int digit = digitValue(text_[digits], base);
      if (digit < 0) break;
      // Checked before each digit is added, so the value stays at most 16 times 2 to the 40th plus
      // 15 and cannot overflow; "0x1F" is read as 1, then 31.
      if (value > (std::uint64_t{1} << 40)) return std::nullopt;
      value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // A lone sign or "0x" with no digits after it gives nothing.
    if (digits == 0) return std::nullopt;
    text_.remove_prefix(digits);
    auto signedValue = static_cast<std::int64_t>(value);
    return negative ? -signedValue : signedValue;
  }

  static int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void readPlace(DetailFieldSpec& field) {
    skipSpace();
    // Without an '@' the whole text is looked up as a type name, then refused because the '@' is
    // missing.
    std::size_t at = text_.find('@');
    std::optional<DetailType> type = detailTypeOf(text_.substr(0, at));
    if (at == std::string_view::npos || !type) return fail(PropertyResult::badDetailType);
    field.type = *type;
    text_.remove_prefix(at + 1);
    std::optional<std::int64_t> offset = number();
    // Positive offsets are bounded by kMaxHeadOffset, and negative ones by kMaxTailOffset.
    if (!offset || *offset > kMaxHeadOffset || *offset < -kMaxTailOffset) {
      return fail(PropertyResult::badDetailOffset);
    }
    field.offset = static_cast<std::int32_t>(*offset);
    if (field.type != DetailType::text) return;
    // Only a text field takes ":length", from 1 to kMaxDetailText; a missing or out-of-range
    // length is reported as a bad type.
    std::optional<std::int64_t> length = take(":") ? number() : std::nullopt;
    if (!length || *length <= 0 || *length > static_cast<std::int64_t>(kMaxDetailText)) {
      return fail(PropertyResult::badDetailType);
    }
    field.length = static_cast<std::uint8_t>(*length);
  }

  std::optional<std::int64_t> numberWithin(std::int64_t low, std::int64_t high) {
    std::optional<std::int64_t> value = number();
    if (!value || *value < low || *value > high) {
      fail(PropertyResult::badDetailField);
      return std::nullopt;
    }
    return value;
  }

  void readArithmetic(DetailFieldSpec& field) {
    // Each part is optional, but the parts are tried only in this order. A value out of range
    // records a fault, and the 0 stored in its place is never used, since read returns that fault.
    if (take(">>")) field.shift = static_cast<std::uint8_t>(numberWithin(0, 31).value_or(0));
    if (take("&")) field.mask = static_cast<std::uint32_t>(numberWithin(0, 0xFFFFFFFF).value_or(0));
    constexpr std::int64_t kAddLimit = std::numeric_limits<std::int32_t>::max();
    if (take("+")) field.add = static_cast<std::int32_t>(numberWithin(0, kAddLimit).value_or(0));
    // A "-" stores the negated number, so "- 5" sets add to -5; when both "+" and "-" are given,
    // the second one wins.
    if (take("-")) field.add = static_cast<std::int32_t>(-numberWithin(0, kAddLimit).value_or(0));
    skipSpace();
    // "in" counts only as a whole word, followed by a blank or the end of the text, so text such
    // as "inx" is left for the table and trailing checks.
    if (!text_.starts_with("in") || (text_.size() > 2 && text_[2] != ' ' && text_[2] != '\t')) {
      return;
    }
    text_.remove_prefix(2);
    std::optional<std::int64_t> minimum = number();
    std::optional<std::int64_t> maximum = take("..") ? number() : std::nullopt;
    if (!minimum || !maximum || *minimum > *maximum) return fail(PropertyResult::badDetailField);
    field.minimum = *minimum;
    field.maximum = *maximum;
  }

  // A table's word up to the next ':', ',' or '}'.
  std::string_view word(std::string_view stops) {
    skipSpace();
    // Stops at the first of `stops`, or at the end when none occurs; the stop itself is left for
    // the caller to take.
    std::size_t end = std::min(text_.find_first_of(stops), text_.size());
    std::string_view found = trimPatternSpaceBack(text_.substr(0, end));
    text_.remove_prefix(end);
    return found;
  }

  // A number field's table names its values as numbers, kept in decimal as the value is shown.
  std::optional<std::string> tableValue(const DetailFieldSpec& field) {
    std::string_view from = word(":,}");
    // "*" and every entry of a text field must be a detail word as written; other entries of a
    // number field are parsed by a reader of their own.
    if (from == "*" || field.type == DetailType::text) {
      if (!isDetailWord(from)) return std::nullopt;
      return std::string(from);
    }
    FieldReader reader(from);
    std::optional<std::int64_t> value = reader.number();
    if (!value || !trimPatternSpaceFront(reader.text_).empty()) return std::nullopt;
    // Stored in decimal, so "0x10" and "16" become the same entry, "16".
    return std::to_string(*value);
  }

  void readTable(DetailFieldSpec& field) {
    if (!take("{")) return;
    do {
      std::optional<std::string> from = tableValue(field);
      if (!from || !take(":")) return fail(PropertyResult::badDetailTable);
      std::string_view to = word(",}");
      // A row is refused once kMaxDetailTableRows rows are held.
      if (!isDetailWord(to) || field.table.size() == kMaxDetailTableRows) {
        return fail(PropertyResult::badDetailTable);
      }
      field.table.push_back({std::move(*from), std::string(to)});
    } while (take(","));
    if (!take("}")) return fail(PropertyResult::badDetailTable);
    // Once the table is read, the field as a whole must also pass detailFieldViolation.
    if (!detailFieldViolation(field).empty()) fail(PropertyResult::badDetailTable);
  }

  std::string_view text_;
  PropertyResult fault_ = PropertyResult::accepted;
};

PropertyResult setDetailReader(FormatRecord& format, std::string_view value) {
  auto known = std::find_if(
      kDetailReaderWords.begin(), kDetailReaderWords.end(),
      [value](std::string_view word) { return platform::equalsIgnoringAsciiCase(value, word); });
  if (known == kDetailReaderWords.end()) return PropertyResult::unknownDetailReader;
  // Matching ignores ASCII case, but the list's own spelling is what gets stored; a second reader
  // line is refused.
  if (format.properties.find(kDetailReaderProperty)) return PropertyResult::duplicateProperty;
  format.properties.set(kDetailReaderProperty, std::string(*known));
  return PropertyResult::accepted;
}

PropertyResult addDetailField(FormatRecord& format, std::string_view key, std::string_view value) {
  if (!isDetailKey(key)) return PropertyResult::badDetailKey;
  DetailFieldSpec field;
  field.key = std::string(key);
  if (PropertyResult read = FieldReader(value).read(field); read != PropertyResult::accepted) {
    return read;
  }
  // What the reader may still refuse: a field that runs past the end or the head.
  if (!detailFieldViolation(field).empty()) return PropertyResult::badDetailOffset;
  std::vector<DetailFieldSpec> fields;
  if (std::optional<std::string_view> held = format.properties.find(kDetailFieldsProperty)) {
    // A held value that does not decode counts as no fields.
    fields = decodeDetailFields(*held).value_or(std::vector<DetailFieldSpec>{});
  }
  auto sameKey = [&key](const DetailFieldSpec& other) { return other.key == key; };
  if (std::any_of(fields.begin(), fields.end(), sameKey)) {
    return PropertyResult::duplicateDetailField;
  }
  if (fields.size() == kMaxDetailFields) return PropertyResult::tooManyDetailFields;
  fields.push_back(std::move(field));
  // The whole list is encoded again, with the new field last.
  format.properties.set(kDetailFieldsProperty, encodeDetailFields(fields));
  return PropertyResult::accepted;
}

}  // namespace

std::optional<PropertyResult> parseDetailLine(FormatRecord& format, std::string_view key,
                                              std::string_view value) {
  if (key.size() < kDetailWord.size() ||
      !platform::equalsIgnoringAsciiCase(key.substr(0, kDetailWord.size()), kDetailWord)) {
    return std::nullopt;
  }
  std::string_view rest = key.substr(kDetailWord.size());
  // A bare "detail" sets the reader. "detail <key>" needs a space or tab after the word, and the
  // key's leading blanks are trimmed.
  if (rest.empty()) return setDetailReader(format, value);
  // "details = ..." is some other key, not a detail line with the name "s".
  if (rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
  return addDetailField(format, trimPatternSpaceFront(rest), value);
}

}  // namespace zeph
