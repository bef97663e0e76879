/*
 * Classifies and trims pattern-language whitespace: C-locale spaces are stripped from either end
 * of a view, while blanks are only space and tab.
 */
#pragma once

#include <string_view>

#include "platform/decimal.h"

namespace zeph {

// Whitespace of the pattern language is the "C" locale's.
inline bool isPatternSpace(char c) {
  return platform::isCSpace(c);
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
  // Text that is all spaces leaves end at zero, which gives an empty view.
  return text.substr(0, end);
}

}  // namespace zeph
