// ELF programs, libraries, object files and core dumps, in either byte order and either width.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "identify/header_family.h"

namespace zeph {

namespace {

// The header. Offsets up to the flags differ between the 32-bit and the 64-bit layout.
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

// Reverses the bytes of a field in place, if the field lies inside the buffer.
void reverseField(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  if (offset > bytes.size() || width > bytes.size() - offset) return;
  for (std::size_t low = offset, high = offset + width - 1; low < high; ++low, --high) {
    std::swap(bytes[low], bytes[high]);
  }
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

// A value of the file's natural width: 64 bits in a 64-bit file, 32 bits otherwise.
std::uint64_t wordAt(FieldView fields, std::size_t offset, bool wide) {
  return wide ? fields.u64(offset) : fields.u32(offset);
}

// A dynamic section marks a program when it sets the PIE flag or, written by a linker that knows
// no such flag, when it names no shared object of its own.
bool dynamicMarksProgram(FieldView dynamic, bool wide) {
  std::size_t entrySize = wide ? 2 * sizeof(std::uint64_t) : 2 * sizeof(std::uint32_t);
  std::size_t valueAt = entrySize / 2;
  bool soname = false;
  for (std::size_t at = 0; at + entrySize <= dynamic.size(); at += entrySize) {
    std::uint64_t tag = wordAt(dynamic, at, wide);
    std::uint64_t value = wordAt(dynamic, at + valueAt, wide);
    if (tag == 0) break;
    if (tag == kElfDynamicFlags1 && (value & kElfFlag1Pie) != 0) return true;
    soname |= tag == kElfDynamicSoname;
  }
  return !soname;
}

// Whether an ET_DYN file is a program: it asks for a program interpreter and its dynamic section
// marks it as one. Libraries may ask for an interpreter too (the C library does, so that it can
// be run to print its version), but they name themselves. At most two bounded reads; `header` is
// read in the file's own byte order.
bool isProgram(HeaderAnalysis& analysis, FieldView header, bool wide) {
  std::uint64_t table = wordAt(header, wide ? kElf64ProgramHeaders : kElf32ProgramHeaders, wide);
  std::size_t entrySize = header.u16(wide ? kElf64ProgramHeaderSize : kElf32ProgramHeaderSize);
  std::size_t count = header.u16(wide ? kElf64ProgramHeaderCount : kElf32ProgramHeaderCount);
  std::size_t fileSizeAt = wide ? kElf64SegmentFileSize : kElf32SegmentFileSize;
  if (entrySize < fileSizeAt + (wide ? 8 : 4)) return false;
  std::array<std::uint8_t, kElfMaxTableRead> buffer{};
  FieldView headers =
      analysis.fetch(table, std::uint64_t{entrySize} * count, buffer).inOrder(header.order());
  bool interpreter = false;
  std::uint64_t dynamicAt = 0;
  std::uint64_t dynamicSize = 0;
  for (std::size_t at = 0; at + entrySize <= headers.size(); at += entrySize) {
    FieldView entry = headers.from(at);
    std::uint32_t segment = entry.u32(0);
    interpreter |= segment == kElfSegmentInterpreter;
    if (segment != kElfSegmentDynamic) continue;
    dynamicAt = wordAt(entry, wide ? kElf64SegmentOffset : kElf32SegmentOffset, wide);
    dynamicSize = wordAt(entry, fileSizeAt, wide);
  }
  if (!interpreter) return false;
  FieldView dynamic = analysis.fetch(dynamicAt, dynamicSize, buffer).inOrder(header.order());
  return dynamicMarksProgram(dynamic, wide);
}

}  // namespace

bool analyseElf(HeaderAnalysis& analysis) {
  FieldView head = analysis.head();
  if (head.u32(0) != kElfSignature) return false;
  std::uint8_t encoding = head.u8(kElfDataEncoding);
  bool bigEndian = encoding == kElfBigEndian;
  if (bigEndian) {
    // Pattern formats tried later on this file rely on these three fields being little-endian.
    reverseField(analysis.headBytes(), kElfType, 2);
    reverseField(analysis.headBytes(), kElfVersion, 4);
    reverseField(analysis.headBytes(), kElf32HeaderSize, 2);
  }
  std::uint16_t type = head.u16(kElfType);
  analysis.setCandidate(elfCandidate(type));
  if (type > kElfTypeCore) return false;

  // A 64-bit header is laid out differently from the flags on; its fields there were not turned
  // around, so they are read in the file's own byte order.
  bool wide = head.u8(kElfClass) == kElfClass64;
  FieldView fileOrder = head.inOrder(bigEndian ? ByteOrder::big : ByteOrder::little);
  // Position-independent programs are ET_DYN files like libraries, yet every user calls them
  // executables: naming them by their type alone would call /bin/ls a shared object.
  if (type == kElfTypeShared && isProgram(analysis, fileOrder, wide)) {
    analysis.setCandidate(BuiltinFormat::elfExecutable);
  }
  std::uint32_t flags = wide ? fileOrder.u32(kElf64Flags) : head.u32(kElf32Flags);
  std::uint16_t headerSize = wide ? fileOrder.u16(kElf64HeaderSize) : head.u16(kElf32HeaderSize);
  bool knownEncoding = encoding == kElfLittleEndian || encoding == kElfBigEndian;
  bool versionsHold =
      knownEncoding && head.u8(kElfIdentVersion) == 1 && head.u32(kElfVersion) == 1 && flags == 0;
  return versionsHold || headerSize == (wide ? kElf64HeaderBytes : kElf32HeaderBytes);
}

}  // namespace zeph
