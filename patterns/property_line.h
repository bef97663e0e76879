#pragma once

#include <cstdint>
#include <string_view>

#include "formats/format_record.h"
#include "patterns/property_result.h"

namespace zeph {

// Applies one "key = value" line (already without comment and surrounding whitespace) to the
// open format: "extension = text", "mime = type/subtype", "search = after-text", "check = adts"
// (or another structure check), "kind = python" (or another text kind), a detail line
// (detail_line.h), a container requirement or
// "offset:size = literal".
PropertyResult parsePropertyLine(FormatRecord& format, std::string_view line);

}  // namespace zeph
