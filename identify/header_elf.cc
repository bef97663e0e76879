// ELF programs, libraries, object files and core dumps, in either byte order and either width.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

BuiltinFormat elfFormat(std::uint16_t type) {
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
  analysis.setFormat(elfFormat(type));
  if (type > kElfTypeCore) return false;

  // A 64-bit header is laid out differently from the flags on; its fields there were not turned
  // around, so they are read in the file's own byte order.
  bool wide = head.u8(kElfClass) == kElfClass64;
  FieldView fileOrder = head.inOrder(bigEndian ? ByteOrder::big : ByteOrder::little);
  // Position-independent programs are ET_DYN files like libraries, yet every user calls them
  // executables: naming them by their type alone would call /bin/ls a shared object.
  if (type == kElfTypeShared && isProgram(analysis, fileOrder, wide)) {
    analysis.setFormat(BuiltinFormat::elfExecutable);
  }
  std::uint32_t flags = wide ? fileOrder.u32(kElf64Flags) : head.u32(kElf32Flags);
  std::uint16_t headerSize = wide ? fileOrder.u16(kElf64HeaderSize) : head.u16(kElf32HeaderSize);
  bool knownEncoding = encoding == kElfLittleEndian || encoding == kElfBigEndian;
  bool versionsHold =
      knownEncoding && head.u8(kElfIdentVersion) == 1 && head.u32(kElfVersion) == 1 && flags == 0;
  return versionsHold || headerSize == (wide ? kElf64HeaderBytes : kElf32HeaderBytes);
}

// What an ELF file's headers state, for the detail of a file the analysis recognised.
namespace {

// Identification bytes and the fields of the header the detail reads, by width.
constexpr std::size_t kElfOsAbi = 7;
constexpr std::size_t kElfMachine = 0x12;
constexpr std::size_t kElf32SectionHeaders = 0x20;
constexpr std::size_t kElf64SectionHeaders = 0x28;
constexpr std::size_t kElf32SectionHeaderSize = 0x2E;
constexpr std::size_t kElf64SectionHeaderSize = 0x3A;
// The section count follows its entry size, and the index of the section names follows that.
constexpr std::size_t kElfSectionCountAfterSize = 2;
constexpr std::size_t kElfSectionNamesAfterSize = 4;
constexpr std::uint8_t kElfClass32 = 1;
// Segments.
constexpr std::uint32_t kElfSegmentNote = 4;
// Sections: where each names itself, its type, and where its bytes lie.
constexpr std::size_t kElfSectionType = 0x04;
constexpr std::size_t kElf32SectionOffset = 0x10;
constexpr std::size_t kElf32SectionSize = 0x14;
constexpr std::size_t kElf32SectionLink = 0x18;
constexpr std::size_t kElf64SectionOffset = 0x18;
constexpr std::size_t kElf64SectionSize = 0x20;
constexpr std::size_t kElf64SectionLink = 0x28;
constexpr std::uint32_t kElfSectionSymbols = 2;
constexpr std::uint32_t kElfSectionNote = 7;
constexpr std::uint32_t kElfSectionNoBits = 8;
// A section count or name index too large for the header's field lives in section 0.
constexpr std::uint16_t kElfSectionIndexEscape = 0xFFFF;
// Notes: the GNU ones name the system the program was built for and its build ID.
constexpr std::uint32_t kElfNoteAbiTag = 1;
constexpr std::uint32_t kElfNoteBuildId = 3;
constexpr std::uint64_t kElfDynamicFlags1Pie = kElfFlag1Pie;
// Reads the detail makes beyond the analysis's, each bounded: the section header table (64 KiB
// at a time, 4 MiB in all: 65536 sections of a 64-bit file), the section names, an interpreter's
// path and each note.
constexpr std::size_t kElfMaxSectionTableRead = 65536;
constexpr std::uint64_t kElfMaxSectionTableTotal = 4 << 20;
constexpr std::size_t kElfMaxNamesRead = 65536;
constexpr std::size_t kElfMaxInterpreterRead = 4096;
constexpr std::size_t kElfMaxNotesRead = 4096;
// The note segments or sections looked at: a program has two or three.
constexpr std::size_t kElfMostNotes = 8;

// Machines by their e_machine number, named as uname -m and GNU triplets name them; the width
// and byte order, told apart, name the variant (a 64-bit "s390" is s390x).
struct MachineName {
  std::uint16_t number;
  std::string_view name;
};

constexpr MachineName kElfMachines[] = {
    {2, "sparc"},     {3, "i386"},         {4, "m68k"},     {5, "m88k"},        {6, "i386"},
    {7, "i860"},      {8, "mips"},         {10, "mips"},    {15, "hppa"},       {18, "sparc"},
    {19, "i960"},     {20, "ppc"},         {21, "ppc64"},   {22, "s390"},       {40, "arm"},
    {41, "alpha"},    {42, "sh"},          {43, "sparcv9"}, {46, "h8300"},      {50, "ia64"},
    {62, "x86_64"},   {75, "vax"},         {76, "cris"},    {83, "avr"},        {87, "v850"},
    {88, "m32r"},     {89, "mn10300"},     {92, "or1k"},    {93, "arc"},        {94, "xtensa"},
    {106, "bfin"},    {113, "nios2"},      {140, "c6x"},    {164, "hexagon"},   {183, "aarch64"},
    {188, "tilepro"}, {189, "microblaze"}, {191, "tilegx"}, {195, "arc"},       {224, "amdgpu"},
    {243, "riscv"},   {247, "bpf"},        {252, "csky"},   {258, "loongarch"}, {0x9026, "alpha"},
};

// Systems by EI_OSABI; 0 (System V) says nothing, and the ABI note may then tell.
constexpr MachineName kElfOsAbis[] = {
    {1, "hpux"}, {2, "netbsd"},  {3, "linux"},  {4, "hurd"},     {6, "solaris"},  {7, "aix"},
    {8, "irix"}, {9, "freebsd"}, {10, "tru64"}, {12, "openbsd"}, {13, "openvms"},
};

// The GNU ABI note's first word.
constexpr std::string_view kElfAbiNoteSystems[] = {"linux", "hurd", "solaris", "freebsd"};

// Systems whose notes name them by their vendor.
struct NoteSystem {
  std::string_view vendor;
  std::string_view os;
};

constexpr NoteSystem kElfNoteSystems[] = {
    {"NetBSD", "netbsd"}, {"FreeBSD", "freebsd"}, {"OpenBSD", "openbsd"}, {"Android", "android"}};

std::string_view nameOf(std::span<const MachineName> names, std::uint16_t number) {
  for (const MachineName& name : names) {
    if (name.number == number) return name.name;
  }
  return {};
}

// The fields of one ELF file the detail is made of, read in the file's own byte order.
struct ElfFile {
  FieldView header;
  bool wide = false;
  std::uint64_t fileSize = 0;
};

// A place in the file and the bytes there, as a segment or section gives them.
struct FileRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// What the program headers tell.
struct Segments {
  bool any = false;
  // The whole table was read: what it lacks, the file lacks.
  bool whole = false;
  std::optional<FileRange> interpreter;
  std::optional<FileRange> dynamic;
  std::vector<FileRange> notes;
};

// What the section headers tell; nothing where the table lies past the file's end.
struct Sections {
  std::optional<bool> symbols;
  std::optional<bool> debugInfo;
  std::vector<FileRange> notes;
};

bool within(const ElfFile& elf, FileRange range) {
  return range.offset <= elf.fileSize && range.size <= elf.fileSize - range.offset;
}

Segments readSegments(HeaderAnalysis& analysis, const ElfFile& elf) {
  bool wide = elf.wide;
  std::uint64_t table =
      wordAt(elf.header, wide ? kElf64ProgramHeaders : kElf32ProgramHeaders, wide);
  std::size_t entrySize = elf.header.u16(wide ? kElf64ProgramHeaderSize : kElf32ProgramHeaderSize);
  std::size_t count = elf.header.u16(wide ? kElf64ProgramHeaderCount : kElf32ProgramHeaderCount);
  std::size_t fileSizeAt = wide ? kElf64SegmentFileSize : kElf32SegmentFileSize;
  std::size_t offsetAt = wide ? kElf64SegmentOffset : kElf32SegmentOffset;
  Segments segments;
  if (table == 0 || count == 0) {
    segments.whole = true;
    return segments;
  }
  // A table that runs past the file's end is damaged: what its entries say is not to be trusted.
  if (entrySize < fileSizeAt + (wide ? 8 : 4) ||
      !within(elf, {table, std::uint64_t{entrySize} * count})) {
    return segments;
  }
  std::array<std::uint8_t, kElfMaxTableRead> buffer{};
  FieldView headers =
      analysis.bytesAt(table, std::uint64_t{entrySize} * count, buffer).inOrder(elf.header.order());
  segments.whole = headers.size() == std::uint64_t{entrySize} * count;
  for (std::size_t at = 0; at + entrySize <= headers.size(); at += entrySize) {
    FieldView entry = headers.from(at);
    segments.any = true;
    FileRange range{wordAt(entry, offsetAt, wide), wordAt(entry, fileSizeAt, wide)};
    switch (entry.u32(0)) {
      case kElfSegmentInterpreter:
        segments.interpreter = range;
        break;
      case kElfSegmentDynamic:
        segments.dynamic = range;
        break;
      case kElfSegmentNote:
        if (segments.notes.size() < kElfMostNotes) segments.notes.push_back(range);
        break;
      default:
        break;
    }
  }
  return segments;
}

// The section header table: where it lies, its entry size and count, and the index of the
// section names. Section 0 holds a count or an index too large for the header's fields.
struct SectionTable {
  std::uint64_t offset = 0;
  std::size_t entrySize = 0;
  std::uint64_t count = 0;
  std::uint32_t namesIndex = 0;
};

std::optional<SectionTable> sectionTableOf(HeaderAnalysis& analysis, const ElfFile& elf) {
  bool wide = elf.wide;
  std::size_t sizeAt = wide ? kElf64SectionHeaderSize : kElf32SectionHeaderSize;
  SectionTable table{wordAt(elf.header, wide ? kElf64SectionHeaders : kElf32SectionHeaders, wide),
                     elf.header.u16(sizeAt), elf.header.u16(sizeAt + kElfSectionCountAfterSize),
                     elf.header.u16(sizeAt + kElfSectionNamesAfterSize)};
  std::size_t linkAt = wide ? kElf64SectionLink : kElf32SectionLink;
  if (table.entrySize < linkAt + 4 || table.offset == 0) return std::nullopt;
  if (table.count == 0 || table.namesIndex == kElfSectionIndexEscape) {
    std::array<std::uint8_t, 64> first{};
    FieldView zero =
        analysis.bytesAt(table.offset, table.entrySize, first).inOrder(elf.header.order());
    if (zero.size() < table.entrySize) return std::nullopt;
    if (table.count == 0)
      table.count = wordAt(zero, wide ? kElf64SectionSize : kElf32SectionSize, wide);
    if (table.namesIndex == kElfSectionIndexEscape) table.namesIndex = zero.u32(linkAt);
  }
  return table;
}

// Whether the section `entry` names itself ".debug_info", its name read from `names`.
bool namedDebugInfo(FieldView entry, FieldView names) {
  constexpr std::string_view kDebugInfo = ".debug_info";
  std::uint32_t nameAt = entry.u32(0);
  std::span<const std::uint8_t> bytes = names.bytes();
  if (nameAt > bytes.size() || bytes.size() - nameAt <= kDebugInfo.size()) return false;
  std::span<const std::uint8_t> name = bytes.subspan(nameAt, kDebugInfo.size() + 1);
  return std::equal(kDebugInfo.begin(), kDebugInfo.end(), name.begin()) && name.back() == 0;
}

FileRange sectionRange(FieldView entry, bool wide) {
  return {wordAt(entry, wide ? kElf64SectionOffset : kElf32SectionOffset, wide),
          wordAt(entry, wide ? kElf64SectionSize : kElf32SectionSize, wide)};
}

// The bytes of the section names, as far as the bound takes them; empty when they cannot be had.
// Their section's entry is taken from the table's first stretch when it lies there.
FieldView sectionNames(HeaderAnalysis& analysis, const ElfFile& elf, const SectionTable& table,
                       FieldView firstStretch, std::vector<std::uint8_t>& buffer) {
  if (table.namesIndex == 0 || table.namesIndex >= table.count) return {};
  std::uint64_t at = std::uint64_t{table.namesIndex} * table.entrySize;
  std::array<std::uint8_t, 64> entryBytes{};
  FieldView entry = at + table.entrySize <= firstStretch.size()
                        ? firstStretch.from(at)
                        : analysis.bytesAt(table.offset + at, table.entrySize, entryBytes)
                              .inOrder(elf.header.order());
  if (entry.size() < table.entrySize) return {};
  FileRange names = sectionRange(entry, elf.wide);
  if (!within(elf, names)) return {};
  buffer.resize(std::min<std::uint64_t>(names.size, kElfMaxNamesRead));
  return analysis.bytesAt(names.offset, names.size, buffer);
}

// What the sections of one stretch of the table say, added to what earlier stretches said.
void readSectionEntries(FieldView headers, std::size_t entrySize, FieldView names, bool wide,
                        Sections& sections, bool& symbols, bool& debugInfo) {
  for (std::size_t at = 0; at + entrySize <= headers.size(); at += entrySize) {
    FieldView entry = headers.from(at);
    std::uint32_t type = entry.u32(kElfSectionType);
    symbols |= type == kElfSectionSymbols;
    debugInfo |= type != kElfSectionNoBits && namedDebugInfo(entry, names);
    if (type == kElfSectionNote && sections.notes.size() < kElfMostNotes) {
      sections.notes.push_back(sectionRange(entry, wide));
    }
  }
}

// The section header table is read a stretch at a time through one buffer, up to a bound: an
// object file with a section per function has tens of thousands, its symbol table among the last.
Sections readSections(HeaderAnalysis& analysis, const ElfFile& elf) {
  Sections sections;
  std::optional<SectionTable> table = sectionTableOf(analysis, elf);
  if (!table) {
    // A file without a section table has no symbol table either.
    if (wordAt(elf.header, elf.wide ? kElf64SectionHeaders : kElf32SectionHeaders, elf.wide) == 0) {
      sections.symbols = false;
    }
    return sections;
  }
  std::uint64_t tableSize = table->count * table->entrySize;
  if (!within(elf, {table->offset, tableSize})) return sections;
  std::size_t stretch = kElfMaxSectionTableRead / table->entrySize * table->entrySize;
  std::uint64_t readable = std::min<std::uint64_t>(tableSize, kElfMaxSectionTableTotal);
  std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(readable, stretch));
  bool symbols = false;
  bool debugInfo = false;
  std::uint64_t held = 0;
  std::vector<std::uint8_t> namesBuffer;
  FieldView names;
  while (held < readable) {
    std::uint64_t size = std::min<std::uint64_t>(stretch, readable - held);
    FieldView headers =
        analysis.bytesAt(table->offset + held, size, buffer).inOrder(elf.header.order());
    if (headers.size() < table->entrySize) break;
    if (held == 0) names = sectionNames(analysis, elf, *table, headers, namesBuffer);
    readSectionEntries(headers, table->entrySize, names, elf.wide, sections, symbols, debugInfo);
    held += headers.size() / table->entrySize * table->entrySize;
  }
  bool whole = held == tableSize;
  // Part of a table tells only what that part holds.
  if (symbols || whole) sections.symbols = symbols;
  if (debugInfo || (whole && !names.bytes().empty())) sections.debugInfo = debugInfo;
  return sections;
}

// The dynamic entries' flags: whether the file is marked position-independent, and whether it
// names itself (a shared object does).
struct DynamicMarks {
  bool pie = false;
  bool soname = false;
};

std::optional<DynamicMarks> readDynamic(HeaderAnalysis& analysis, const ElfFile& elf,
                                        FileRange dynamic) {
  if (!within(elf, dynamic)) return std::nullopt;
  std::array<std::uint8_t, kElfMaxTableRead> buffer{};
  FieldView entries =
      analysis.bytesAt(dynamic.offset, dynamic.size, buffer).inOrder(elf.header.order());
  std::size_t entrySize = elf.wide ? 16 : 8;
  if (entries.size() < entrySize) return std::nullopt;
  DynamicMarks marks;
  for (std::size_t at = 0; at + entrySize <= entries.size(); at += entrySize) {
    std::uint64_t tag = wordAt(entries, at, elf.wide);
    if (tag == 0) break;
    std::uint64_t value = wordAt(entries, at + entrySize / 2, elf.wide);
    marks.pie |= tag == kElfDynamicFlags1 && (value & kElfDynamicFlags1Pie) != 0;
    marks.soname |= tag == kElfDynamicSoname;
  }
  return marks;
}

// An ET_DYN file that asks for an interpreter had its dynamic entries read by the analysis, which
// told a program from a library by them as the kind does: its verdict stands for the marks, and
// the entries (far into the file, as a rule) are not read again. Nothing where the analysis may
// have seen other bytes than a read here would: entries past the file's end, or let go of by a
// stream.
std::optional<DynamicMarks> knownMarks(const HeaderAnalysis& analysis, const ElfFile& elf,
                                       std::uint16_t type, const Segments& segments) {
  if (type != kElfTypeShared || !segments.interpreter || !segments.dynamic ||
      analysis.record() == nullptr) {
    return std::nullopt;
  }
  FileRange dynamic = *segments.dynamic;
  if (!within(elf, dynamic) || dynamic.size < (elf.wide ? 16u : 8u) ||
      !analysis.holds(dynamic.offset, dynamic.size)) {
    return std::nullopt;
  }
  bool program = analysis.record() == &builtinRecord(BuiltinFormat::elfExecutable);
  // A program's entries may or may not carry the PIE flag; with an interpreter, naming no shared
  // object of its own makes it one all the same.
  return DynamicMarks{false, !program};
}

std::optional<std::string> readInterpreter(HeaderAnalysis& analysis, FileRange range) {
  std::array<std::uint8_t, kElfMaxInterpreterRead> buffer{};
  FieldView bytes = analysis.bytesAt(range.offset, range.size, buffer);
  std::span<const std::uint8_t> path = bytes.bytes();
  auto end = std::find(path.begin(), path.end(), std::uint8_t{0});
  if (path.empty() || end == path.begin()) return std::nullopt;
  return std::string(path.begin(), end);
}

// What the GNU notes and the systems' own notes say.
struct NoteFacts {
  std::string os;
  std::string buildId;
};

std::string hexText(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::uint64_t alignedToWord(std::uint64_t size) {
  return (size + 3) & ~std::uint64_t{3};
}

// Reads the notes of one segment or section: a name size, a description size and a type, then
// the name and the description, each padded to four bytes.
void readNotes(FieldView notes, NoteFacts& facts) {
  constexpr std::size_t kNoteHeader = 12;
  std::span<const std::uint8_t> bytes = notes.bytes();
  std::uint64_t at = 0;
  while (at + kNoteHeader <= bytes.size()) {
    std::uint64_t nameSize = notes.u32(at);
    std::uint64_t descSize = notes.u32(at + 4);
    std::uint32_t type = notes.u32(at + 8);
    std::uint64_t nameAt = at + kNoteHeader;
    std::uint64_t descAt = nameAt + alignedToWord(nameSize);
    if (descAt > bytes.size() || descSize > bytes.size() - descAt) return;
    std::string_view name(reinterpret_cast<const char*>(bytes.data() + nameAt),
                          nameSize == 0 ? 0 : nameSize - 1);
    FieldView desc = notes.from(descAt);
    if (name == "GNU" && type == kElfNoteBuildId && descSize > 0) {
      facts.buildId = hexText(bytes.subspan(descAt, descSize));
    } else if (name == "GNU" && type == kElfNoteAbiTag && descSize >= 4) {
      std::uint32_t system = desc.u32(0);
      if (system < std::size(kElfAbiNoteSystems)) facts.os = kElfAbiNoteSystems[system];
    } else {
      for (const NoteSystem& known : kElfNoteSystems) {
        if (name == known.vendor && facts.os.empty()) facts.os = known.os;
      }
    }
    at = descAt + alignedToWord(descSize);
  }
}

NoteFacts readNoteFacts(HeaderAnalysis& analysis, const ElfFile& elf,
                        const std::vector<FileRange>& ranges) {
  NoteFacts facts;
  std::array<std::uint8_t, kElfMaxNotesRead> buffer{};
  for (FileRange range : ranges) {
    readNotes(analysis.bytesAt(range.offset, range.size, buffer).inOrder(elf.header.order()),
              facts);
  }
  return facts;
}

// The kind of file, as its users name it: a position-independent program is an ET_DYN file
// marked as one, or (from a linker that knows no mark) one that asks for an interpreter and
// names no shared object of its own. Without its dynamic entries (a separate debug file keeps the
// headers, not the bytes), one that asks for no interpreter is a shared object, and one that
// does could be either.
std::string_view kindOf(std::uint16_t type, const Segments& segments,
                        const std::optional<DynamicMarks>& marks) {
  switch (type) {
    case kElfTypeRelocatable:
      return "relocatable";
    case kElfTypeExecutable:
      return "executable";
    case kElfTypeShared: {
      if (!marks) return segments.interpreter ? std::string_view() : "shared object";
      bool program = marks->pie || (segments.interpreter && !marks->soname);
      return program ? "pie executable" : "shared object";
    }
    case kElfTypeCore:
      return "core";
    default:
      return {};
  }
}

// Linked dynamically when it asks for an interpreter or carries dynamic entries, unless it is a
// self-relocating program (static-pie): an ET_DYN file marked position-independent that asks for
// no interpreter. A plug-in that names no shared object it needs still takes its symbols from
// whatever loads it, so it is linked dynamically. Dynamic entries that cannot be read (a separate
// debug file) leave the file as the shared object its kind says it is.
std::string_view linkingOf(std::uint16_t type, const Segments& segments,
                           const std::optional<DynamicMarks>& marks) {
  if ((type != kElfTypeExecutable && type != kElfTypeShared) || !segments.any) return {};
  if (segments.interpreter) return "dynamic";
  if (!segments.dynamic) return "static";
  if (type == kElfTypeShared && marks && marks->pie) return "static";
  return "dynamic";
}

void addMachineFields(const ElfFile& elf, Detail& out) {
  std::string_view machine = nameOf(kElfMachines, elf.header.u16(kElfMachine));
  if (!machine.empty()) addDetail(out, "machine", std::string(machine));
}

// A program header table that could not be read whole leaves the kind of an ET_DYN file and the
// linking untold: what is missing might have changed them.
void addLinkFields(HeaderAnalysis& analysis, const ElfFile& elf, std::uint16_t type,
                   const Segments& segments, Detail& out) {
  std::optional<DynamicMarks> marks = knownMarks(analysis, elf, type, segments);
  if (!marks && segments.dynamic) marks = readDynamic(analysis, elf, *segments.dynamic);
  if (segments.whole || type != kElfTypeShared) {
    std::string_view kind = kindOf(type, segments, marks);
    if (!kind.empty()) addDetail(out, "kind", std::string(kind));
  }
  std::string_view linking = segments.whole ? linkingOf(type, segments, marks) : std::string_view();
  if (!linking.empty()) addDetail(out, "linking", std::string(linking));
  if (segments.interpreter && within(elf, *segments.interpreter)) {
    if (std::optional<std::string> path = readInterpreter(analysis, *segments.interpreter)) {
      addDetail(out, "interpreter", std::move(*path));
    }
  }
}

void addNoteFields(HeaderAnalysis& analysis, const ElfFile& elf,
                   const std::vector<FileRange>& notes, Detail& out) {
  std::vector<FileRange> held;
  for (FileRange range : notes) {
    if (within(elf, range)) held.push_back(range);
  }
  NoteFacts facts = readNoteFacts(analysis, elf, held);
  std::string_view os = nameOf(kElfOsAbis, elf.header.u8(kElfOsAbi));
  if (!os.empty()) {
    addDetail(out, "os", std::string(os));
  } else if (!facts.os.empty()) {
    addDetail(out, "os", facts.os);
  }
  if (!facts.buildId.empty()) addDetail(out, "build_id", facts.buildId);
}

}  // namespace

void describeElf(HeaderAnalysis& analysis, Detail& out) {
  // The head the analysis saw has fields of a big-endian file turned around: read those anew.
  std::array<std::uint8_t, kElf64HeaderBytes> headerBytes{};
  bool turned = analysis.head().u8(kElfDataEncoding) == kElfBigEndian;
  FieldView bytes = turned ? analysis.fetch(0, kElf64HeaderBytes, headerBytes)
                           : analysis.bytesAt(0, kElf64HeaderBytes, headerBytes);
  std::uint8_t elfClass = bytes.u8(kElfClass);
  std::uint8_t encoding = bytes.u8(kElfDataEncoding);
  bool wide = elfClass == kElfClass64;
  if (!wide && elfClass != kElfClass32) return;
  addDetail(out, "bits", wide ? "64" : "32");
  if (encoding != kElfLittleEndian && encoding != kElfBigEndian) return;
  addDetail(out, "endian", encoding == kElfBigEndian ? "big" : "little");
  ElfFile elf{bytes.inOrder(encoding == kElfBigEndian ? ByteOrder::big : ByteOrder::little), wide,
              analysis.fileSize()};
  // A header cut short tells its class and byte order and nothing more.
  if (bytes.size() < (wide ? kElf64HeaderBytes : kElf32HeaderBytes)) return;
  addMachineFields(elf, out);
  std::uint16_t type = elf.header.u16(kElfType);
  Segments segments = readSegments(analysis, elf);
  addLinkFields(analysis, elf, type, segments, out);
  Sections sections = readSections(analysis, elf);
  addNoteFields(analysis, elf, segments.notes.empty() ? sections.notes : segments.notes, out);
  if (sections.debugInfo) addDetail(out, "debug", truthText(*sections.debugInfo));
  if (sections.symbols) addDetail(out, "stripped", truthText(!*sections.symbols));
}

}  // namespace zeph
