#pragma once

#include <cstdint>
#include <span>

#include "formats/format_catalogue.h"
#include "identify/identify_file.h"
#include "identify/identify_result.h"

namespace zeph::testing {

// Identification the plain way, from bytes in memory: the whole head buffer filled at once (zero
// past the end of the file), every format of every list tried in order, the tail always taken,
// the text sample cut from the full head, container requirements checked by the container stage.
// What the index and the lazy reads must agree with.
IdentifyResult identifyByReference(const FormatCatalogue& catalogue,
                                   std::span<const std::uint8_t> bytes,
                                   const IdentifyOptions& options = {});

}  // namespace zeph::testing
