#pragma once

#include <cstdint>

#include "patterns/literal_result.h"

namespace zeph {

// Outcome of one property line: the literal's own outcomes (0 to 7) pass through unchanged, the
// line's own checks add 10 to 15. Codes 8 and 9 do not occur.
enum class PropertyResult : std::uint8_t {
  accepted = 0,
  syntaxError = 1,
  unclosedQuote = 2,
  shorterThanDeclared = 3,
  longerThanDeclared = 4,
  tooLarge = 5,
  conversionFailed = 6,
  unneededFiller = 7,
  unknownProperty = 10,
  badOffset = 11,
  badSize = 12,
  tooManyPatterns = 13,
  extensionTruncated = 14,
  duplicateExtension = 15,
};

// The literal's outcomes pass through by value, so both enums must keep the same numbers.
static_assert(static_cast<int>(PropertyResult::syntaxError) ==
                  static_cast<int>(LiteralResult::syntaxError) &&
              static_cast<int>(PropertyResult::unclosedQuote) ==
                  static_cast<int>(LiteralResult::unclosedQuote) &&
              static_cast<int>(PropertyResult::shorterThanDeclared) ==
                  static_cast<int>(LiteralResult::shorterThanDeclared) &&
              static_cast<int>(PropertyResult::longerThanDeclared) ==
                  static_cast<int>(LiteralResult::longerThanDeclared) &&
              static_cast<int>(PropertyResult::tooLarge) ==
                  static_cast<int>(LiteralResult::tooLarge) &&
              static_cast<int>(PropertyResult::conversionFailed) ==
                  static_cast<int>(LiteralResult::conversionFailed) &&
              static_cast<int>(PropertyResult::unneededFiller) ==
                  static_cast<int>(LiteralResult::unneededFiller));

inline PropertyResult toPropertyResult(LiteralResult result) {
  return static_cast<PropertyResult>(result);
}

}  // namespace zeph
