#pragma once

#include <cstdint>

#include "patterns/literal_result.h"

namespace zeph {

// Outcome of one property line: the literal's own outcomes (0 to 8) pass through unchanged, the
// line's own checks add 10 to 17. Code 9 does not occur.
enum class PropertyResult : std::uint8_t {
  accepted = 0,
  syntaxError = 1,
  unclosedQuote = 2,
  shorterThanDeclared = 3,
  longerThanDeclared = 4,
  tooLarge = 5,
  conversionFailed = 6,
  unneededFiller = 7,
  onlyWildcards = 8,
  unknownProperty = 10,
  badOffset = 11,
  badSize = 12,
  tooManyPatterns = 13,
  extensionTruncated = 14,
  duplicateExtension = 15,
  badMimeType = 16,
  duplicateMimeType = 17,
};

// The literal's outcomes pass through by value, so both enums must keep the same numbers.
constexpr bool sameCode(PropertyResult property, LiteralResult literal) {
  return static_cast<int>(property) == static_cast<int>(literal);
}
static_assert(sameCode(PropertyResult::syntaxError, LiteralResult::syntaxError));
static_assert(sameCode(PropertyResult::unclosedQuote, LiteralResult::unclosedQuote));
static_assert(sameCode(PropertyResult::shorterThanDeclared, LiteralResult::shorterThanDeclared));
static_assert(sameCode(PropertyResult::longerThanDeclared, LiteralResult::longerThanDeclared));
static_assert(sameCode(PropertyResult::tooLarge, LiteralResult::tooLarge));
static_assert(sameCode(PropertyResult::conversionFailed, LiteralResult::conversionFailed));
static_assert(sameCode(PropertyResult::unneededFiller, LiteralResult::unneededFiller));
static_assert(sameCode(PropertyResult::onlyWildcards, LiteralResult::onlyWildcards));

inline PropertyResult toPropertyResult(LiteralResult result) {
  return static_cast<PropertyResult>(result);
}

}  // namespace zeph
