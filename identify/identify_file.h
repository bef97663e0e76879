#pragma once

#include <string>

#include "formats/format_database.h"
#include "identify/identify_result.h"

namespace zeph {

// Decides the format of the file at `path`: empty test, built-in header analysis, the start, end
// and last lists of pattern formats, then text/binary classification. `prepareBuffers` must have
// run. Not reentrant: every call reuses the database's two buffers.
IdentifyResult identifyFile(FormatDatabase& database, const std::string& path);

}  // namespace zeph
