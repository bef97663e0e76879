// COFF object files and programs: the i386 flavour and the PTX and AIX ones, and the x86-64 and
// ARM64 objects of Windows compilers.
#include <array>
#include <cstddef>
#include <cstdint>

#include "identify/header_analysis.h"
#include "identify/header_family.h"

namespace zeph {

namespace {

// The file header.
constexpr std::size_t kCoffSectionCount = 0x02;
constexpr std::size_t kCoffSymbolTable = 0x08;
constexpr std::size_t kCoffSymbolCount = 0x0C;
constexpr std::size_t kCoffOptionalHeaderSize = 0x10;
constexpr std::size_t kCoffFlags = 0x12;
constexpr std::size_t kCoffOptionalHeader = 0x14;
constexpr std::uint16_t kCoffExecutableFlag = 0x0002;
constexpr std::uint32_t kCoffMinSymbolTable = 0xF4;
constexpr std::uint16_t kCoffAoutOptionalHeaderSize = 0x1C;
constexpr std::array<std::uint16_t, 4> kCoffAoutOptionalMagics{0x0104, 0x010B, 0x0101, 0x0123};
constexpr std::uint32_t kCoffFileHeaderSize = 20;
constexpr std::uint32_t kCoffSectionHeaderSize = 40;

// The flavours differ only in the formats they name.
bool coff(HeaderAnalysis& analysis, BuiltinFormat executable, BuiltinFormat object) {
  FieldView head = analysis.head();
  bool isExecutable = (head.u16(kCoffFlags) & kCoffExecutableFlag) != 0;
  analysis.setFormat(isExecutable ? executable : object);
  // A symbol table cannot start inside the headers.
  if (head.u32(kCoffSymbolCount) != 0 && head.u32(kCoffSymbolTable) < kCoffMinSymbolTable) {
    return false;
  }
  std::uint16_t optionalSize = head.u16(kCoffOptionalHeaderSize);
  if (isExecutable && optionalSize == 0) return false;
  switch (optionalSize) {
    case 0:
      return true;
    case kCoffAoutOptionalHeaderSize: {
      std::uint16_t optionalMagic = head.u16(kCoffOptionalHeader);
      for (std::uint16_t known : kCoffAoutOptionalMagics) {
        if (optionalMagic == known) return true;
      }
      return false;
    }
    case kPe32OptionalHeaderSize:
      return checkPeOptionalHeader(head.from(kCoffOptionalHeader).bytes());
    default:
      return false;
  }
}

}  // namespace

// Windows compilers write no optional header into an object and lay the section table right
// behind the file header, so the symbol table may start anywhere past that table: a small object
// has it well before the 0xF4 the older flavours are held to.
bool analyseCoffWindows(HeaderAnalysis& analysis) {
  FieldView head = analysis.head();
  bool isExecutable = (head.u16(kCoffFlags) & kCoffExecutableFlag) != 0;
  analysis.setFormat(isExecutable ? BuiltinFormat::coffExecutable : BuiltinFormat::coffObject);
  std::uint16_t optionalSize = head.u16(kCoffOptionalHeaderSize);
  std::uint64_t headersEnd = kCoffFileHeaderSize + optionalSize +
                             std::uint64_t{head.u16(kCoffSectionCount)} * kCoffSectionHeaderSize;
  if (head.u32(kCoffSymbolCount) != 0 && head.u32(kCoffSymbolTable) < headersEnd) return false;
  if (optionalSize == 0) return !isExecutable;
  return optionalSize == kPe64OptionalHeaderSize &&
         checkPe64OptionalHeader(head.from(kCoffOptionalHeader).bytes());
}

// The machine by the flavour's magic (AIX's says nothing of the processor); a file without
// symbols was stripped of them.
void describeCoff(HeaderAnalysis& analysis, Detail& out) {
  FieldView head = analysis.head();
  if (head.size() < kCoffOptionalHeader) return;
  switch (head.u16(0)) {
    case 0x8664:
      addDetail(out, "machine", "x86_64");
      break;
    case 0xAA64:
      addDetail(out, "machine", "aarch64");
      break;
    case 0x0175:
      break;
    default:
      addDetail(out, "machine", "i386");
  }
  addDetail(out, "stripped", truthText(head.u32(kCoffSymbolCount) == 0));
}

bool analyseCoff(HeaderAnalysis& analysis) {
  return coff(analysis, BuiltinFormat::coffExecutable, BuiltinFormat::coffObject);
}

bool analyseCoffPtx(HeaderAnalysis& analysis) {
  return coff(analysis, BuiltinFormat::coffPtxExecutable, BuiltinFormat::coffPtxObject);
}

bool analyseCoffAix(HeaderAnalysis& analysis) {
  return coff(analysis, BuiltinFormat::coffAixExecutable, BuiltinFormat::coffAixObject);
}

}  // namespace zeph
