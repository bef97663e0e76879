#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/format_record.h"
#include "patterns/property_result.h"

namespace zeph {

// Encodes `literal` (hexadecimal pairs, "??" for any byte, quoted text, "L" for UTF-16 text,
// "+"/"-" fillers and "|" alternatives) for a declared size of at least 1. An alternative made of
// wildcards only is refused, and so is a pattern of more than kMaxPatternBytes (its size times its
// alternatives) or more than kMaxAlternatives alternatives, as too large. The offset is stored in
// the slot whatever the outcome; the body only when the literal is accepted, in exactly one
// allocation.
PropertyResult parsePatternLiteral(PatternRecord& slot, std::string_view literal, std::size_t size,
                                   std::int32_t offset);

}  // namespace zeph
