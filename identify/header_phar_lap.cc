// Phar Lap's DOS extender programs: the old MP format and REX (MQ), which keep the MZ layout,
// and the 286 and 386 protected-mode programs (P2, P3).
#include <cstddef>
#include <cstdint>

#include "identify/header_analysis.h"
#include "identify/header_family.h"

namespace zeph {

namespace {

constexpr std::size_t kRexVersion = 0x1C;

// P2 and P3 headers.
constexpr std::size_t kPharLapLevel = 0x02;
constexpr std::size_t kPharLapHeaderSize = 0x04;
constexpr std::size_t kPharLapFileSize = 0x06;
// Nonzero exactly when the level is 2; zero at levels 0 and 1.
constexpr std::size_t kPharLapLevel2Field = 0x1C;
constexpr std::size_t kPharLapRangeStart = 0x56;
constexpr std::size_t kPharLapRangeEnd = 0x5A;
constexpr std::uint16_t kPharLapMaxLevel = 2;
constexpr std::uint16_t kPharLapMinHeaderSize = 0x180;

// Sets the format before any test, so it stands whether or not they pass. Plausible only when the
// level is at most 2, the stated file size fits the actual file, the range start does not pass its
// end, the header is at least 0x180 bytes, and the level-2 field is set exactly at level 2: level
// 1 with that field nonzero fails.
bool protectedMode(HeaderAnalysis& analysis, BuiltinFormat format) {
  analysis.setFormat(format);
  FieldView head = analysis.head();
  std::uint16_t level = head.u16(kPharLapLevel);
  return level <= kPharLapMaxLevel && head.u32(kPharLapFileSize) <= analysis.fileSize() &&
         head.u32(kPharLapRangeStart) <= head.u32(kPharLapRangeEnd) &&
         head.u16(kPharLapHeaderSize) >= kPharLapMinHeaderSize &&
         (head.u32(kPharLapLevel2Field) != 0) == (level == kPharLapMaxLevel);
}

}  // namespace

bool analyseOldPharLap(HeaderAnalysis& analysis) {
  analysis.setFormat(BuiltinFormat::oldPharLapExecutable);
  return checkDosImageSize(analysis.head().bytes(), analysis.fileSize());
}

// Besides a version word of 1, REX passes the same DOS image size check as the old MP format.
bool analyseRex(HeaderAnalysis& analysis) {
  analysis.setFormat(BuiltinFormat::pharLapRexExecutable);
  FieldView head = analysis.head();
  return head.u16(kRexVersion) == 1 && checkDosImageSize(head.bytes(), analysis.fileSize());
}

bool analysePharLap286(HeaderAnalysis& analysis) {
  return protectedMode(analysis, BuiltinFormat::pharLap286Executable);
}

bool analysePharLap386(HeaderAnalysis& analysis) {
  return protectedMode(analysis, BuiltinFormat::pharLap386Executable);
}

}  // namespace zeph
