#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeph::platform {

// ASCII-only case folding: switch words, directive words, keys and group names compare this way.
char toLowerAscii(char c);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

enum class Utf16Conversion { converted, invalidText, noRoom };

// Converts UTF-8 text to UTF-16 little-endian bytes (surrogate pairs above U+FFFF) in a caller's
// buffer, without allocating; `written` receives the number of bytes stored. Invalid UTF-8 (bad
// sequences, overlong forms, surrogates, values above U+10FFFF) is reported as such, even when
// the room ran out before it.
Utf16Conversion utf8ToUtf16Le(std::string_view text, std::span<std::uint8_t> out,
                              std::size_t& written);

}  // namespace zeph::platform
