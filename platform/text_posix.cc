#include <locale.h>
#include <wchar.h>

#include <algorithm>

#include "platform/text.h"

namespace zeph::platform {

namespace {

// The C library knows the widths of the whole of Unicode, but only under a UTF-8 character
// classification. The program's own locale stays "C" (numbers and messages unchanged): this
// private one is made once and put in force on the calling thread only for the lookup.
locale_t utf8Classification() {
  static const locale_t classification = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (made == locale_t{}) made = ::newlocale(LC_CTYPE_MASK, "C.utf8", locale_t{});
    return made;
  }();
  return classification;
}

std::size_t columnsOf(const TextCharacter& character) {
  // Invalid bytes and controls are shown as one cell each ("?" on a terminal).
  if (!character.codePoint || isControlCharacter(character) || *character.codePoint < 0x80) {
    return 1;
  }
  locale_t classification = utf8Classification();
  // Without a UTF-8 classification every character counts one column, as most scripts take.
  if (classification == locale_t{}) return 1;
  locale_t previous = ::uselocale(classification);
  int columns = ::wcwidth(static_cast<wchar_t>(*character.codePoint));
  ::uselocale(previous);
  // A character the library does not know (unassigned, private use) takes one cell on screen.
  return columns < 0 ? 1 : static_cast<std::size_t>(columns);
}

}  // namespace

std::size_t displayWidth(std::string_view text) {
  // Most names are printable ASCII, one column a byte.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    return text.size();
  }
  std::size_t width = 0;
  for (std::size_t position = 0; position < text.size();) {
    TextCharacter character = characterAt(text, position);
    width += columnsOf(character);
    position += character.length;
  }
  return width;
}

}  // namespace zeph::platform
