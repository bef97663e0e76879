#pragma once

#include <cstdint>

namespace zeph {

// Outcome of encoding one pattern literal. Only `accepted` and `unneededFiller` leave a body in
// the slot; the values are shared with `PropertyResult`.
enum class LiteralResult : std::uint8_t {
  accepted = 0,
  syntaxError = 1,
  unclosedQuote = 2,
  shorterThanDeclared = 3,
  longerThanDeclared = 4,
  tooLarge = 5,
  conversionFailed = 6,
  unneededFiller = 7,
  onlyWildcards = 8,
};

}  // namespace zeph
