#pragma once

#include "formats/format_record.h"
#include "identify/detail_field.h"
#include "identify/file_bytes.h"

namespace zeph {

// Appends to `out` the detail of a format from the pattern files (not one the header analysis
// found), taken from the bytes identification read.
void appendFormatDetail(const FormatRecord& format, const FileBytes& bytes, Detail& out);

}  // namespace zeph
