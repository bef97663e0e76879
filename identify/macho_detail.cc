#include "identify/macho_detail.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/byte_io.h"

namespace zeph {

namespace {

constexpr std::string_view kMachOMime = "application/x-mach-binary";

// A thin header: the magic (in the file's byte order), processor, sub-type, file type, command
// count and size, and flags.
constexpr std::uint32_t kMachOMagic32 = 0xFEEDFACE;
constexpr std::uint32_t kMachOMagic64 = 0xFEEDFACF;
constexpr std::size_t kMachOCpuType = 4;
constexpr std::size_t kMachOFileType = 12;
constexpr std::size_t kMachOFlags = 24;
constexpr std::size_t kMachOHeaderSize = 28;
constexpr std::uint32_t kMachOPieFlag = 0x00200000;
// A universal header, always big-endian: the magic, the count, then one entry per processor.
constexpr std::uint32_t kFatMagic = 0xCAFEBABE;
constexpr std::uint32_t kFatMagic64 = 0xCAFEBABF;
constexpr std::size_t kFatArchCount = 4;
constexpr std::size_t kFatArchs = 8;
constexpr std::size_t kFatArchSize = 20;
constexpr std::size_t kFatArch64Size = 32;
// More processors than any universal file holds: a larger count is no such file's.
constexpr std::uint32_t kFatMostArchs = 32;

constexpr std::uint32_t kCpuAbi64 = 0x01000000;

struct NamedNumber {
  std::uint32_t number;
  std::string_view name;
};

// Processors, named as ELF files' are; a 64-bit processor is its 32-bit one with the ABI bit.
constexpr NamedNumber kMachOProcessors[] = {
    {6, "m68k"},   {7, "i386"}, {7 | kCpuAbi64, "x86_64"},
    {10, "m88k"},  {12, "arm"}, {12 | kCpuAbi64, "aarch64"},
    {14, "sparc"}, {18, "ppc"}, {18 | kCpuAbi64, "ppc64"},
};

constexpr NamedNumber kMachOKinds[] = {
    {1, "relocatable"},   {2, "executable"},     {4, "core"},
    {6, "shared object"}, {7, "dynamic linker"}, {8, "bundle"},
    {9, "stub library"},  {10, "debug symbols"}, {11, "kernel extension"},
};

std::string_view nameOf(std::span<const NamedNumber> names, std::uint32_t number) {
  for (const NamedNumber& name : names) {
    if (name.number == number) return name.name;
  }
  return {};
}

void addNamed(Detail& out, std::string_view key, std::string_view value) {
  if (!value.empty()) out.push_back({std::string(key), std::string(value)});
}

void appendThin(FieldView header, bool wide, Detail& out) {
  out.push_back({"bits", wide ? "64" : "32"});
  out.push_back({"endian", header.order() == ByteOrder::big ? "big" : "little"});
  addNamed(out, "machine", nameOf(kMachOProcessors, header.u32(kMachOCpuType)));
  std::uint32_t type = header.u32(kMachOFileType);
  bool pie = type == 2 && (header.u32(kMachOFlags) & kMachOPieFlag) != 0;
  addNamed(out, "kind", pie ? "pie executable" : nameOf(kMachOKinds, type));
}

void appendUniversal(FieldView header, std::size_t entrySize, Detail& out) {
  std::uint32_t count = header.u32(kFatArchCount);
  if (count == 0 || count > kFatMostArchs) return;
  std::string architectures;
  for (std::size_t index = 0; index < count; ++index) {
    std::size_t at = kFatArchs + index * entrySize;
    // The list must be whole: a processor missing from it would make the rest a lie.
    if (at + entrySize > header.size()) return;
    std::string_view name = nameOf(kMachOProcessors, header.u32(at));
    if (!architectures.empty()) architectures += ' ';
    architectures += name.empty() ? std::string_view("unknown") : name;
  }
  out.push_back({"architectures", std::move(architectures)});
}

}  // namespace

bool isMachO(const FormatRecord& format) {
  return format.mime == kMachOMime;
}

void appendMachODetail(const FileBytes& bytes, Detail& out) {
  FieldView big(bytes.head, ByteOrder::big);
  std::uint32_t magic = big.u32(0);
  if (magic == kFatMagic || magic == kFatMagic64) {
    appendUniversal(big, magic == kFatMagic ? kFatArchSize : kFatArch64Size, out);
    return;
  }
  if (bytes.head.size() < kMachOHeaderSize) return;
  for (ByteOrder order : {ByteOrder::big, ByteOrder::little}) {
    FieldView header(bytes.head, order);
    if (header.u32(0) == kMachOMagic32 || header.u32(0) == kMachOMagic64) {
      appendThin(header, header.u32(0) == kMachOMagic64, out);
      return;
    }
  }
}

}  // namespace zeph
