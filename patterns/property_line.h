#pragma once

#include <cstdint>
#include <string_view>

#include "formats/format_record.h"
#include "patterns/property_result.h"

namespace zeph {

// Applies one "key = value" line (already without comment and surrounding whitespace) to the
// open format: "extension = text" or "offset:size = literal".
PropertyResult parsePropertyLine(FormatRecord& format, std::string_view line);

// Reads a decimal number: leading whitespace, an optional "+", then an optional "-", digits.
// `valid` (when given) becomes false when anything else follows or the value lies beyond the
// 32-bit range; an empty text is a valid 0.
std::int32_t parseDecimal(std::string_view text, bool* valid = nullptr);

}  // namespace zeph
