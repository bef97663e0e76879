#include "identify/header_analysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "formats/byte_io.h"
#include "identify/builtin_catalogue.h"

namespace zeph {

namespace {

// The 16-bit value at the start of the file that the dispatch decides on, as read little-endian.
constexpr std::uint8_t kOmfRecordType = 0x80;  // first byte only
constexpr std::uint16_t kMagicMz = 0x5A4D;     // "MZ"
constexpr std::uint16_t kMagicZm = 0x4D5A;     // "ZM"
constexpr std::uint16_t kMagicMp = 0x504D;     // "MP"
constexpr std::uint16_t kMagicMq = 0x514D;     // "MQ"
constexpr std::uint16_t kMagicDl = 0x4C44;     // "DL"
constexpr std::uint16_t kMagicP2 = 0x3250;     // "P2"
constexpr std::uint16_t kMagicP3 = 0x3350;     // "P3"
constexpr std::uint16_t kMagicElf = 0x457F;    // 7F 'E'
constexpr std::uint16_t kMagicDeviceDriver = 0xFFFF;
constexpr std::uint16_t kMagicCoffI386 = 0x014C;
constexpr std::uint16_t kMagicCoffPtx = 0x0154;
constexpr std::uint16_t kMagicCoffAix = 0x0175;
constexpr std::uint16_t kMagicAoutObject = 0x0107;
constexpr std::uint16_t kMagicAoutPure = 0x0108;
constexpr std::uint16_t kMagicAoutDemandPaged = 0x010B;
constexpr std::uint16_t kMagicAoutDemandPagedQ = 0x00CC;
constexpr std::uint16_t kMagicBoutObject = 0x010D;
// Every magic the analysis looks past: the cases of Analysis::run.
constexpr std::uint16_t kAnalysedMagics[] = {
    kMagicMz,
    kMagicZm,
    kMagicMp,
    kMagicMq,
    kMagicDl,
    kMagicP2,
    kMagicP3,
    kMagicElf,
    kMagicDeviceDriver,
    kMagicCoffI386,
    kMagicCoffPtx,
    kMagicCoffAix,
    kMagicAoutObject,
    kMagicAoutPure,
    kMagicAoutDemandPaged,
    kMagicAoutDemandPagedQ,
    kMagicBoutObject,
};

// OMF: the first record's length field follows its type byte.
constexpr std::size_t kOmfRecordLength = 1;
constexpr std::size_t kOmfRecordFraming = 3;  // type byte and length field
constexpr std::uint32_t kOmfMaxFirstRecord = 0x400;
constexpr std::uint32_t kOmfMaxPlausibleRecord = 0x100;

// MZ header (also the layout the MP, MQ and DL headers share).
constexpr std::size_t kMzLastPageBytes = 0x02;
constexpr std::size_t kMzPageCount = 0x04;
constexpr std::size_t kMzRelocationCount = 0x06;
constexpr std::size_t kMzHeaderParagraphs = 0x08;
constexpr std::size_t kMzMinAllocation = 0x0A;
constexpr std::size_t kMzMaxAllocation = 0x0C;
constexpr std::size_t kMzRelocationTable = 0x18;
constexpr std::size_t kMzNewHeaderOffset = 0x3C;
constexpr std::size_t kRexVersion = 0x1C;
constexpr std::uint16_t kMzMaxLastPageBytes = 0x1FF;
constexpr std::uint16_t kMzMinRelocationTable = 0x1C;
constexpr std::uint32_t kMzPageSize = 512;
constexpr std::uint32_t kParagraphSize = 16;
constexpr std::uint16_t kMzMinHeaderParagraphs = 2;
constexpr std::uint32_t kNewHeaderMinOffset = 2;
// A PE signature, a COFF file header and a 224-byte optional header: all any new header test uses.
constexpr std::size_t kNewHeaderWindowSize = 248;

// Signatures of the new header, as the u16 at its start.
constexpr std::uint16_t kNewHeaderNe = 0x454E;
constexpr std::uint16_t kNewHeaderLe = 0x454C;
constexpr std::uint16_t kNewHeaderLx = 0x584C;
constexpr std::uint16_t kNewHeaderW3 = 0x3357;
constexpr std::uint16_t kNewHeaderPe = 0x4550;
constexpr std::uint16_t kNewHeaderPl = 0x4C50;

// NE header.
constexpr std::size_t kNeFlags = 0x0C;
constexpr std::size_t kNeEntrySegment = 0x16;
constexpr std::size_t kNeStackSegment = 0x1A;
constexpr std::size_t kNeSegmentCount = 0x1C;
constexpr std::size_t kNeExpectedWindowsMajor = 0x3F;
constexpr std::uint16_t kNeLibraryFlag = 0x8000;
constexpr std::uint8_t kNeMaxWindowsMajor = 5;

// LE and LX headers.
constexpr std::size_t kLeFormatLevel = 0x04;
constexpr std::size_t kLeCpuType = 0x08;
constexpr std::size_t kLeModuleFlags = 0x10;
constexpr std::size_t kLeEipObject = 0x18;
constexpr std::size_t kLeEspObject = 0x20;
constexpr std::size_t kLeObjectCount = 0x44;
constexpr std::uint32_t kLeLibraryFlag = 0x8000;
constexpr std::uint16_t kLeMaxCpuType = 5;

// PE and PL headers: the signature, then the COFF file header, then the optional header.
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint32_t kPlSignature = 0x00004C50;  // "PL\0\0"
constexpr std::size_t kPeOptionalHeaderSize = 0x14;
constexpr std::size_t kPeCharacteristics = 0x16;
constexpr std::size_t kPeOptionalHeader = 0x18;
constexpr std::uint16_t kPeLibraryFlag = 0x2000;
constexpr std::uint16_t kPe32OptionalHeaderSize = 0xE0;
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

// Phar Lap 286 and 386 (P2, P3) headers.
constexpr std::size_t kPharLapLevel = 0x02;
constexpr std::size_t kPharLapHeaderSize = 0x04;
constexpr std::size_t kPharLapFileSize = 0x06;
constexpr std::size_t kPharLapLevel2Field = 0x1C;
constexpr std::size_t kPharLapRangeStart = 0x56;
constexpr std::size_t kPharLapRangeEnd = 0x5A;
constexpr std::uint16_t kPharLapMaxLevel = 2;
constexpr std::uint16_t kPharLapMinHeaderSize = 0x180;

// ELF header. Offsets up to the flags differ between the 32-bit and the 64-bit layout.
constexpr std::uint32_t kElfSignature = 0x464C457F;  // 7F "ELF"
constexpr std::size_t kElfClass = 4;
constexpr std::size_t kElfDataEncoding = 5;
constexpr std::size_t kElfIdentVersion = 6;
constexpr std::size_t kElfType = 0x10;
constexpr std::size_t kElfVersion = 0x14;
constexpr std::size_t kElf32Flags = 0x24;
constexpr std::size_t kElf32HeaderSize = 0x28;
constexpr std::size_t kElf64Flags = 0x30;
constexpr std::size_t kElf64HeaderSize = 0x34;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint8_t kElfLittleEndian = 1;
constexpr std::uint8_t kElfBigEndian = 2;
constexpr std::uint16_t kElf32HeaderBytes = 52;
constexpr std::uint16_t kElf64HeaderBytes = 64;
constexpr std::uint16_t kElfTypeNone = 0;
constexpr std::uint16_t kElfTypeRelocatable = 1;
constexpr std::uint16_t kElfTypeExecutable = 2;
constexpr std::uint16_t kElfTypeShared = 3;
constexpr std::uint16_t kElfTypeCore = 4;
// Program headers and the dynamic section, looked at to tell a position-independent executable
// from a library: both are ET_DYN files.
constexpr std::size_t kElf32ProgramHeaders = 0x1C;
constexpr std::size_t kElf32ProgramHeaderSize = 0x2A;
constexpr std::size_t kElf32ProgramHeaderCount = 0x2C;
constexpr std::size_t kElf64ProgramHeaders = 0x20;
constexpr std::size_t kElf64ProgramHeaderSize = 0x36;
constexpr std::size_t kElf64ProgramHeaderCount = 0x38;
constexpr std::size_t kElf32SegmentOffset = 0x04;
constexpr std::size_t kElf32SegmentFileSize = 0x10;
constexpr std::size_t kElf64SegmentOffset = 0x08;
constexpr std::size_t kElf64SegmentFileSize = 0x20;
constexpr std::uint32_t kElfSegmentDynamic = 2;
constexpr std::uint32_t kElfSegmentInterpreter = 3;
constexpr std::uint64_t kElfDynamicSoname = 14;
constexpr std::uint64_t kElfDynamicFlags1 = 0x6FFFFFFB;
constexpr std::uint64_t kElfFlag1Pie = 0x08000000;
// One read each of the program header table and of the dynamic section, of at most this many
// bytes: a PIE's interpreter and dynamic entries sit well inside them.
constexpr std::size_t kElfMaxTableRead = 4096;

// DOS device driver header.
constexpr std::uint32_t kDriverEndOfChain = 0xFFFFFFFF;
constexpr std::uint64_t kDriverMaxFileSize = 0x10000;
constexpr std::size_t kDriverAttributes = 0x04;
constexpr std::size_t kDriverStrategyEntry = 0x06;
constexpr std::size_t kDriverInterruptEntry = 0x08;
constexpr std::uint16_t kDriverCharacterDevice = 0x8000;
constexpr std::uint16_t kDriverReservedAttributes = 0x072C;
constexpr std::uint16_t kDriverMinEntry = 0x12;
constexpr std::uint16_t kDriverFillAttributes = 0xFFFF;

// COFF file header.
constexpr std::size_t kCoffSymbolTable = 0x08;
constexpr std::size_t kCoffSymbolCount = 0x0C;
constexpr std::size_t kCoffOptionalHeaderSize = 0x10;
constexpr std::size_t kCoffFlags = 0x12;
constexpr std::size_t kCoffOptionalHeader = 0x14;
constexpr std::uint16_t kCoffExecutableFlag = 0x0002;
constexpr std::uint32_t kCoffMinSymbolTable = 0xF4;
constexpr std::uint16_t kCoffAoutOptionalHeaderSize = 0x1C;
constexpr std::array<std::uint16_t, 4> kCoffAoutOptionalMagics{0x0104, 0x010B, 0x0101, 0x0123};

// a.out and b.out header.
constexpr std::size_t kAoutTextSize = 4;
constexpr std::size_t kAoutDataSize = 8;
constexpr std::size_t kAoutBssSize = 12;
constexpr std::size_t kAoutSymbolsSize = 16;
constexpr std::size_t kAoutTextRelocationSize = 24;
constexpr std::size_t kAoutDataRelocationSize = 28;

// Little-endian fields of a header held in memory. A field that reaches past the bytes at hand
// reads as zero, as the zero-filled rest of a short file does, so no test can read out of bounds.
class HeaderView {
 public:
  HeaderView() = default;
  explicit HeaderView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  HeaderView from(std::size_t offset) const {
    return offset <= bytes_.size() ? HeaderView(bytes_.subspan(offset)) : HeaderView();
  }

  std::uint8_t u8(std::size_t offset) const { return fits(offset, 1) ? bytes_[offset] : 0; }
  std::uint16_t u16(std::size_t offset) const {
    return fits(offset, 2) ? loadU16(bytes_.data() + offset) : 0;
  }
  std::uint32_t u32(std::size_t offset) const {
    return fits(offset, 4) ? loadU32(bytes_.data() + offset) : 0;
  }
  std::uint64_t u64(std::size_t offset) const {
    return fits(offset, 8) ? loadU64(bytes_.data() + offset) : 0;
  }
  std::uint16_t u16(std::size_t offset, bool bigEndian) const {
    std::uint16_t value = u16(offset);
    return bigEndian ? static_cast<std::uint16_t>((value >> 8) | (value << 8)) : value;
  }
  std::uint32_t u32(std::size_t offset, bool bigEndian) const {
    std::uint32_t value = u32(offset);
    if (!bigEndian) return value;
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
  }
  std::uint64_t u64(std::size_t offset, bool bigEndian) const {
    if (!bigEndian) return u64(offset);
    return (std::uint64_t{u32(offset, true)} << 32) | u32(offset + 4, true);
  }

 private:
  bool fits(std::size_t offset, std::size_t width) const {
    return offset <= bytes_.size() && width <= bytes_.size() - offset;
  }

  std::span<const std::uint8_t> bytes_;
};

bool isSectionAlignment(std::uint32_t alignment) {
  bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
  return powerOfTwo && alignment >= kMinSectionAlignment && alignment <= kMaxSectionAlignment;
}

// Reverses the bytes of a field in place, if the field lies inside the buffer.
void reverseField(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  if (offset > bytes.size() || width > bytes.size() - offset) return;
  for (std::size_t low = offset, high = offset + width - 1; low < high; ++low, --high) {
    std::swap(bytes[low], bytes[high]);
  }
}

// One run of the header analysis over one file.
class Analysis {
 public:
  Analysis(std::span<std::uint8_t> head, ByteSource& source)
      : headBytes_(head), head_(head), source_(source), fileSize_(source.size()) {}

  bool run();
  const FormatRecord* record() const { return record_; }
  bool readFailed() const { return readFailed_; }

 private:
  void setCandidate(BuiltinFormat format) { record_ = &builtinRecord(format); }

  bool omf();
  bool mz();
  bool plainDos();
  bool ne(HeaderView header);
  bool leLx(HeaderView header, bool lx);
  bool pePl(HeaderView header);
  bool rex();
  bool pharLapProtected(BuiltinFormat format);
  bool elf();
  bool elfIsProgram(bool wide, bool bigEndian);
  HeaderView fetch(std::uint64_t offset, std::uint64_t size, std::span<std::uint8_t> buffer);
  bool deviceDriver();
  bool coff(std::uint16_t magic);
  bool aout(std::uint16_t magic);

  std::span<std::uint8_t> headBytes_;
  HeaderView head_;
  ByteSource& source_;
  std::uint64_t fileSize_;
  const FormatRecord* record_ = nullptr;
  bool readFailed_ = false;
};

bool Analysis::run() {
  if (head_.u8(0) == kOmfRecordType) return omf();
  std::uint16_t magic = head_.u16(0);
  switch (magic) {
    case kMagicMz:
    case kMagicZm:
      return mz();
    case kMagicMp:
      setCandidate(BuiltinFormat::oldPharLapExecutable);
      return checkDosImageSize(head_.bytes(), fileSize_);
    case kMagicMq:
      return rex();
    case kMagicDl:
      setCandidate(BuiltinFormat::hpLxExecutable);
      return checkDosImageSize(head_.bytes(), fileSize_);
    case kMagicP2:
      return pharLapProtected(BuiltinFormat::pharLap286Executable);
    case kMagicP3:
      return pharLapProtected(BuiltinFormat::pharLap386Executable);
    case kMagicElf:
      return elf();
    case kMagicDeviceDriver:
      return deviceDriver();
    case kMagicCoffI386:
    case kMagicCoffPtx:
    case kMagicCoffAix:
      return coff(magic);
    case kMagicAoutObject:
    case kMagicAoutPure:
    case kMagicAoutDemandPaged:
    case kMagicAoutDemandPagedQ:
    case kMagicBoutObject:
      return aout(magic);
    default:
      return false;
  }
}

bool Analysis::omf() {
  std::uint32_t length = head_.u16(kOmfRecordLength);
  if (length > kOmfMaxFirstRecord) return false;
  setCandidate(BuiltinFormat::omfObject);
  if (length == 0 || length > kOmfMaxPlausibleRecord) return false;
  std::size_t recordBytes = length + kOmfRecordFraming;
  // The checksum can only be verified when the whole record is in the buffer.
  if (recordBytes >= head_.size()) return true;
  std::uint8_t sum = 0;
  for (std::uint8_t byte : head_.bytes().first(recordBytes))
    sum = static_cast<std::uint8_t>(sum + byte);
  return sum == 0;
}

bool Analysis::mz() {
  setCandidate(BuiltinFormat::dosExecutable);
  std::uint32_t newHeaderOffset = head_.u32(kMzNewHeaderOffset);
  if (newHeaderOffset < kNewHeaderMinOffset || newHeaderOffset > fileSize_) return plainDos();
  // A new header cut short by the end of the file is never examined, so the result cannot depend
  // on whether the head buffer happens to reach past that end (where it only holds zeros).
  if (fileSize_ < std::uint64_t{newHeaderOffset} + kNewHeaderWindowSize) return plainDos();

  std::array<std::uint8_t, kNewHeaderWindowSize> fetched{};
  HeaderView window;
  if (head_.size() >= std::uint64_t{newHeaderOffset} + kNewHeaderWindowSize) {
    window = HeaderView(head_.bytes().subspan(newHeaderOffset, kNewHeaderWindowSize));
  } else {
    // The new header lies beyond the head buffer: fetch only the part the tests look at. A stream
    // that let it go by leaves the program a DOS one that nothing confirmed.
    if (!source_.holds(newHeaderOffset, fetched.size())) return false;
    std::optional<std::size_t> got = source_.readAt(newHeaderOffset, fetched);
    if (!got) {
      readFailed_ = true;
      return false;
    }
    if (*got < fetched.size()) return plainDos();
    window = HeaderView(fetched);
  }

  switch (window.u16(0)) {
    case kNewHeaderNe:
      return ne(window);
    case kNewHeaderLe:
      return leLx(window, false);
    case kNewHeaderLx:
      return leLx(window, true);
    case kNewHeaderW3:
      setCandidate(BuiltinFormat::leCollection);
      return true;
    case kNewHeaderPe:
    case kNewHeaderPl:
      return pePl(window);
    default:
      return plainDos();
  }
}

bool Analysis::plainDos() {
  if (head_.u16(kMzLastPageBytes) == 0 && head_.u16(kMzPageCount) == 0) {
    setCandidate(BuiltinFormat::mzDeviceDriver);
    // Such a driver's header claims the paragraphs of the whole file plus one page.
    return std::uint64_t{head_.u16(kMzHeaderParagraphs)} * kParagraphSize ==
           fileSize_ + kMzPageSize;
  }
  setCandidate(BuiltinFormat::dosExecutable);
  return checkDosImageSize(head_.bytes(), fileSize_);
}

bool Analysis::ne(HeaderView header) {
  bool library = (header.u16(kNeFlags) & kNeLibraryFlag) != 0;
  setCandidate(library ? BuiltinFormat::neLibrary : BuiltinFormat::neExecutable);
  std::uint16_t entrySegment = header.u16(kNeEntrySegment);
  std::uint16_t stackSegment = header.u16(kNeStackSegment);
  std::uint16_t segmentCount = header.u16(kNeSegmentCount);
  return entrySegment <= segmentCount && stackSegment <= segmentCount &&
         header.u8(kNeExpectedWindowsMajor) <= kNeMaxWindowsMajor &&
         (library || stackSegment != 0 || entrySegment != 0);
}

bool Analysis::leLx(HeaderView header, bool lx) {
  bool library = (header.u32(kLeModuleFlags) & kLeLibraryFlag) != 0;
  if (lx) {
    setCandidate(library ? BuiltinFormat::lxLibrary : BuiltinFormat::lxExecutable);
  } else {
    setCandidate(library ? BuiltinFormat::leLibrary : BuiltinFormat::leExecutable);
  }
  std::uint32_t eipObject = header.u32(kLeEipObject);
  std::uint32_t espObject = header.u32(kLeEspObject);
  std::uint32_t objectCount = header.u32(kLeObjectCount);
  return header.u32(kLeFormatLevel) == 0 && header.u16(kLeCpuType) <= kLeMaxCpuType &&
         eipObject <= objectCount && espObject <= objectCount &&
         (library || static_cast<std::uint32_t>(eipObject + espObject) != 0);
}

bool Analysis::pePl(HeaderView header) {
  std::uint32_t signature = header.u32(0);
  // "PE" or "PL" followed by anything but two zero bytes is no new header a tool knows.
  if (signature != kPeSignature && signature != kPlSignature) return false;
  bool pharLap = signature == kPlSignature;
  bool library = (header.u16(kPeCharacteristics) & kPeLibraryFlag) != 0;
  if (pharLap) {
    setCandidate(library ? BuiltinFormat::pharLapTntLibrary : BuiltinFormat::pharLapTntExecutable);
  } else {
    setCandidate(library ? BuiltinFormat::windowsLibrary : BuiltinFormat::windowsExecutable);
  }
  HeaderView optional = header.from(kPeOptionalHeader);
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

bool Analysis::rex() {
  setCandidate(BuiltinFormat::pharLapRexExecutable);
  return head_.u16(kRexVersion) == 1 && checkDosImageSize(head_.bytes(), fileSize_);
}

bool Analysis::pharLapProtected(BuiltinFormat format) {
  setCandidate(format);
  std::uint16_t level = head_.u16(kPharLapLevel);
  return level <= kPharLapMaxLevel && head_.u32(kPharLapFileSize) <= fileSize_ &&
         head_.u32(kPharLapRangeStart) <= head_.u32(kPharLapRangeEnd) &&
         head_.u16(kPharLapHeaderSize) >= kPharLapMinHeaderSize &&
         (head_.u32(kPharLapLevel2Field) != 0) == (level == kPharLapMaxLevel);
}

BuiltinFormat elfCandidate(std::uint16_t type) {
  switch (type) {
    case kElfTypeRelocatable:
      return BuiltinFormat::elfRelocatable;
    case kElfTypeShared:
      return BuiltinFormat::elfSharedObject;
    case kElfTypeCore:
      return BuiltinFormat::elfCore;
    case kElfTypeNone:
    case kElfTypeExecutable:
    default:
      return BuiltinFormat::elfExecutable;
  }
}

bool Analysis::elf() {
  if (head_.u32(0) != kElfSignature) return false;
  std::uint8_t encoding = head_.u8(kElfDataEncoding);
  bool bigEndian = encoding == kElfBigEndian;
  if (bigEndian) {
    // Pattern formats tried later on this file rely on these three fields being little-endian.
    reverseField(headBytes_, kElfType, 2);
    reverseField(headBytes_, kElfVersion, 4);
    reverseField(headBytes_, kElf32HeaderSize, 2);
  }
  std::uint16_t type = head_.u16(kElfType);
  setCandidate(elfCandidate(type));
  if (type > kElfTypeCore) return false;

  // A 64-bit header is laid out differently from the flags on; its fields there were not turned
  // around, so they are read in the file's own byte order.
  bool wide = head_.u8(kElfClass) == kElfClass64;
  // Position-independent programs are ET_DYN files like libraries, yet every user calls them
  // executables: naming them by their type alone would call /bin/ls a shared object.
  if (type == kElfTypeShared && elfIsProgram(wide, bigEndian)) {
    setCandidate(BuiltinFormat::elfExecutable);
  }
  std::uint32_t flags = wide ? head_.u32(kElf64Flags, bigEndian) : head_.u32(kElf32Flags);
  std::uint16_t headerSize =
      wide ? head_.u16(kElf64HeaderSize, bigEndian) : head_.u16(kElf32HeaderSize);
  bool knownEncoding = encoding == kElfLittleEndian || encoding == kElfBigEndian;
  bool versionsHold =
      knownEncoding && head_.u8(kElfIdentVersion) == 1 && head_.u32(kElfVersion) == 1 && flags == 0;
  return versionsHold || headerSize == (wide ? kElf64HeaderBytes : kElf32HeaderBytes);
}

HeaderView Analysis::fetch(std::uint64_t offset, std::uint64_t size,
                           std::span<std::uint8_t> buffer) {
  if (offset >= fileSize_) return {};
  std::uint64_t wanted = std::min<std::uint64_t>({size, buffer.size(), fileSize_ - offset});
  // Bytes a stream did not keep are looked at as none, as the file's end would leave them.
  if (!source_.holds(offset, wanted)) return {};
  std::optional<std::size_t> got = source_.readAt(offset, buffer.first(wanted));
  // Bytes that cannot be read leave the file undecided, as every failed read does.
  if (!got) {
    readFailed_ = true;
    return {};
  }
  return HeaderView(buffer.first(*got));
}

// A dynamic section marks a program when it sets the PIE flag or, written by a linker that knows
// no such flag, when it names no shared object of its own.
bool elfDynamicMarksProgram(HeaderView dynamic, bool wide, bool bigEndian) {
  std::size_t entrySize = wide ? 2 * sizeof(std::uint64_t) : 2 * sizeof(std::uint32_t);
  std::size_t valueAt = entrySize / 2;
  bool soname = false;
  for (std::size_t at = 0; at + entrySize <= dynamic.size(); at += entrySize) {
    std::uint64_t tag = wide ? dynamic.u64(at, bigEndian) : dynamic.u32(at, bigEndian);
    std::uint64_t value =
        wide ? dynamic.u64(at + valueAt, bigEndian) : dynamic.u32(at + valueAt, bigEndian);
    if (tag == 0) break;
    if (tag == kElfDynamicFlags1 && (value & kElfFlag1Pie) != 0) return true;
    soname |= tag == kElfDynamicSoname;
  }
  return !soname;
}

// Whether an ET_DYN file is a program: it asks for a program interpreter and its dynamic section
// marks it as one. Libraries may ask for an interpreter too (the C library does, so that it can
// be run to print its version), but they name themselves. At most two bounded reads.
bool Analysis::elfIsProgram(bool wide, bool bigEndian) {
  std::uint64_t table = wide ? head_.u64(kElf64ProgramHeaders, bigEndian)
                             : head_.u32(kElf32ProgramHeaders, bigEndian);
  std::size_t entrySize =
      head_.u16(wide ? kElf64ProgramHeaderSize : kElf32ProgramHeaderSize, bigEndian);
  std::size_t count =
      head_.u16(wide ? kElf64ProgramHeaderCount : kElf32ProgramHeaderCount, bigEndian);
  std::size_t fileSizeAt = wide ? kElf64SegmentFileSize : kElf32SegmentFileSize;
  if (entrySize < fileSizeAt + (wide ? 8 : 4)) return false;
  std::array<std::uint8_t, kElfMaxTableRead> buffer{};
  HeaderView headers = fetch(table, std::uint64_t{entrySize} * count, buffer);
  bool interpreter = false;
  std::uint64_t dynamicAt = 0;
  std::uint64_t dynamicSize = 0;
  for (std::size_t at = 0; at + entrySize <= headers.size(); at += entrySize) {
    HeaderView entry = headers.from(at);
    std::uint32_t segment = entry.u32(0, bigEndian);
    interpreter |= segment == kElfSegmentInterpreter;
    if (segment != kElfSegmentDynamic) continue;
    dynamicAt = wide ? entry.u64(kElf64SegmentOffset, bigEndian)
                     : entry.u32(kElf32SegmentOffset, bigEndian);
    dynamicSize = wide ? entry.u64(fileSizeAt, bigEndian) : entry.u32(fileSizeAt, bigEndian);
  }
  if (!interpreter) return false;
  return elfDynamicMarksProgram(fetch(dynamicAt, dynamicSize, buffer), wide, bigEndian);
}

bool Analysis::deviceDriver() {
  if (head_.u32(0) != kDriverEndOfChain || fileSize_ >= kDriverMaxFileSize) return false;
  std::uint16_t attributes = head_.u16(kDriverAttributes);
  std::uint16_t strategy = head_.u16(kDriverStrategyEntry);
  std::uint16_t interrupt = head_.u16(kDriverInterruptEntry);
  int disagreeing = ((attributes & kDriverReservedAttributes) != 0) +
                    (strategy < kDriverMinEntry || strategy >= fileSize_) +
                    (interrupt < kDriverMinEntry || interrupt >= fileSize_);
  // One field that disagrees makes a doubtful driver. Where most of them do, or the attributes
  // are all ones (the fill going on: no driver sets every reserved bit), four bytes of 0xFF are
  // all the file has of a driver. Such fill is common in binary data (erased flash in a firmware
  // image, and so the later pieces of a split archive that holds one): no driver at all.
  if (disagreeing >= 2 || attributes == kDriverFillAttributes) return false;
  setCandidate((attributes & kDriverCharacterDevice) != 0 ? BuiltinFormat::dosCharacterDriver
                                                          : BuiltinFormat::dosBlockDriver);
  return disagreeing == 0;
}

bool Analysis::coff(std::uint16_t magic) {
  bool executable = (head_.u16(kCoffFlags) & kCoffExecutableFlag) != 0;
  switch (magic) {
    case kMagicCoffPtx:
      setCandidate(executable ? BuiltinFormat::coffPtxExecutable : BuiltinFormat::coffPtxObject);
      break;
    case kMagicCoffAix:
      setCandidate(executable ? BuiltinFormat::coffAixExecutable : BuiltinFormat::coffAixObject);
      break;
    default:
      setCandidate(executable ? BuiltinFormat::coffExecutable : BuiltinFormat::coffObject);
      break;
  }
  // A symbol table cannot start inside the headers.
  if (head_.u32(kCoffSymbolCount) != 0 && head_.u32(kCoffSymbolTable) < kCoffMinSymbolTable) {
    return false;
  }
  std::uint16_t optionalSize = head_.u16(kCoffOptionalHeaderSize);
  if (executable && optionalSize == 0) return false;
  switch (optionalSize) {
    case 0:
      return true;
    case kCoffAoutOptionalHeaderSize: {
      std::uint16_t optionalMagic = head_.u16(kCoffOptionalHeader);
      for (std::uint16_t known : kCoffAoutOptionalMagics) {
        if (optionalMagic == known) return true;
      }
      return false;
    }
    case kPe32OptionalHeaderSize:
      return checkPeOptionalHeader(head_.from(kCoffOptionalHeader).bytes());
    default:
      return false;
  }
}

bool Analysis::aout(std::uint16_t magic) {
  switch (magic) {
    case kMagicAoutObject:
      setCandidate(BuiltinFormat::aoutObject);
      break;
    case kMagicAoutPure:
      setCandidate(BuiltinFormat::aoutPureExecutable);
      break;
    case kMagicBoutObject:
      setCandidate(BuiltinFormat::boutObject);
      break;
    default:
      setCandidate(BuiltinFormat::aoutDemandPagedExecutable);
      break;
  }
  std::uint32_t textSize = head_.u32(kAoutTextSize);
  if (textSize == 0 || head_.u32(kAoutBssSize) == 0) return false;
  for (std::size_t field : {kAoutTextSize, kAoutDataSize, kAoutSymbolsSize, kAoutTextRelocationSize,
                            kAoutDataRelocationSize}) {
    if (head_.u32(field) >= fileSize_) return false;
  }
  return true;
}

}  // namespace

bool startsLikeBuiltinFormat(std::span<const std::uint8_t> head) {
  std::uint8_t first = head.empty() ? 0 : head[0];
  if (first == kOmfRecordType) return true;
  std::uint16_t magic = first | (head.size() < 2 ? 0 : std::uint16_t{head[1]} << 8);
  return std::find(std::begin(kAnalysedMagics), std::end(kAnalysedMagics), magic) !=
         std::end(kAnalysedMagics);
}

BuiltinDetection detectBuiltinFormat(std::span<std::uint8_t> head, ByteSource& source) {
  Analysis analysis(head, source);
  bool passed = analysis.run();
  if (analysis.readFailed()) return {nullptr, false, true};
  return {analysis.record(), passed && analysis.record() != nullptr};
}

bool checkDosImageSize(std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  HeaderView mz(header);
  std::uint16_t lastPageBytes = mz.u16(kMzLastPageBytes);
  if (lastPageBytes > kMzMaxLastPageBytes) return false;
  if (mz.u16(kMzRelocationCount) != 0 && mz.u16(kMzRelocationTable) < kMzMinRelocationTable) {
    return false;
  }
  // Wraps like the 32-bit arithmetic of the loaders: no pages gives 0xFFFFFE00.
  std::uint32_t base = (std::uint32_t{mz.u16(kMzPageCount)} - 1) * kMzPageSize;
  if (std::uint64_t{base} + lastPageBytes == fileSize) return true;
  return mz.u16(kMzHeaderParagraphs) >= kMzMinHeaderParagraphs && base <= fileSize &&
         mz.u16(kMzMinAllocation) <= mz.u16(kMzMaxAllocation);
}

bool checkPeOptionalHeader(std::span<const std::uint8_t> optionalHeader) {
  HeaderView optional(optionalHeader);
  return (optional.u32(kPe32ImageBase) & kImageBaseGranularityMask) == 0 &&
         optional.u32(kPe32DirectoryCount) == kDirectoryCount &&
         isSectionAlignment(optional.u32(kOptionalSectionAlignment));
}

bool checkPe64OptionalHeader(std::span<const std::uint8_t> optionalHeader) {
  HeaderView optional(optionalHeader);
  return (optional.u64(kPe64ImageBase) & kImageBaseGranularityMask) == 0 &&
         optional.u32(kPe64DirectoryCount) == kDirectoryCount &&
         isSectionAlignment(optional.u32(kOptionalSectionAlignment));
}

}  // namespace zeph
