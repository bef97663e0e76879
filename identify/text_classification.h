#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/format_record.h"
#include "identify/text_newline.h"

namespace zeph {

// Whether a byte may occur in a text file (printable, any byte of 0x7F and above, or one of the
// control bytes that plain text files are known to carry).
bool isTextByte(std::uint8_t byte);

// Classifies the given bytes (the first bytes of a file) as "Binary file" or one of the four text
// results, told apart by the line ends that occur. Always yields a built-in record.
const FormatRecord& classifyText(std::span<const std::uint8_t> head);

// The same, with the line ends the bytes hold (unknown for a binary file).
struct TextClass {
  const FormatRecord* record = nullptr;
  TextNewline newline = TextNewline::unknown;
};
TextClass classifyTextLines(std::span<const std::uint8_t> head);

}  // namespace zeph
