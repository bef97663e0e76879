// PE programs and libraries (32- and 64-bit Windows) and their Phar Lap TNT kin (PL): the new
// header of an MZ file, with the plausibility tests of the optional header that COFF files share.
#include <cstddef>
#include <cstdint>

#include "identify/header_analysis.h"
#include "identify/header_family.h"

namespace zeph {

namespace {

// The signature, then the COFF file header, then the optional header.
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint32_t kPlSignature = 0x00004C50;  // "PL\0\0"
constexpr std::size_t kPeOptionalHeaderSize = 0x14;
constexpr std::size_t kPeCharacteristics = 0x16;
constexpr std::size_t kPeOptionalHeader = 0x18;
constexpr std::uint16_t kPeLibraryFlag = 0x2000;
constexpr std::uint16_t kPe64OptionalHeaderSize = 0xF0;
constexpr std::uint16_t kPe64Magic = 0x020B;

// Optional headers (PE32 and PE32+).
constexpr std::size_t kOptionalMagic = 0;
constexpr std::size_t kPe32ImageBase = 28;
constexpr std::size_t kPe64ImageBase = 24;
constexpr std::size_t kOptionalSectionAlignment = 32;
constexpr std::size_t kPe32DirectoryCount = 92;
constexpr std::size_t kPe64DirectoryCount = 108;
constexpr std::uint32_t kImageBaseGranularityMask = 0xFFFF;
constexpr std::uint32_t kDirectoryCount = 16;
constexpr std::uint32_t kMinSectionAlignment = 16;
constexpr std::uint32_t kMaxSectionAlignment = 65536;

bool isSectionAlignment(std::uint32_t alignment) {
  bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  return powerOfTwo && alignment >= kMinSectionAlignment && alignment <= kMaxSectionAlignment;
}

}  // namespace

bool analysePe(HeaderAnalysis& analysis, FieldView header) {
  std::uint32_t signature = header.u32(0);
  // "PE" or "PL" followed by anything but two zero bytes is no new header a tool knows.
  if (signature != kPeSignature && signature != kPlSignature) return false;
  bool pharLap = signature == kPlSignature;
  bool library = (header.u16(kPeCharacteristics) & kPeLibraryFlag) != 0;
  if (pharLap) {
    analysis.setCandidate(library ? BuiltinFormat::pharLapTntLibrary
                                  : BuiltinFormat::pharLapTntExecutable);
  } else {
    analysis.setCandidate(library ? BuiltinFormat::windowsLibrary
                                  : BuiltinFormat::windowsExecutable);
  }
  FieldView optional = header.from(kPeOptionalHeader);
  switch (header.u16(kPeOptionalHeaderSize)) {
    case kPe32OptionalHeaderSize:
      return checkPeOptionalHeader(optional.bytes());
    case kPe64OptionalHeaderSize:
      // 64-bit programs and libraries carry the wider PE32+ optional header.
      return optional.u16(kOptionalMagic) == kPe64Magic &&
             checkPe64OptionalHeader(optional.bytes());
    default:
      return false;
  }
}

bool checkPeOptionalHeader(std::span<const std::uint8_t> optionalHeader) {
  FieldView optional(optionalHeader);
  return (optional.u32(kPe32ImageBase) & kImageBaseGranularityMask) == 0 &&
         optional.u32(kPe32DirectoryCount) == kDirectoryCount &&
         isSectionAlignment(optional.u32(kOptionalSectionAlignment));
}

bool checkPe64OptionalHeader(std::span<const std::uint8_t> optionalHeader) {
  FieldView optional(optionalHeader);
  return (optional.u64(kPe64ImageBase) & kImageBaseGranularityMask) == 0 &&
         optional.u32(kPe64DirectoryCount) == kDirectoryCount &&
         isSectionAlignment(optional.u32(kOptionalSectionAlignment));
}

}  // namespace zeph
