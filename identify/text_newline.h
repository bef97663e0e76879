#pragma once

#include <cstdint>

namespace zeph {

// The line ends a text's first bytes hold: none, only LF (UNIX), only CR LF (DOS), only a lone
// CR (old Macintosh), or more than one of them. `unknown` for a result that is not a text.
enum class TextNewline : std::uint8_t { unknown, none, lf, crlf, cr, mixed };

}  // namespace zeph
