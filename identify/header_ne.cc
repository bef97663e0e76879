// NE (16-bit Windows and OS/2) programs and libraries: the new header of an MZ file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "identify/header_family.h"

namespace zeph {

namespace {

constexpr std::size_t kNeFlags = 0x0C;
constexpr std::size_t kNeEntrySegment = 0x16;
constexpr std::size_t kNeStackSegment = 0x1A;
constexpr std::size_t kNeSegmentCount = 0x1C;
constexpr std::size_t kNeExpectedWindowsMajor = 0x3F;
constexpr std::uint16_t kNeLibraryFlag = 0x8000;
constexpr std::uint8_t kNeMaxWindowsMajor = 5;
constexpr std::size_t kNeTargetSystem = 0x36;

// The systems an NE file is made for, by its target byte.
constexpr std::string_view kNeSystems[] = {"", "os/2", "windows", "dos 4", "windows 386", "boss"};

}  // namespace

bool analyseNe(HeaderAnalysis& analysis, FieldView header) {
  bool library = (header.u16(kNeFlags) & kNeLibraryFlag) != 0;
  analysis.setCandidate(library ? BuiltinFormat::neLibrary : BuiltinFormat::neExecutable);
  std::uint16_t entrySegment = header.u16(kNeEntrySegment);
  std::uint16_t stackSegment = header.u16(kNeStackSegment);
  std::uint16_t segmentCount = header.u16(kNeSegmentCount);
  return entrySegment <= segmentCount && stackSegment <= segmentCount &&
         header.u8(kNeExpectedWindowsMajor) <= kNeMaxWindowsMajor &&
         (library || stackSegment != 0 || entrySegment != 0);
}

void describeNe(FieldView header, Detail& out) {
  std::uint8_t system = header.u8(kNeTargetSystem);
  if (system < std::size(kNeSystems) && !kNeSystems[system].empty()) {
    addDetail(out, "os", std::string(kNeSystems[system]));
  }
  addDetail(out, "dll", truthText((header.u16(kNeFlags) & kNeLibraryFlag) != 0));
}

}  // namespace zeph
