#pragma once

#include <optional>
#include <string_view>

#include "formats/format_record.h"
#include "patterns/property_result.h"

namespace zeph {

// Applies a container requirement line to the open format, or gives nothing when `key` names no
// requirement. The keys and the grammar of their values are the rows of the container families
// (formats/container_family.h, formats/requirement_values.h). All of a format's requirements
// name one family.
std::optional<PropertyResult> parseRequirementLine(FormatRecord& format, std::string_view key,
                                                   std::string_view value);

}  // namespace zeph
