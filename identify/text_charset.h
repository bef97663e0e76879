#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zeph {

// The character set of a text, as far as the bytes read of it tell.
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

// Tells the character set from every byte read of a text: its first bytes, `head`, and those read
// from further on, `tail` (empty when nothing else was read). A byte-order mark at the start names
// its Unicode encoding (UTF-32 before UTF-16, whose mark begins UTF-32LE's); without one, bytes
// below 0x80 only are US-ASCII, valid UTF-8 is UTF-8, and anything else one of the two 8-bit
// kinds. A UTF-8 sequence cut off by the end of `head` or `tail`, or whose start lies before
// `tail`, counts as well-formed: the file holds the rest.
TextCharset detectTextCharset(std::span<const std::uint8_t> head,
                              std::span<const std::uint8_t> tail = {});

// The charset parameter's value for a MIME type ("us-ascii", "utf-8", ...); empty for unknown.
std::string_view charsetName(TextCharset charset);

}  // namespace zeph
