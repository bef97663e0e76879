// a.out object files and programs, and the b.out object files of Intel's i960 tools.
#include <cstddef>
#include <cstdint>

#include "identify/header_family.h"

namespace zeph {

namespace {

constexpr std::size_t kAoutTextSize = 4;
constexpr std::size_t kAoutDataSize = 8;
constexpr std::size_t kAoutBssSize = 12;
constexpr std::size_t kAoutSymbolsSize = 16;
constexpr std::size_t kAoutTextRelocationSize = 24;
constexpr std::size_t kAoutDataRelocationSize = 28;

// Every kind shares the header; only the format named differs.
bool aout(HeaderAnalysis& analysis, BuiltinFormat format) {
  analysis.setCandidate(format);
  FieldView head = analysis.head();
  if (head.u32(kAoutTextSize) == 0 || head.u32(kAoutBssSize) == 0) return false;
  for (std::size_t field : {kAoutTextSize, kAoutDataSize, kAoutSymbolsSize, kAoutTextRelocationSize,
                            kAoutDataRelocationSize}) {
    if (head.u32(field) >= analysis.fileSize()) return false;
  }
  return true;
}

}  // namespace

bool analyseAoutObject(HeaderAnalysis& analysis) {
  return aout(analysis, BuiltinFormat::aoutObject);
}

bool analyseAoutPure(HeaderAnalysis& analysis) {
  return aout(analysis, BuiltinFormat::aoutPureExecutable);
}

bool analyseAoutDemandPaged(HeaderAnalysis& analysis) {
  return aout(analysis, BuiltinFormat::aoutDemandPagedExecutable);
}

bool analyseBoutObject(HeaderAnalysis& analysis) {
  return aout(analysis, BuiltinFormat::boutObject);
}

}  // namespace zeph
