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

// One character of a name: a valid UTF-8 sequence, or a single byte that is not part of one.
struct TextCharacter {
  std::size_t length = 1;
  // Nothing for a byte that is not valid UTF-8.
  std::optional<char32_t> codePoint;
};

// A character that is not ASCII, starting at `position`.
TextCharacter wideCharacterAt(std::string_view text, std::size_t position);

// The character that starts at `position` (which must be inside `text`). Inline for ASCII: every
// name is walked character by character several times, and most names are ASCII.
inline TextCharacter characterAt(std::string_view text, std::size_t position) {
  auto byte = static_cast<unsigned char>(text[position]);
  if (byte < 0x80) return TextCharacter{1, char32_t{byte}};
  return wideCharacterAt(text, position);
}

// A C0 control, DEL or a C1 control (never an invalid byte).
bool isControlCharacter(const TextCharacter& character);

// Text as it may reach a terminal: every control character (C0, DEL, and the C1 controls written
// in UTF-8, C2 80 to C2 9F) and every byte that is not part of valid UTF-8 (80 to 9F among them,
// C1 controls to a terminal of 8-bit characters) becomes one "?", so crafted text cannot steer
// the terminal and every character shown takes the columns displayWidth counts. Every text from
// outside the program that is written to a terminal passes through it.
std::string terminalSafeText(std::string_view text);

// The columns a terminal gives `text`: East Asian wide characters 2, combining marks 0, every
// other character 1, and 1 for each byte that is not valid UTF-8 and for each control character.
// For ASCII text this is the byte count.
std::size_t displayWidth(std::string_view text);

}  // namespace zeph::platform
