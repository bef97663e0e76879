#pragma once

#include <optional>
#include <string_view>

#include "formats/format_record.h"
#include "patterns/property_result.h"

namespace zeph {

// Applies a container requirement line to the open format, or gives nothing when `key` names no
// requirement. The keys, each with its value:
//   zip_member    = "name", "folder/" or "*ending"  [offset:content | first..last:content]
//   ole2_entry    = "stream or storage name"
//   ole2_class    = 000C1084-0000-0000-C000-000000000046   (braces allowed)
//   xml_root      = local-name ["namespace"]
//   xml_attribute = local-name "value"
//   tiff_tag      = number ["ASCII value prefix"]
// where content is "text" or hexadecimal pairs. All of a format's requirements name one family.
std::optional<PropertyResult> parseRequirementLine(FormatRecord& format, std::string_view key,
                                                   std::string_view value);

// The key a requirement of `kind` is written with ("zip_member", ...).
std::string_view requirementKey(RequirementKind kind);

}  // namespace zeph
