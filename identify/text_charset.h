#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zeph {

// The character set of a text, as far as its first bytes tell.
enum class TextCharset : std::uint8_t {
  unknown,
  usAscii,
  utf8,
  utf16le,
  utf16be,
  utf32le,
  utf32be,
  // 8-bit text without the C1 control range 0x80 to 0x9F: Latin-1 at least reads it.
  iso8859_1,
  // 8-bit text with bytes of that range, such as a DOS or Windows code page.
  unknown8bit,
};

// Tells the character set from the first bytes of a text: a byte-order mark names its Unicode
// encoding (UTF-32 before UTF-16, whose mark begins UTF-32LE's); without one, bytes below 0x80
// only are US-ASCII, valid UTF-8 (a sequence cut off at the end of `head` included) is UTF-8, and
// anything else one of the two 8-bit kinds.
TextCharset detectTextCharset(std::span<const std::uint8_t> head);

// The charset parameter's value for a MIME type ("us-ascii", "utf-8", ...); empty for unknown.
std::string_view charsetName(TextCharset charset);

}  // namespace zeph
