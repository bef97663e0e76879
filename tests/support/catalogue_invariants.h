#pragma once

#include <string>

#include "formats/format_catalogue.h"

namespace zeph {

// Checks what the identification relies on in a filled catalogue: every record with 1 to 8
// patterns and nothing in the slots after them, patterns within the record's extents, extents
// within the buffer sizes, list placement by tailExtent, groups inside the table and the two
// default groups in place. Returns the first violation found as a short text; empty when none.
std::string findInvariantViolation(const FormatCatalogue& catalogue);

// Everything `findInvariantViolation` checks, plus what the pattern compiler guarantees for a
// compile without errors: buffer sizes that are powers of two no smaller than the minimums,
// extents equal to what the patterns reach, bodies of at most kMaxPatternBytes,
// offsets and pattern ends within 65535, and no tail pattern longer than its distance from the end.
std::string findCompiledInvariantViolation(const FormatCatalogue& catalogue);

}  // namespace zeph
