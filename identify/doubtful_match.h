#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/format_record.h"
#include "identify/byte_source.h"

namespace zeph {

// An optional pattern of a format that the file's bytes do not hold: where it is looked for
// (from the start when 0 or more, from the end when negative) and how many bytes it spans.
struct MissingPattern {
  std::int32_t offset = 0;
  std::uint16_t size = 0;
};

// Why a match of `format` is doubtful: every optional pattern that does not match the bytes of
// `source`, in slot order (identification stops at the first; this looks at them all). Nothing
// when the bytes cannot be read.
std::optional<std::vector<MissingPattern>> missingOptionalPatterns(const FormatRecord& format,
                                                                   ByteSource& source);

}  // namespace zeph
