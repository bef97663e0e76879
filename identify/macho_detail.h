#pragma once

#include "formats/format_record.h"
#include "identify/detail_field.h"
#include "identify/file_bytes.h"

namespace zeph {

// Whether `format` is a Mach-O file (thin or universal), told by its MIME type: the pattern files
// declare the formats, and the code knows the layout behind them.
bool isMachO(const FormatRecord& format);

// Appends the detail of a Mach-O file from its header: a thin file's width, byte order, processor
// and kind; a universal file's processors ("architectures", in the order it lists them). Reads
// nothing beyond the head.
void appendMachODetail(const FileBytes& bytes, Detail& out);

}  // namespace zeph
