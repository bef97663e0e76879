#pragma once

#include <unordered_map>
#include <vector>

#include "formats/detail_property.h"
#include "formats/format_catalogue.h"
#include "formats/format_record.h"
#include "identify/byte_source.h"
#include "identify/detail_field.h"
#include "identify/detail_readers.h"
#include "identify/file_probe.h"

namespace zeph {

// What a pattern format's detail properties say, decoded: its fields and its reader in code (null
// for none). A property that does not decode gives no fields, as a reader that does not know it.
struct FormatDetailPlan {
  std::vector<DetailFieldSpec> fields;
  const DetailReaderRow* reader = nullptr;
};

FormatDetailPlan planFormatDetail(const FormatRecord& format);

// The plans of a catalogue's formats that have detail, decoded once when the catalogue is indexed
// rather than for every file shown.
class FormatDetailPlans {
 public:
  explicit FormatDetailPlans(const FormatCatalogue& catalogue);
  // The format's plan; null for a format without detail properties.
  const FormatDetailPlan* find(const FormatRecord& format) const;

 private:
  std::unordered_map<const FormatRecord*, FormatDetailPlan> plans_;
};

// Appends the detail of a file identified as the pattern format `format` to `out`: first the
// fields its "detail NAME = ..." lines read at fixed places, then those its reader in code
// ("detail = jpeg") finds, a key given once. The fields read the bytes `probe` holds; a field
// that needs head bytes not read yet has the probe read on (within the catalogue's head buffer),
// and one counted from the end has it read the tail. Only a TIFF directory and a font's naming
// table are read from `source` itself, each in one bounded read. A field whose bytes are not there,
// or whose value is not valid, is left out, never guessed; a read that fails leaves out what it
// would have given and does not change the file's result.
void appendFormatDetail(const FormatDetailPlan& plan, FileProbe& probe, ByteSource& source,
                        Detail& out);
// The same, the format's properties decoded for this one call.
void appendFormatDetail(const FormatRecord& format, FileProbe& probe, ByteSource& source,
                        Detail& out);

}  // namespace zeph
