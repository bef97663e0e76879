#pragma once

#include <string>

#include "formats/format_database.h"

namespace zeph {

// Checks what the identification relies on in a filled database: every record with 1 to 8
// patterns and nothing in the slots after them, patterns within the record's extents, extents
// within the buffer sizes, list placement by tailExtent, groups inside the table and the two
// default groups in place. Returns the first violation found as a short text; empty when none.
std::string findInvariantViolation(const FormatDatabase& database);

}  // namespace zeph
