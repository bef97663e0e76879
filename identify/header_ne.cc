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
constexpr std::size_t kNeResourceTable = 0x24;
// The resource table: an alignment shift, then the first type's id.
constexpr std::size_t kResourceFirstType = 2;
constexpr std::uint16_t kFontDirectoryType = 0x8007;
constexpr std::uint16_t kFontType = 0x8008;

// A font file is a library with no segments (no code at all) whose resources are fonts: its
// resource table opens with the font directory or a font.
bool holdsOnlyFonts(FieldView header, bool library, std::uint16_t segmentCount) {
  if (!library || segmentCount != 0) return false;
  std::uint16_t firstType = header.u16(header.u16(kNeResourceTable) + kResourceFirstType);
  return firstType == kFontDirectoryType || firstType == kFontType;
}

constexpr std::size_t kNeTargetSystem = 0x36;

// The systems an NE file is made for, by its target byte.
constexpr std::string_view kNeSystems[] = {"", "os/2", "windows", "dos 4", "windows 386", "boss"};

}  // namespace

bool analyseNe(HeaderAnalysis& analysis, FieldView header) {
  bool library = (header.u16(kNeFlags) & kNeLibraryFlag) != 0;
  std::uint16_t entrySegment = header.u16(kNeEntrySegment);
  std::uint16_t stackSegment = header.u16(kNeStackSegment);
  std::uint16_t segmentCount = header.u16(kNeSegmentCount);
  analysis.setFormat(library ? BuiltinFormat::neLibrary : BuiltinFormat::neExecutable);
  // A pattern format (the shipped "Windows font") may name such a file better.
  if (holdsOnlyFonts(header, library, segmentCount)) analysis.yieldToPatterns();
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
