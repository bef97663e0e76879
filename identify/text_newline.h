#pragma once

#include <cstdint>
#include <string_view>

namespace zeph {

// The line ends a text's first bytes hold: none, only LF (UNIX), only CR LF (DOS), only a lone
// CR (old Macintosh), or more than one of them. `unknown` for a result that is not a text.
enum class TextNewline : std::uint8_t { unknown, none, lf, crlf, cr, mixed };

// The word records name line ends by ("lf", ...); empty for unknown.
constexpr std::string_view newlineName(TextNewline newline) {
  switch (newline) {
    case TextNewline::none:
      return "none";
    case TextNewline::lf:
      return "lf";
    case TextNewline::crlf:
      return "crlf";
    case TextNewline::cr:
      return "cr";
    case TextNewline::mixed:
      return "mixed";
    case TextNewline::unknown:
      break;
  }
  return {};
}

}  // namespace zeph
