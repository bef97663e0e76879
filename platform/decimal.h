#pragma once

#include <cstdint>
#include <string_view>

namespace zeph::platform {

// Whitespace as the "C" locale's isspace has it (space, TAB, LF, VT, FF, CR), whatever the user's
// locale: bytes of 0x80 and above are never whitespace.
inline bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The program reads decimal numbers by three rules, each kept where its readers rely on it.

// Switch values ("/w30", "/p-1"), the way atoi reads them: leading whitespace, a sign, digits up
// to the first other character; no digits read as 0. Values beyond 32 bits stop at the nearest
// limit.
std::int32_t readSwitchNumber(std::string_view text);

// Pattern offsets and sizes: leading whitespace, an optional "+", then an optional "-", digits.
// `valid` (when given) becomes false when anything else follows or the value lies beyond the
// 32-bit range; an empty text is a valid 0.
std::int32_t readPatternNumber(std::string_view text, bool* valid = nullptr);

// Group attributes ("#format_group Docs 14"), the way a C-library read of an int truncated to 16
// bits gives them: leading whitespace, a sign, digits up to the first other character ("0x0E" is
// 0), kept to their low 16 bits.
std::int16_t readGroupAttribute(std::string_view text);

}  // namespace zeph::platform
