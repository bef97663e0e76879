#include "identify/structure_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// zlib inflates the start of a bare zlib stream, as it does ZIP members (member_inflate.cc).
#include <zlib.h>

#include "formats/byte_io.h"
#include "formats/check_property.h"
#include "identify/text_classification.h"

namespace zeph {

namespace {

// Reads of one check; after the first that fails, every later one brings nothing.
class CheckReader {
 public:
  explicit CheckReader(ByteSource& source) : source_(source) {}

  std::uint64_t size() const { return source_.size(); }
  bool failed() const { return failed_; }

  // Up to `buffer.size()` bytes from `position`: how many arrived (fewer where the file ends).
  std::size_t readUpTo(std::uint64_t position, std::span<std::uint8_t> buffer) {
    if (failed_ || position >= source_.size()) return 0;
    std::optional<std::size_t> got = source_.readAt(position, buffer);
    if (!got) failed_ = true;
    return got.value_or(0);
  }

 private:
  ByteSource& source_;
  bool failed_ = false;
};

// ---- ADTS frames behind an optional ID3v2 tag ----------------------------------------------

// An ID3v2 tag: "ID3", version (2), flags (1), then the size of what follows the header in four
// bytes of 7 bits each; a footer of another 10 bytes follows when the flags say so.
constexpr std::string_view kId3Magic = "ID3";
constexpr std::size_t kId3FlagsAt = 5;
constexpr std::size_t kId3SizeAt = 6;
constexpr std::size_t kId3HeaderSize = 10;
constexpr std::uint8_t kId3FooterFlag = 0x10;
constexpr std::size_t kId3FooterSize = 10;

// Where the audio stream begins: behind the ID3v2 tag the file starts with, or at its start.
std::optional<std::uint64_t> streamStart(CheckReader& source) {
  std::array<std::uint8_t, kId3HeaderSize> header{};
  std::size_t got = source.readUpTo(0, header);
  if (got == 0) return std::nullopt;
  if (got < header.size() || std::string_view(reinterpret_cast<const char*>(header.data()),
                                              kId3Magic.size()) != kId3Magic) {
    return 0;
  }
  std::uint64_t size = 0;
  for (std::size_t index = kId3SizeAt; index < kId3HeaderSize; ++index) {
    if (header[index] >= 0x80) return std::nullopt;
    size = (size << 7) | header[index];
  }
  std::uint64_t footer = (header[kId3FlagsAt] & kId3FooterFlag) != 0 ? kId3FooterSize : 0;
  return kId3HeaderSize + size + footer;
}

// An ADTS frame header (7 bytes, 9 with its CRC): a 12-bit sync word, the MPEG version bit, a
// layer of 0, the "no CRC" bit; then profile (2 bits), sampling rate index (4), private bit,
// channel configuration (3), four flag bits and the frame's length in 13 bits, header included.
constexpr std::size_t kAdtsHeaderSize = 7;
constexpr std::size_t kAdtsCrcSize = 2;
// Indexes 13 and 14 are reserved, 15 means a rate written out, which ADTS does not allow.
constexpr unsigned kAdtsRateIndexes = 13;

struct AdtsHeader {
  // The version, layer and CRC bits with the sync word's last four.
  std::uint8_t versionByte;
  // Profile and sampling rate index: the same in every frame of a stream.
  std::uint8_t profileAndRate;
  std::uint32_t frameLength;
};

std::optional<AdtsHeader> adtsHeaderAt(CheckReader& source, std::uint64_t position) {
  std::array<std::uint8_t, kAdtsHeaderSize> bytes{};
  if (source.readUpTo(position, bytes) < bytes.size()) return std::nullopt;
  if (bytes[0] != 0xFF || (bytes[1] & 0xF6) != 0xF0) return std::nullopt;
  if (((bytes[2] >> 2) & 0x0F) >= kAdtsRateIndexes) return std::nullopt;
  std::uint32_t length = (std::uint32_t{bytes[3] & 0x03u} << 11) | (std::uint32_t{bytes[4]} << 3) |
                         (std::uint32_t{bytes[5]} >> 5);
  bool withCrc = (bytes[1] & 0x01) == 0;
  if (length <= kAdtsHeaderSize + (withCrc ? kAdtsCrcSize : 0)) return std::nullopt;
  return AdtsHeader{bytes[1], static_cast<std::uint8_t>(bytes[2] & 0xFC), length};
}

// Two headers agree on the sync word and what cannot change within a stream; a stray pair of
// bytes in other data seldom passes the first header's tests and the second's at its distance.
bool adtsStreamHolds(CheckReader& source) {
  std::optional<std::uint64_t> start = streamStart(source);
  if (!start) return false;
  std::optional<AdtsHeader> first = adtsHeaderAt(source, *start);
  if (!first) return false;
  std::uint64_t next = *start + first->frameLength;
  if (next == source.size()) return true;
  std::optional<AdtsHeader> second = adtsHeaderAt(source, next);
  return second && second->versionByte == first->versionByte &&
         second->profileAndRate == first->profileAndRate;
}

// ---- DER private keys of their own algorithm's form ------------------------------------------

constexpr std::uint8_t kDerSequence = 0x30;
constexpr std::uint8_t kDerInteger = 0x02;
// A tag, a length byte and up to four more bytes of length.
constexpr std::size_t kMaxDerHeader = 6;
constexpr std::size_t kMaxDerLengthBytes = 4;
// More integers than any key form holds end the count.
constexpr unsigned kMostIntegersCounted = 10;
constexpr unsigned kRsaPrivateKeyIntegers = 9;
constexpr unsigned kDsaPrivateKeyIntegers = 6;

struct DerElement {
  std::uint8_t tag;
  std::uint64_t contentStart;
  std::uint64_t contentEnd;
};

// The element at `position`, in the definite length form DER requires.
std::optional<DerElement> derElementAt(CheckReader& source, std::uint64_t position) {
  std::array<std::uint8_t, kMaxDerHeader> bytes{};
  std::size_t got = source.readUpTo(position, bytes);
  if (got < 2) return std::nullopt;
  std::uint64_t length = bytes[1];
  std::size_t headerSize = 2;
  if (length >= 0x80) {
    std::size_t count = length & 0x7F;
    if (count == 0 || count > kMaxDerLengthBytes || got < 2 + count) return std::nullopt;
    length = 0;
    for (std::size_t index = 0; index < count; ++index) length = (length << 8) | bytes[2 + index];
    headerSize += count;
  }
  return DerElement{bytes[0], position + headerSize, position + headerSize + length};
}

// How many INTEGERs the SEQUENCE that fills the file's start holds, when it holds nothing else,
// lies within the file and begins with the version 0.
std::optional<unsigned> derIntegerCount(CheckReader& source) {
  std::optional<DerElement> sequence = derElementAt(source, 0);
  if (!sequence || sequence->tag != kDerSequence || sequence->contentEnd > source.size()) {
    return std::nullopt;
  }
  unsigned count = 0;
  for (std::uint64_t at = sequence->contentStart; at < sequence->contentEnd; ++count) {
    std::optional<DerElement> element = derElementAt(source, at);
    if (!element || element->tag != kDerInteger || element->contentEnd == element->contentStart ||
        element->contentEnd > sequence->contentEnd || count == kMostIntegersCounted) {
      return std::nullopt;
    }
    if (count == 0) {
      std::array<std::uint8_t, 1> version{};
      if (element->contentEnd - element->contentStart != 1 ||
          source.readUpTo(element->contentStart, version) != 1 || version[0] != 0) {
        return std::nullopt;
      }
    }
    at = element->contentEnd;
  }
  return count;
}

bool derIntegerCountIs(CheckReader& source, unsigned wanted) {
  std::optional<unsigned> count = derIntegerCount(source);
  return count && *count == wanted;
}

// ---- zlib streams ----------------------------------------------------------------------------

// The compressed bytes inflated at most, and the output at which inflating stops early: enough
// for a first block to show an error, as most bytes that only begin like a zlib header soon do.
constexpr std::size_t kZlibInput = 4096;
constexpr std::size_t kZlibOutputChunk = 4096;
constexpr uLong kMostZlibOutput = 65536;

// Whether the file's first bytes inflate as a zlib stream (its header checked by zlib itself)
// without an error, giving at least one byte, up to where they or the output limit end.
bool zlibStreamHolds(CheckReader& source) {
  std::array<std::uint8_t, kZlibInput> input{};
  std::size_t got = source.readUpTo(0, input);
  z_stream stream{};
  if (got == 0 || inflateInit(&stream) != Z_OK) return false;
  std::array<std::uint8_t, kZlibOutputChunk> output{};
  stream.next_in = input.data();
  stream.avail_in = static_cast<uInt>(got);
  int status = Z_OK;
  while (status == Z_OK && stream.avail_in > 0 && stream.total_out < kMostZlibOutput) {
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    status = inflate(&stream, Z_NO_FLUSH);
  }
  uLong produced = stream.total_out;
  inflateEnd(&stream);
  bool clean = status == Z_STREAM_END || status == Z_OK || status == Z_BUF_ERROR;
  return clean && produced > 0;
}

// ---- A PDF header within the first KiB ---------------------------------------------------------

// Readers look for the header in the first KiB: all of its five bytes lie there. What they find
// behind it is read from the first 4 KiB: enough for the comment line that follows a header and for
// the first objects.
constexpr std::size_t kPdfHeaderReach = 1024;
constexpr std::size_t kPdfRead = 4096;
constexpr std::string_view kPdfHeader = "%PDF-";
constexpr std::size_t kPdfBinaryMarks = 4;

std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}

// The rest of `text` after the line that begins at `at`, its line end skipped.
std::string_view afterLine(std::string_view text, std::size_t at) {
  std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return {};
  end = text.find_first_not_of("\r\n", end);
  return end == std::string_view::npos ? std::string_view() : text.substr(end);
}

// A comment line of at least four bytes of 128 or more, which writers put right behind the header
// so that programs treat the file as binary.
bool startsWithBinaryComment(std::string_view text) {
  if (text.empty() || text[0] != '%') return false;
  std::size_t marks = 0;
  for (std::size_t at = 1; at < text.size() && !isLineEnd(text[at]); ++at) {
    marks += static_cast<unsigned char>(text[at]) >= 0x80;
  }
  return marks >= kPdfBinaryMarks;
}

// Whether `line` begins with an indirect object's header: "<number> <generation> obj".
bool startsWithObjectHeader(std::string_view line) {
  std::size_t at = 0;
  for (int field = 0; field < 2; ++field) {
    std::size_t digits = at;
    while (digits < line.size() && isDigit(line[digits])) ++digits;
    if (digits == at || digits >= line.size() || line[digits] != ' ') return false;
    at = digits + 1;
  }
  return line.substr(at, 3) == "obj";
}

// Bytes no plain text holds, or the cross-reference table or end marker of a PDF's body.
bool readsAsPdfBody(std::string_view text) {
  bool binary = std::any_of(text.begin(), text.end(),
                            [](char c) { return !isTextByte(static_cast<std::uint8_t>(c)); });
  return binary || text.find("xref") != std::string_view::npos ||
         text.find("%%EOF") != std::string_view::npos;
}

bool holdsObjectHeader(std::string_view text) {
  for (std::string_view rest = text; !rest.empty(); rest = afterLine(rest, 0)) {
    if (startsWithObjectHeader(rest)) return true;
  }
  return false;
}

// A header "%PDF-<digit>.<digit>" within the first KiB, followed by what only a PDF holds: the
// binary comment line, or an object's header at the start of a line in a file that is not plain
// text or that shows a cross-reference table or the end marker. An object in plain text alone may
// be a text about PDF.
bool pdfBodyHolds(CheckReader& source) {
  std::array<std::uint8_t, kPdfRead> buffer{};
  std::string_view text = asText(std::span(buffer).first(source.readUpTo(0, buffer)));
  std::size_t header = text.find(kPdfHeader);
  if (header == std::string_view::npos || header + kPdfHeader.size() > kPdfHeaderReach) {
    return false;
  }
  std::string_view version = text.substr(header + kPdfHeader.size(), 3);
  if (version.size() < 3 || !isDigit(version[0]) || version[1] != '.' || !isDigit(version[2])) {
    return false;
  }
  std::string_view body = afterLine(text, header);
  return startsWithBinaryComment(body) || (holdsObjectHeader(body) && readsAsPdfBody(text));
}

// ---- Windows font files ----------------------------------------------------------------------

// An MZ file whose new header (its offset at 0x3C) is an NE library without segments, and whose
// resource table lists fonts: the font directory and fonts, perhaps version information, nothing
// else. The table follows the header at the offset the u16 at 0x24 gives; each type is an id, a
// count and a reserved u32, followed by 12 bytes per resource, and an id of 0 ends the table.
constexpr std::uint64_t kMzNewHeaderAt = 0x3C;
constexpr std::size_t kNeHeaderSize = 0x40;
constexpr std::size_t kNeFlagsAt = 0x0C;
constexpr std::size_t kNeSegmentCountAt = 0x1C;
constexpr std::size_t kNeResourceTableAt = 0x24;
constexpr std::uint16_t kNeLibrary = 0x8000;
constexpr std::uint64_t kResourceShiftSize = 2;
constexpr std::uint64_t kResourceTypeSize = 8;
constexpr std::uint64_t kResourceSize = 12;
constexpr std::uint16_t kFontDirectory = 0x8007;
constexpr std::uint16_t kFont = 0x8008;
constexpr std::uint16_t kVersionInfo = 0x8010;
constexpr int kMostResourceTypes = 16;

std::optional<std::uint64_t> neFontHeader(CheckReader& source) {
  std::array<std::uint8_t, 4> offset{};
  if (source.readUpTo(kMzNewHeaderAt, offset) != offset.size()) return std::nullopt;
  std::uint64_t at = loadField<std::uint32_t>(offset.data(), ByteOrder::little);
  std::array<std::uint8_t, kNeHeaderSize> header{};
  if (source.readUpTo(at, header) != header.size() || header[0] != 'N' || header[1] != 'E') {
    return std::nullopt;
  }
  FieldView fields(header);
  if ((fields.u16(kNeFlagsAt) & kNeLibrary) == 0 || fields.u16(kNeSegmentCountAt) != 0) {
    return std::nullopt;
  }
  return at + fields.u16(kNeResourceTableAt);
}

bool neFontHolds(CheckReader& source) {
  std::optional<std::uint64_t> table = neFontHeader(source);
  if (!table) return false;
  std::uint64_t at = *table + kResourceShiftSize;
  bool fonts = false;
  for (int types = 0; types < kMostResourceTypes; ++types) {
    // The id first: the table's end may be the file's last two bytes.
    std::array<std::uint8_t, 4> entry{};
    std::size_t got = source.readUpTo(at, entry);
    FieldView fields{std::span<const std::uint8_t>(entry).first(got)};
    if (got >= 2 && fields.u16(0) == 0) return fonts;
    if (got < entry.size()) return false;
    std::uint16_t type = fields.u16(0);
    if (type != kFontDirectory && type != kFont && type != kVersionInfo) return false;
    fonts = fonts || type == kFont;
    at += kResourceTypeSize + std::uint64_t{fields.u16(2)} * kResourceSize;
  }
  return false;
}

// ---- An ARC archive's first entry ------------------------------------------------------------

// An entry header: the marker 1A, the compression method, a file name of up to 12 bytes ending
// in NUL within 13, then the compressed size (u32), date, time and CRC (u16 each) and, from
// method 2 on, the original size (u32). The entry's data follows; then the next header, or the
// end marker 1A 00.
constexpr std::uint8_t kArcMarker = 0x1A;
constexpr std::size_t kArcNameAt = 2;
constexpr std::size_t kArcNameField = 13;
constexpr std::size_t kArcSizeAt = 15;
constexpr std::size_t kArcOldHeaderSize = 25;
constexpr std::size_t kArcHeaderSize = 29;
constexpr std::uint8_t kArcOldStored = 1;
constexpr std::uint8_t kArcLastMethod = 9;

// Printable ASCII up to a NUL within the field, at least one byte of it.
bool arcNameHolds(std::span<const std::uint8_t> field) {
  auto end = std::find(field.begin(), field.end(), 0);
  return end != field.begin() && end != field.end() &&
         std::all_of(field.begin(), end, [](std::uint8_t c) { return c > 0x20 && c < 0x7F; });
}

bool arcEntryHolds(CheckReader& source) {
  std::array<std::uint8_t, kArcHeaderSize> header{};
  std::size_t got = source.readUpTo(0, header);
  std::uint8_t method = header[1];
  std::size_t headerSize = method == kArcOldStored ? kArcOldHeaderSize : kArcHeaderSize;
  if (got < headerSize || header[0] != kArcMarker || method < kArcOldStored ||
      method > kArcLastMethod ||
      !arcNameHolds(std::span<const std::uint8_t>(header).subspan(kArcNameAt, kArcNameField))) {
    return false;
  }
  std::uint64_t next = headerSize + std::uint64_t{FieldView(header).u32(kArcSizeAt)};
  if (next > source.size()) return false;
  if (next == source.size()) return true;
  std::array<std::uint8_t, 1> marker{};
  return source.readUpTo(next, marker) == 1 && marker[0] == kArcMarker;
}

// The checks by the words of a format's "check" line.
struct NamedCheck {
  std::string_view word;
  StructureCheck check;
};

constexpr std::array<NamedCheck, 7> kNamedChecks{{
    {kCheckAdts, StructureCheck::adtsStream},
    {kCheckZlib, StructureCheck::zlibStream},
    {kCheckDerRsaKey, StructureCheck::derRsaPrivateKey},
    {kCheckDerDsaKey, StructureCheck::derDsaPrivateKey},
    {kCheckPdfBody, StructureCheck::pdfBody},
    {kCheckNeFont, StructureCheck::neFont},
    {kCheckArc, StructureCheck::arcEntry},
}};

}  // namespace

StructureCheck structureCheckOf(const FormatRecord& format) {
  std::optional<std::string_view> word = format.properties.find(kStructureCheckProperty);
  if (!word) return StructureCheck::none;
  for (const NamedCheck& row : kNamedChecks) {
    if (row.word == *word) return row.check;
  }
  return StructureCheck::none;
}

std::string_view structureCheckName(StructureCheck check) {
  switch (check) {
    case StructureCheck::none:
      break;
    case StructureCheck::adtsStream:
      return "adts-stream";
    case StructureCheck::derRsaPrivateKey:
      return "der-rsa-private-key";
    case StructureCheck::derDsaPrivateKey:
      return "der-dsa-private-key";
    case StructureCheck::zlibStream:
      return "zlib-stream";
    case StructureCheck::pdfBody:
      return "pdf-body";
    case StructureCheck::neFont:
      return "ne-font";
    case StructureCheck::arcEntry:
      return "arc-entry";
  }
  return {};
}

std::optional<bool> structureHolds(StructureCheck check, ByteSource& source) {
  CheckReader reader(source);
  bool holds = false;
  switch (check) {
    case StructureCheck::none:
      return true;
    case StructureCheck::adtsStream:
      holds = adtsStreamHolds(reader);
      break;
    case StructureCheck::derRsaPrivateKey:
      holds = derIntegerCountIs(reader, kRsaPrivateKeyIntegers);
      break;
    case StructureCheck::derDsaPrivateKey:
      holds = derIntegerCountIs(reader, kDsaPrivateKeyIntegers);
      break;
    case StructureCheck::zlibStream:
      holds = zlibStreamHolds(reader);
      break;
    case StructureCheck::pdfBody:
      holds = pdfBodyHolds(reader);
      break;
    case StructureCheck::neFont:
      holds = neFontHolds(reader);
      break;
    case StructureCheck::arcEntry:
      holds = arcEntryHolds(reader);
      break;
  }
  if (reader.failed()) return std::nullopt;
  return holds;
}

}  // namespace zeph
