#include "identify/format_detail.h"

namespace zeph {

// No format of the pattern files states any detail yet.
void appendFormatDetail(const FormatRecord&, const FileBytes&, Detail&) {}

}  // namespace zeph
