#pragma once

#include <string_view>

namespace zeph {

// Whitespace of the pattern language: space, TAB, LF, VT, FF and CR. Bytes of 0x80 and above are
// never whitespace, whatever the locale.
inline bool isPatternSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isPatternBlank(char c) {
  return c == ' ' || c == '\t';
}

inline std::string_view trimPatternSpaceFront(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isPatternSpace(text[start])) ++start;
  return text.substr(start);
}

inline std::string_view trimPatternSpaceBack(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isPatternSpace(text[end - 1])) --end;
  return text.substr(0, end);
}

}  // namespace zeph
