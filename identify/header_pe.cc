// PE programs and libraries (32- and 64-bit Windows) and their Phar Lap TNT kin (PL): the new
// header of an MZ file, with the plausibility tests of the optional header that COFF files share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
constexpr std::uint16_t kPe32Magic = 0x010B;
constexpr std::uint16_t kPe64Magic = 0x020B;

// Optional headers (PE32 and PE32+).
constexpr std::size_t kOptionalMagic = 0;
constexpr std::size_t kPe32ImageBase = 28;
constexpr std::size_t kPe64ImageBase = 24;
constexpr std::size_t kOptionalSectionAlignment = 32;
constexpr std::size_t kOptionalFileAlignment = 36;
constexpr std::size_t kPe32DirectoryCount = 92;
constexpr std::size_t kPe64DirectoryCount = 108;
constexpr std::uint32_t kImageBaseGranularityMask = 0xFFFF;
constexpr std::uint32_t kDirectoryCount = 16;
constexpr std::uint32_t kMinSectionAlignment = 16;
constexpr std::uint32_t kMaxSectionAlignment = 65536;
// The optional headers' parts before their data directories, and the size of one directory.
constexpr std::size_t kPe32FixedSize = 96;
constexpr std::size_t kPe64FixedSize = 112;
constexpr std::size_t kDirectorySize = 8;

bool isPowerOfTwo(std::uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// What the detail reads besides: the processor, the subsystem, and the CLR header's entry among
// the data directories, whose place depends on the optional header's width.
constexpr std::size_t kPeMachine = 0x04;
constexpr std::size_t kOptionalSubsystem = 68;
constexpr std::size_t kClrDirectory = 14;
constexpr std::size_t kPeDetailWindowSize = kPeOptionalHeader + kPe64OptionalHeaderSize;

struct NamedNumber {
  std::uint16_t number;
  std::string_view name;
};

// Processors by the file header's machine field, named as ELF files' are.
constexpr NamedNumber kPeMachines[] = {
    {0x014C, "i386"},      {0x0162, "mips"},      {0x0166, "mips"},   {0x0168, "mips"},
    {0x0169, "mips"},      {0x0184, "alpha"},     {0x01A2, "sh"},     {0x01A3, "sh"},
    {0x01A6, "sh"},        {0x01A8, "sh"},        {0x01C0, "arm"},    {0x01C2, "arm"},
    {0x01C4, "arm"},       {0x01F0, "ppc"},       {0x01F1, "ppc"},    {0x0200, "ia64"},
    {0x0266, "mips"},      {0x0284, "alpha"},     {0x0366, "mips"},   {0x0466, "mips"},
    {0x0EBC, "ebc"},       {0x5032, "riscv"},     {0x5064, "riscv"},  {0x5128, "riscv"},
    {0x6232, "loongarch"}, {0x6264, "loongarch"}, {0x8664, "x86_64"}, {0x9041, "m32r"},
    {0xA641, "aarch64"},   {0xAA64, "aarch64"},
};

// Subsystems by the optional header's field.
constexpr NamedNumber kPeSubsystems[] = {
    {1, "native"},
    {2, "gui"},
    {3, "console"},
    {5, "os/2 console"},
    {7, "posix console"},
    {8, "native windows"},
    {9, "windows ce gui"},
    {10, "efi application"},
    {11, "efi boot service driver"},
    {12, "efi runtime driver"},
    {13, "efi rom"},
    {14, "xbox"},
    {16, "boot application"},
};

void addNamed(Detail& out, std::string_view key, std::span<const NamedNumber> names,
              std::uint16_t number) {
  for (const NamedNumber& name : names) {
    if (name.number == number) {
      addDetail(out, key, std::string(name.name));
      return;
    }
  }
}

bool isSectionAlignment(std::uint32_t alignment) {
  return isPowerOfTwo(alignment) && alignment >= kMinSectionAlignment &&
         alignment <= kMaxSectionAlignment;
}

// What the loader itself asks of an optional header, for the images the fixed-size tests above
// turn away although they run. Fewer than 16 data directories are allowed, the header then being
// only as large as the directories it holds (EFI applications and the kernel's EFI stub carry
// six); a section alignment under 16 is allowed when the file alignment equals it (the smallest
// images, whose headers overlap, align both to 4).
bool loadableOptionalHeader(FieldView optional, std::uint16_t size) {
  std::uint16_t magic = optional.u16(kOptionalMagic);
  if (magic != kPe32Magic && magic != kPe64Magic) return false;
  bool wide = magic == kPe64Magic;
  std::uint32_t directories = optional.u32(wide ? kPe64DirectoryCount : kPe32DirectoryCount);
  std::size_t fixedSize = wide ? kPe64FixedSize : kPe32FixedSize;
  if (directories > kDirectoryCount || size < fixedSize + directories * kDirectorySize) {
    return false;
  }
  std::uint64_t imageBase = wide ? optional.u64(kPe64ImageBase) : optional.u32(kPe32ImageBase);
  std::uint32_t sectionAlignment = optional.u32(kOptionalSectionAlignment);
  bool lowAlignment = sectionAlignment < kMinSectionAlignment &&
                      sectionAlignment == optional.u32(kOptionalFileAlignment);
  return (imageBase & kImageBaseGranularityMask) == 0 && isPowerOfTwo(sectionAlignment) &&
         sectionAlignment <= kMaxSectionAlignment &&
         (sectionAlignment >= kMinSectionAlignment || lowAlignment);
}

// The tests of the usual fixed-size optional headers (224 bytes for PE32, 240 for PE32+).
bool usualOptionalHeader(FieldView optional, std::uint16_t size) {
  switch (size) {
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

}  // namespace

void describePe(HeaderAnalysis& analysis, std::uint64_t headerAt, Detail& out) {
  std::array<std::uint8_t, kPeDetailWindowSize> buffer{};
  FieldView header = analysis.bytesAt(headerAt, kPeDetailWindowSize, buffer);
  std::uint16_t optionalSize = header.u16(kPeOptionalHeaderSize);
  FieldView optional = header.from(kPeOptionalHeader);
  std::uint16_t magic = optional.u16(kOptionalMagic);
  bool wide = magic == kPe64Magic;
  // An optional header cut short by the file's end tells nothing of its own.
  bool optionalHeld = optionalSize >= kPe32OptionalHeaderSize &&
                      optional.size() >= (wide ? kPe64OptionalHeaderSize : kPe32OptionalHeaderSize);
  if (optionalHeld && (wide || magic == kPe32Magic)) addDetail(out, "bits", wide ? "64" : "32");
  addNamed(out, "machine", kPeMachines, header.u16(kPeMachine));
  if (!optionalHeld) {
    addDetail(out, "dll", truthText((header.u16(kPeCharacteristics) & kPeLibraryFlag) != 0));
    return;
  }
  addNamed(out, "subsystem", kPeSubsystems, optional.u16(kOptionalSubsystem));
  addDetail(out, "dll", truthText((header.u16(kPeCharacteristics) & kPeLibraryFlag) != 0));
  std::size_t clr = (wide ? kPe64FixedSize : kPe32FixedSize) + kClrDirectory * kDirectorySize;
  std::uint32_t directories = optional.u32(wide ? kPe64DirectoryCount : kPe32DirectoryCount);
  bool dotnet = directories > kClrDirectory && optional.u32(clr) != 0 && optional.u32(clr + 4) != 0;
  addDetail(out, "dotnet", truthText(dotnet));
}

bool analysePe(HeaderAnalysis& analysis, FieldView header) {
  std::uint32_t signature = header.u32(0);
  // "PE" or "PL" followed by anything but two zero bytes is no new header a tool knows.
  if (signature != kPeSignature && signature != kPlSignature) return false;
  bool pharLap = signature == kPlSignature;
  bool library = (header.u16(kPeCharacteristics) & kPeLibraryFlag) != 0;
  if (pharLap) {
    analysis.setFormat(library ? BuiltinFormat::pharLapTntLibrary
                               : BuiltinFormat::pharLapTntExecutable);
  } else {
    analysis.setFormat(library ? BuiltinFormat::windowsLibrary : BuiltinFormat::windowsExecutable);
  }
  FieldView optional = header.from(kPeOptionalHeader);
  std::uint16_t size = header.u16(kPeOptionalHeaderSize);
  if (usualOptionalHeader(optional, size)) return true;
  if (pharLap || !loadableOptionalHeader(optional, size)) return false;
  analysis.yieldToPatterns();
  return true;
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
