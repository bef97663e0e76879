#include "identify/text_charset.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zeph {

namespace {

struct ByteOrderMark {
  std::array<std::uint8_t, 4> bytes;
  std::size_t length;
  TextCharset charset;
};

// UTF-32LE's mark begins with UTF-16LE's, so it is tried first.
constexpr std::array<ByteOrderMark, 5> kByteOrderMarks{{
    {{0xFF, 0xFE, 0x00, 0x00}, 4, TextCharset::utf32le},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, TextCharset::utf32be},
    {{0xEF, 0xBB, 0xBF, 0x00}, 3, TextCharset::utf8},
    {{0xFF, 0xFE, 0x00, 0x00}, 2, TextCharset::utf16le},
    {{0xFE, 0xFF, 0x00, 0x00}, 2, TextCharset::utf16be},
}};

constexpr std::uint8_t kFirstC1Control = 0x80;
constexpr std::uint8_t kLastC1Control = 0x9F;
// The most continuation bytes a UTF-8 sequence holds.
constexpr std::size_t kMaxContinuationBytes = 3;

// The number of continuation bytes a UTF-8 lead byte announces, or -1 for a byte that cannot
// lead a sequence (a continuation byte, an overlong lead C0 or C1, or F5 and above).
int continuationCount(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// The range of the byte after a lead byte: narrower than 80 to BF where the wider one would
// allow overlong forms (E0, F0), surrogates (ED) or code points above U+10FFFF (F4).
bool secondByteFits(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return (second & 0xC0) == 0x80;
  }
}

// Whether the bytes are well-formed UTF-8; a sequence the end of `bytes` cuts short counts as
// well-formed, as the file goes on beyond the bytes read.
bool isUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    std::uint8_t lead = bytes[index++];
    if (lead < 0x80) continue;
    int count = continuationCount(lead);
    if (count < 0) return false;
    for (int next = 0; next < count; ++next, ++index) {
      if (index == bytes.size()) return true;
      bool fits = next == 0 ? secondByteFits(lead, bytes[index]) : (bytes[index] & 0xC0) == 0x80;
      if (!fits) return false;
    }
  }
  return true;
}

// Where the bytes read from further on may be judged from: past the continuation bytes of a
// sequence that began before them.
std::span<const std::uint8_t> fromCharacterStart(std::span<const std::uint8_t> bytes) {
  std::size_t skipped = 0;
  while (skipped < bytes.size() && skipped < kMaxContinuationBytes &&
         (bytes[skipped] & 0xC0) == 0x80) {
    ++skipped;
  }
  return bytes.subspan(skipped);
}

bool allAscii(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < 0x80; });
}

bool anyC1Control(std::span<const std::uint8_t> bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
    return byte >= kFirstC1Control && byte <= kLastC1Control;
  });
}

}  // namespace

TextCharset detectTextCharset(std::span<const std::uint8_t> head,
                              std::span<const std::uint8_t> tail) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (head.size() >= mark.length &&
        std::equal(mark.bytes.begin(), mark.bytes.begin() + mark.length, head.begin())) {
      return mark.charset;
    }
  }
  if (allAscii(head) && allAscii(tail)) return TextCharset::usAscii;
  if (isUtf8(head) && isUtf8(fromCharacterStart(tail))) return TextCharset::utf8;
  return anyC1Control(head) || anyC1Control(tail) ? TextCharset::unknown8bit
                                                  : TextCharset::iso8859_1;
}

std::string_view charsetName(TextCharset charset) {
  switch (charset) {
    case TextCharset::usAscii:
      return "us-ascii";
    case TextCharset::utf8:
      return "utf-8";
    case TextCharset::utf16le:
      return "utf-16le";
    case TextCharset::utf16be:
      return "utf-16be";
    case TextCharset::utf32le:
      return "utf-32le";
    case TextCharset::utf32be:
      return "utf-32be";
    case TextCharset::iso8859_1:
      return "iso-8859-1";
    case TextCharset::unknown8bit:
      return "unknown-8bit";
    case TextCharset::unknown:
      break;
  }
  return {};
}

}  // namespace zeph
