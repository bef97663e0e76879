/*
 * ASCII case folding and a UTF-8 decoder shared by UTF-16 conversion, character stepping and
 * terminal sanitizing. decodeUtf8 accepts only shortest-form sequences of values up to U+10FFFF
 * outside the surrogates; its callers treat a rejection as invalid text or as one invalid byte.
 * terminalSafeText steps through text with characterAt, replacing controls and invalid bytes with
 * "?" and copying every other character unchanged.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace zeph::platform {

char toLowerAscii(char c) {
  // Only A to Z change; bytes from 0x80 up stay, so non-ASCII letters compare exactly.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return toLowerAscii(x) == toLowerAscii(y);
         });
}

namespace {

// Decodes one code point starting at `position`, advancing it; nothing on invalid input.
std::optional<std::uint32_t> decodeUtf8(std::string_view text, std::size_t& position) {
  // The caller must leave position inside text.
  auto lead = static_cast<std::uint8_t>(text[position++]);
  if (lead < 0x80) return lead;
  int continuation = 0;
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  // A continuation byte (10xxxxxx) or F8 to FF as lead is rejected.
  if ((lead & 0xE0) == 0xC0) {
    continuation = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  for (int index = 0; index < continuation; ++index) {
    if (position >= text.size()) return std::nullopt;
    auto next = static_cast<std::uint8_t>(text[position++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Utf16Conversion utf8ToUtf16Le(std::string_view text, std::span<std::uint8_t> out,
                              std::size_t& written) {
  written = 0;
  bool noRoom = false;
  auto store = [&](std::uint32_t unit) {
    // Once room runs out nothing more is stored, yet decoding goes on so later invalid text is
    // still reported.
    if (noRoom || out.size() - written < 2) {
      noRoom = true;
      return;
    }
    out[written++] = static_cast<std::uint8_t>(unit & 0xFF);
    out[written++] = static_cast<std::uint8_t>(unit >> 8);
  };
  for (std::size_t position = 0; position < text.size();) {
    auto codePoint = decodeUtf8(text, position);
    if (!codePoint) return Utf16Conversion::invalidText;
    if (*codePoint < 0x10000) {
      store(*codePoint);
    } else {
      // U+1F600: shifted 0xF600 gives 0xD83D and 0xDE00.
      std::uint32_t shifted = *codePoint - 0x10000;
      store(0xD800 + (shifted >> 10));
      store(0xDC00 + (shifted & 0x3FF));
    }
  }
  return noRoom ? Utf16Conversion::noRoom : Utf16Conversion::converted;
}

TextCharacter wideCharacterAt(std::string_view text, std::size_t position) {
  std::size_t next = position;
  std::optional<std::uint32_t> codePoint = decodeUtf8(text, next);
  // An invalid sequence takes only its lead byte, so the next byte is decoded afresh.
  if (!codePoint) return TextCharacter{1, std::nullopt};
  return TextCharacter{next - position, static_cast<char32_t>(*codePoint)};
}

bool isControlCharacter(const TextCharacter& character) {
  if (!character.codePoint) return false;
  char32_t value = *character.codePoint;
  return value < 0x20 || (value >= 0x7F && value <= 0x9F);
}

std::string terminalSafeText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t position = 0; position < text.size();) {
    TextCharacter character = characterAt(text, position);
    // A byte outside valid UTF-8 is no character: a terminal of 8-bit characters takes 80 to 9F
    // for C1 controls (9B opens a control sequence, as ESC [ does), and terminals differ on how
    // wide the rest show, if at all, which would shift the columns.
    if (isControlCharacter(character) || !character.codePoint) {
      shown += '?';
    } else {
      // Valid characters keep their original bytes.
      shown.append(text.substr(position, character.length));
    }
    position += character.length;
  }
  return shown;
}

}  // namespace zeph::platform
