// LE and LX (32-bit OS/2 and Windows VxD) programs and libraries, and W3 collections of LE
// files: new headers of an MZ file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "identify/header_family.h"

namespace zeph {

namespace {

constexpr std::size_t kLeFormatLevel = 0x04;
constexpr std::size_t kLeCpuType = 0x08;
constexpr std::size_t kLeModuleFlags = 0x10;
constexpr std::size_t kLeEipObject = 0x18;
constexpr std::size_t kLeEspObject = 0x20;
constexpr std::size_t kLeObjectCount = 0x44;
constexpr std::uint32_t kLeLibraryFlag = 0x8000;
constexpr std::uint16_t kLeMaxCpuType = 5;
constexpr std::size_t kLeSystem = 0x0A;

// The least processor a module needs, and the system it is made for, by their numbers.
constexpr std::string_view kLeProcessors[] = {"", "i286", "i386", "i486", "i586"};
constexpr std::string_view kLeSystems[] = {"", "os/2", "windows", "dos 4", "windows 386"};

void addNamed(Detail& out, std::string_view key, std::span<const std::string_view> names,
              std::uint16_t number) {
  if (number < names.size() && !names[number].empty())
    addDetail(out, key, std::string(names[number]));
}

// LE and LX headers share their layout; only the formats they name differ.
bool leLx(HeaderAnalysis& analysis, FieldView header, BuiltinFormat program,
          BuiltinFormat library) {
  bool isLibrary = (header.u32(kLeModuleFlags) & kLeLibraryFlag) != 0;
  analysis.setFormat(isLibrary ? library : program);
  std::uint32_t eipObject = header.u32(kLeEipObject);
  std::uint32_t espObject = header.u32(kLeEspObject);
  std::uint32_t objectCount = header.u32(kLeObjectCount);
  return header.u32(kLeFormatLevel) == 0 && header.u16(kLeCpuType) <= kLeMaxCpuType &&
         eipObject <= objectCount && espObject <= objectCount &&
         (isLibrary || static_cast<std::uint32_t>(eipObject + espObject) != 0);
}

}  // namespace

bool analyseLe(HeaderAnalysis& analysis, FieldView header) {
  return leLx(analysis, header, BuiltinFormat::leExecutable, BuiltinFormat::leLibrary);
}

bool analyseLx(HeaderAnalysis& analysis, FieldView header) {
  return leLx(analysis, header, BuiltinFormat::lxExecutable, BuiltinFormat::lxLibrary);
}

bool analyseLeCollection(HeaderAnalysis& analysis, FieldView) {
  analysis.setFormat(BuiltinFormat::leCollection);
  return true;
}

void describeLe(FieldView header, Detail& out) {
  addNamed(out, "machine", kLeProcessors, header.u16(kLeCpuType));
  addNamed(out, "os", kLeSystems, header.u16(kLeSystem));
  addDetail(out, "dll", truthText((header.u32(kLeModuleFlags) & kLeLibraryFlag) != 0));
}

}  // namespace zeph
