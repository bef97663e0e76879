#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_property.h"

namespace zeph {

// The detail fields a format reads from fixed places of its bytes ("detail width = u32be@16"):
// each names a key, how its bytes read and what is done with the number before it is shown.
// Optional: a reader that does not know it identifies as well, and only shows less.
inline constexpr PropertyTag kDetailFieldsProperty = 0x0003;

// The reader in code that finds a format's detail where no fixed place holds it ("detail =
// jpeg"), one of the few the program knows. Optional for the same reason.
inline constexpr PropertyTag kDetailReaderProperty = 0x0004;

// The words a "detail = name" line may give, one per reader in code.
inline constexpr auto kDetailReaderWords = std::to_array<std::string_view>(
    {"aiff", "bmp", "ebml", "gif", "gzip", "heif", "ico", "jpeg", "jpeg2000", "mp3", "netpbm",
     "pcx", "pdf", "png", "sfnt", "tiff", "wave", "webp", "zip"});

// How a field's bytes read: an unsigned or signed number of 1, 2 or 4 bytes in either byte
// order, or a text of up to `length` bytes.
enum class DetailType : std::uint8_t {
  u8,
  u16le,
  u16be,
  u32le,
  u32be,
  i16le,
  i16be,
  i32le,
  i32be,
  text,
};
inline constexpr std::size_t kDetailTypeCount = 10;

// The type's word in pattern files ("u32be"), and the type a word names.
std::string_view detailTypeWord(DetailType type);
std::optional<DetailType> detailTypeOf(std::string_view word);
// The bytes a number type reads; 0 for text, whose field gives its own length.
std::size_t detailTypeSize(DetailType type);

// One value of a field's table: the value as read (a number in decimal, or a text) and what is
// shown for it. `from` "*" stands for every value the other rows do not name, and `to` "*" for
// the value itself.
struct DetailMapping {
  std::string from;
  std::string to;

  bool operator==(const DetailMapping&) const = default;
};

// A field: `key`'s value is read at `offset` (from the end when negative) as `type`; a number is
// then shifted right by `shift`, masked with `mask` and has `add` added; one outside
// [minimum, maximum] is left out, and one a non-empty table does not name is left out too.
struct DetailFieldSpec {
  std::string key;
  DetailType type = DetailType::u8;
  std::int32_t offset = 0;
  // The bytes a text reads (1 to kMaxDetailText); a number's type gives its size.
  std::uint8_t length = 0;
  std::uint8_t shift = 0;
  std::uint32_t mask = 0xFFFFFFFF;
  std::int32_t add = 0;
  std::int64_t minimum = INT64_MIN;
  std::int64_t maximum = INT64_MAX;
  std::vector<DetailMapping> table;

  bool operator==(const DetailFieldSpec&) const = default;
};

// Limits of the language: fields of one format, a key's length, a text's bytes, a table's rows
// and the length of one of its words.
inline constexpr std::size_t kMaxDetailFields = 24;
inline constexpr std::size_t kMaxDetailKey = 32;
inline constexpr std::size_t kMaxDetailText = 64;
inline constexpr std::size_t kMaxDetailTableRows = 32;
inline constexpr std::size_t kMaxDetailWord = 32;

// Whether `key` is a field name: 1 to kMaxDetailKey lower-case letters, digits and underscores,
// a letter first.
bool isDetailKey(std::string_view key);
// Whether `word` may stand in a table: 1 to kMaxDetailWord printable ASCII characters, none of
// them one of ",:{}" and neither end a space.
bool isDetailWord(std::string_view word);

// The first rule a field breaks, empty when it breaks none: a key, an offset within the
// language's reach, a text length, a shift below 32, a range whose minimum is not above its
// maximum and table rows of words, each value named once.
std::string_view detailFieldViolation(const DetailFieldSpec& field);

// The property's value: a count (1), then per field its key (a short text), type (1), offset
// (4), length (1), shift (1), mask (4), add (4), minimum and maximum (8 each, low half first),
// and its table: a count (1), then each row's two short texts. Decoding refuses anything else and
// fields that break detailFieldViolation.
std::string encodeDetailFields(std::span<const DetailFieldSpec> fields);
std::optional<std::vector<DetailFieldSpec>> decodeDetailFields(std::string_view value);

// The bytes a format's detail fields read from the start and from the end, so that a catalogue's
// buffers can hold them: 0 and 0 for a format without fields.
struct DetailReach {
  std::uint32_t head = 0;
  std::uint32_t tail = 0;
};
DetailReach detailReach(const FormatProperties& properties);

// The field in the form of a pattern-file line's value ("u8@24 in 1..16"), for listings.
std::string detailFieldText(const DetailFieldSpec& field);

}  // namespace zeph
