#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeph::platform {

// ASCII-only case folding: switch words, directive words, keys and group names compare this way.
char toLowerAscii(char c);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Converts UTF-8 text to UTF-16 little-endian bytes (surrogate pairs above U+FFFF). Invalid UTF-8
// (bad sequences, overlong forms, surrogates, values above U+10FFFF) yields nothing.
std::optional<std::string> utf8ToUtf16Le(std::string_view text);

}  // namespace zeph::platform
