#include "identify/detail_stage.h"

#include "identify/builtin_catalogue.h"
#include "identify/format_detail.h"
#include "identify/header_analysis.h"

namespace zeph {

namespace {

bool foundByHeaderAnalysis(const FormatRecord& format) {
  std::span<const FormatRecord> executables = builtinRecords().first(kBuiltinExecutableCount);
  return &format >= executables.data() && &format < executables.data() + executables.size();
}

}  // namespace

void appendDetail(const FormatRecord& format, const FileBytes& bytes, Detail& out) {
  if (foundByHeaderAnalysis(format)) {
    appendHeaderDetail(bytes, out);
  } else {
    appendFormatDetail(format, bytes, out);
  }
}

}  // namespace zeph
