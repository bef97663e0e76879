#pragma once

#include "formats/format_record.h"
#include "identify/detail_field.h"
#include "identify/file_bytes.h"
#include "identify/file_probe.h"
#include "identify/format_detail.h"

namespace zeph {

// The last stage of identification, run only when an output shows its result: appends to `out`
// the detail of `format`, the identified (or doubtful) format of the file. A format of the header
// analysis has its family read it from the headers; any other has it from its definition. False
// when a read of the file failed on the way: as anywhere in identification, the file's bytes can
// then no longer be told. A pattern format's fields may have `probe` read on, within the head
// buffer, or read the tail. `plan` is the pattern format's own, decoded with the catalogue's index
// (null for a format without detail properties).
bool appendDetail(const FormatRecord& format, const FormatDetailPlan* plan, const FileBytes& bytes,
                  FileProbe& probe, Detail& out);

}  // namespace zeph
