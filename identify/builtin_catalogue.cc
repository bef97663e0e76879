#include "identify/builtin_catalogue.h"

#include <array>
#include <string_view>
#include <vector>

namespace zeph {

namespace {

constexpr std::uint8_t kDefaultGroup = 0;
constexpr std::uint8_t kExecutablesGroup = 1;

struct CatalogueRow {
  BuiltinFormat format;
  std::string_view name;
  std::string_view extension;
  std::uint8_t group;
  std::string_view mime;
};

// MIME types of the MZ family and the object formats. DOS programs and everything with a DOS
// stub the header analysis names by its DOS side carry shared-mime-info's DOS type (`file` says
// application/x-dosexec for all of them); PE images the registered type (not
// application/x-msdownload); NE images the type newer shared-mime-info gives Windows 3.x
// programs; DOS device drivers `file`'s own name, as no registry has one. ELF files follow their
// header's type as `file` and shared-mime-info do; a core dump is application/x-core, which
// shared-mime-info matches by the same header (`file` says application/x-coredump). The other
// object formats share the generic executable and object types. An empty file is
// application/x-empty, the name programs routing uploads know (`file` says inode/x-empty,
// shared-mime-info application/x-zerosize).
constexpr std::string_view kDosMime = "application/x-ms-dos-executable";
constexpr std::string_view kNeMime = "application/x-ms-ne-executable";
constexpr std::string_view kPeMime = "application/vnd.microsoft.portable-executable";
constexpr std::string_view kDriverMime = "application/x-dosdriver";
constexpr std::string_view kExecutableMime = "application/x-executable";
constexpr std::string_view kObjectMime = "application/x-object";

// Names and extensions are what the user sees on a result line.
constexpr std::array<CatalogueRow, kBuiltinFormatCount> kCatalogue{{
    {BuiltinFormat::dosExecutable, "DOS executable", ".exe", kExecutablesGroup, kDosMime},
    {BuiltinFormat::oldPharLapExecutable, "Old Phar Lap executable", ".exp", kExecutablesGroup,
     kDosMime},
    {BuiltinFormat::pharLapRexExecutable, "Phar Lap REX executable", ".rex", kExecutablesGroup,
     kDosMime},
    {BuiltinFormat::mzDeviceDriver, "MZ DOS Device driver", ".sys", kExecutablesGroup, kDriverMime},
    {BuiltinFormat::neExecutable, "16bit NE executable", ".exe", kExecutablesGroup, kNeMime},
    {BuiltinFormat::neLibrary, "16bit NE library", ".dll", kExecutablesGroup, kNeMime},
    {BuiltinFormat::windowsExecutable, "Windows executable", ".exe", kExecutablesGroup, kPeMime},
    {BuiltinFormat::windowsLibrary, "Windows library", ".dll", kExecutablesGroup, kPeMime},
    {BuiltinFormat::pharLapTntExecutable, "Phar Lap TNT executable", ".exe", kExecutablesGroup,
     kPeMime},
    {BuiltinFormat::pharLapTntLibrary, "Phar Lap TNT library", ".dll", kExecutablesGroup, kPeMime},
    {BuiltinFormat::leExecutable, "32bit LE executable", ".exe", kExecutablesGroup, kDosMime},
    {BuiltinFormat::leLibrary, "32bit LE library", ".vxd", kExecutablesGroup, kDosMime},
    {BuiltinFormat::lxExecutable, "32bit LX executable", ".exe", kExecutablesGroup, kDosMime},
    {BuiltinFormat::lxLibrary, "32bit LX library", ".dll", kExecutablesGroup, kDosMime},
    {BuiltinFormat::leCollection, "Collection of LE executables", ".exe", kExecutablesGroup,
     kDosMime},
    {BuiltinFormat::hpLxExecutable, "HP 100LX/200LX executable", ".exm", kExecutablesGroup,
     kDosMime},
    {BuiltinFormat::pharLap286Executable, "Phar Lap 286 executable", ".exp", kExecutablesGroup,
     kDosMime},
    {BuiltinFormat::pharLap386Executable, "Phar Lap 386 executable", ".exp", kExecutablesGroup,
     kDosMime},
    {BuiltinFormat::elfExecutable, "ELF executable", ".elf", kExecutablesGroup, kExecutableMime},
    {BuiltinFormat::elfRelocatable, "ELF Relocatable file", ".elf", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::elfSharedObject, "ELF Shared Object file", ".elf", kExecutablesGroup,
     "application/x-sharedlib"},
    {BuiltinFormat::elfCore, "ELF Core file", ".elf", kExecutablesGroup, "application/x-core"},
    {BuiltinFormat::coffExecutable, "COFF executable", ".exe", kExecutablesGroup, kExecutableMime},
    {BuiltinFormat::coffObject, "COFF Object file", ".obj", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::coffPtxExecutable, "COFF PTX executable", ".exe", kExecutablesGroup,
     kExecutableMime},
    {BuiltinFormat::coffPtxObject, "COFF PTX Object file", ".obj", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::coffAixExecutable, "COFF AIX executable", ".exe", kExecutablesGroup,
     kExecutableMime},
    {BuiltinFormat::coffAixObject, "COFF AIX Object file", ".obj", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::omfObject, "OMF Object file", ".obj", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::dosCharacterDriver, "Dos Character Device Driver", ".sys", kExecutablesGroup,
     kDriverMime},
    {BuiltinFormat::dosBlockDriver, "Dos Block Device Driver", ".sys", kExecutablesGroup,
     kDriverMime},
    {BuiltinFormat::aoutObject, "a.out object file", ".o", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::aoutPureExecutable, "a.out pure executable", "", kExecutablesGroup,
     kExecutableMime},
    {BuiltinFormat::aoutDemandPagedExecutable, "a.out demand-paged executable", "",
     kExecutablesGroup, kExecutableMime},
    {BuiltinFormat::boutObject, "b.out object file", ".o", kExecutablesGroup, kObjectMime},
    {BuiltinFormat::textFile, "Text file", "", kDefaultGroup, "text/plain"},
    {BuiltinFormat::textFileDos, "Text file (DOS format)", "", kDefaultGroup, "text/plain"},
    {BuiltinFormat::textFileUnix, "Text file (UNIX format)", "", kDefaultGroup, "text/plain"},
    {BuiltinFormat::textFileMacintosh, "Text file (Macintosh format)", "", kDefaultGroup,
     "text/plain"},
    {BuiltinFormat::binaryFile, "Binary file", "", kDefaultGroup, "application/octet-stream"},
    {BuiltinFormat::emptyFile, "Empty file", "", kDefaultGroup, "application/x-empty"},
}};

// The enum indexes the table directly, so the two must list the formats in the same order.
constexpr bool catalogueFollowsEnumOrder() {
  for (std::size_t index = 0; index < kCatalogue.size(); ++index) {
    if (static_cast<std::size_t>(kCatalogue[index].format) != index) return false;
  }
  return true;
}
static_assert(catalogueFollowsEnumOrder());
static_assert(static_cast<std::size_t>(BuiltinFormat::emptyFile) + 1 == kBuiltinFormatCount);

std::vector<FormatRecord> buildCatalogue() {
  std::vector<FormatRecord> records;
  records.reserve(kCatalogue.size());
  for (const CatalogueRow& row : kCatalogue)
    records.emplace_back(row.name, row.extension, row.group, row.mime);
  return records;
}

}  // namespace

std::span<const FormatRecord> builtinRecords() {
  static const std::vector<FormatRecord> records = buildCatalogue();
  return records;
}

const FormatRecord& builtinRecord(BuiltinFormat format) {
  return builtinRecords()[static_cast<std::size_t>(format)];
}

}  // namespace zeph
