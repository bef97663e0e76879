#include "identify/detail_stage.h"

#include "identify/builtin_catalogue.h"
#include "identify/format_detail.h"
#include "identify/header_analysis.h"
#include "identify/macho_detail.h"
#include "identify/office_detail.h"

namespace zeph {

namespace {

bool foundByHeaderAnalysis(const FormatRecord& format) {
  std::span<const FormatRecord> executables = builtinRecords().first(kBuiltinExecutableCount);
  return &format >= executables.data() && &format < executables.data() + executables.size();
}

}  // namespace

bool appendDetail(const FormatRecord& format, const FormatDetailPlan* plan, const FileBytes& bytes,
                  FileProbe& probe, Detail& out) {
  if (foundByHeaderAnalysis(format)) return appendHeaderDetail(format, bytes, out);
  // Mach-O files are pattern formats whose header the code knows.
  if (isMachO(format)) appendMachODetail(bytes, out);
  if (plan != nullptr) appendFormatDetail(*plan, probe, bytes.source, out);
  // Office documents state the program that wrote them in a member of their package.
  if (isOfficeDocument(format)) appendOfficeDetail(format, bytes, out);
  return !probe.failed();
}

}  // namespace zeph
