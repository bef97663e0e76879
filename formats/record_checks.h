#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/format_catalogue.h"
#include "formats/format_record.h"

namespace zeph {

// What every record of a catalogue must fit into.
struct RecordLimits {
  std::uint32_t headBufferSize = 0;
  std::uint32_t tailBufferSize = 0;
  std::size_t groupCount = 0;
};

// The first rule a record filed in `list` breaks, as a short text; empty when it breaks none.
// These are what identification relies on: 1 to 8 patterns, each with a body, and nothing in the
// slots after them; fewer optional patterns than patterns; patterns (their whole search windows)
// within the record's extents and extents within the buffers; an end-anchored window ending before
// the file does; masks of wildcards in their one canonical form; a tail exactly for end-list
// records; a group inside the table; NUL-terminated name and extension; `inLastList` set exactly in
// the last list; a MIME type, when there is one, in its canonical form; requirements and
// properties that pass their own checks. The datafile loader refuses any record that breaks one.
std::string_view recordViolation(const FormatRecord& record, AnchorList list,
                                 const RecordLimits& limits);

}  // namespace zeph
