/*
 * Reads decimal numbers without the C library, so the locale has no effect and overflow cannot
 * change a result. Each reader skips leading C whitespace and a sign, then accumulates digits in a
 * wider type and either saturates, flags or wraps.
 */
#include "platform/decimal.h"

#include <algorithm>
#include <limits>

namespace zeph::platform {

namespace {

std::size_t skipCSpace(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isCSpace(text[at])) ++at;
  return at;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t readSwitchNumber(std::string_view text) {
  std::size_t at = skipCSpace(text);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // value stops at 2^31, which keeps value*10 within 64 bits and is the magnitude of the lowest
  // int32.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    value = std::min(value * 10 + (text[at] - '0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  // "99999999999" gives 2147483647; "-99999999999" gives -2147483648.
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

std::int32_t readPatternNumber(std::string_view text, bool* valid) {
  if (valid) *valid = true;
  std::size_t position = skipCSpace(text);
  if (position < text.size() && text[position] == '+') ++position;
  bool negative = position < text.size() && text[position] == '-';
  if (negative) ++position;
  // The lowest 32-bit value has one more unit of magnitude than the highest.
  std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; position < text.size(); ++position) {
    char c = text[position];
    // Checked before adding, so value never passes the limit; "12x" returns 12 with valid false.
    if (!isDigit(c) || value * 10 + (c - '0') > limit) {
      if (valid) *valid = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int16_t readGroupAttribute(std::string_view text) {
  std::size_t at = skipCSpace(text);
  bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  std::uint32_t value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    // Masking each step keeps the full number's low 16 bits: "70000" gives 4464.
    value = (value * 10 + static_cast<std::uint32_t>(text[at] - '0')) & 0xFFFF;
  }
  // "-1" becomes 0xFFFF, returned as -1.
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace zeph::platform
