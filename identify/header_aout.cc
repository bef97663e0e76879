// a.out object files and programs, and the b.out object files of Intel's i960 tools.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
  analysis.setFormat(format);
  FieldView head = analysis.head();
  if (head.u32(kAoutTextSize) == 0 || head.u32(kAoutBssSize) == 0) return false;
  for (std::size_t field : {kAoutTextSize, kAoutDataSize, kAoutSymbolsSize, kAoutTextRelocationSize,
                            kAoutDataRelocationSize}) {
    if (head.u32(field) >= analysis.fileSize()) return false;
  }
  return true;
}

// The machine byte of the header's first word, where the systems that kept the a.out format put
// it, and the symbol table's size.
constexpr std::size_t kAoutMachine = 2;
constexpr std::size_t kAoutHeaderSize = 32;

struct AoutMachine {
  std::uint8_t number;
  std::string_view name;
};

constexpr AoutMachine kAoutMachines[] = {
    {1, "m68k"},   {2, "m68k"},    {3, "sparc"},  {100, "i386"}, {134, "i386"},  {135, "m68k"},
    {136, "m68k"}, {137, "sparc"}, {138, "mips"}, {139, "vax"},  {140, "alpha"},
};

}  // namespace

void describeAout(HeaderAnalysis& analysis, Detail& out) {
  FieldView head = analysis.head();
  if (head.size() < kAoutHeaderSize) return;
  std::uint8_t machine = head.u8(kAoutMachine);
  for (const AoutMachine& known : kAoutMachines) {
    if (known.number == machine) addDetail(out, "machine", std::string(known.name));
  }
  addDetail(out, "stripped", truthText(head.u32(kAoutSymbolsSize) == 0));
}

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
