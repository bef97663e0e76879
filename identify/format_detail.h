#pragma once

#include "formats/format_record.h"
#include "identify/byte_source.h"
#include "identify/detail_field.h"
#include "identify/file_probe.h"

namespace zeph {

// Appends the detail of a file identified as the pattern format `format` to `out`: first the
// fields its "detail NAME = ..." lines read at fixed places, then those its reader in code
// ("detail = jpeg") finds, a key given once. The fields read the bytes `probe` holds; a field
// that needs head bytes not read yet has the probe read on (within the catalogue's head buffer),
// and one counted from the end has it read the tail. Only a TIFF directory and a font's naming
// table are read from `source` itself, each in one bounded read. A field whose bytes are not there,
// or whose value is not valid, is left out, never guessed; a read that fails leaves out what it
// would have given and does not change the file's result.
void appendFormatDetail(const FormatRecord& format, FileProbe& probe, ByteSource& source,
                        Detail& out);

}  // namespace zeph
