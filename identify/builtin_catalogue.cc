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
};

// Names and extensions are what the user sees on a result line.
constexpr std::array<CatalogueRow, kBuiltinFormatCount> kCatalogue{{
    {BuiltinFormat::dosExecutable, "DOS executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::oldPharLapExecutable, "Old Phar Lap executable", ".exp", kExecutablesGroup},
    {BuiltinFormat::pharLapRexExecutable, "Phar Lap REX executable", ".rex", kExecutablesGroup},
    {BuiltinFormat::mzDeviceDriver, "MZ DOS Device driver", ".sys", kExecutablesGroup},
    {BuiltinFormat::neExecutable, "16bit NE executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::neLibrary, "16bit NE library", ".dll", kExecutablesGroup},
    {BuiltinFormat::windowsExecutable, "Windows executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::windowsLibrary, "Windows library", ".dll", kExecutablesGroup},
    {BuiltinFormat::pharLapTntExecutable, "Phar Lap TNT executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::pharLapTntLibrary, "Phar Lap TNT library", ".dll", kExecutablesGroup},
    {BuiltinFormat::leExecutable, "32bit LE executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::leLibrary, "32bit LE library", ".vxd", kExecutablesGroup},
    {BuiltinFormat::lxExecutable, "32bit LX executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::lxLibrary, "32bit LX library", ".dll", kExecutablesGroup},
    {BuiltinFormat::leCollection, "Collection of LE executables", ".exe", kExecutablesGroup},
    {BuiltinFormat::hpLxExecutable, "HP 100LX/200LX executable", ".exm", kExecutablesGroup},
    {BuiltinFormat::pharLap286Executable, "Phar Lap 286 executable", ".exp", kExecutablesGroup},
    {BuiltinFormat::pharLap386Executable, "Phar Lap 386 executable", ".exp", kExecutablesGroup},
    {BuiltinFormat::elfExecutable, "ELF executable", ".elf", kExecutablesGroup},
    {BuiltinFormat::elfRelocatable, "ELF Relocatable file", ".elf", kExecutablesGroup},
    {BuiltinFormat::elfSharedObject, "ELF Shared Object file", ".elf", kExecutablesGroup},
    {BuiltinFormat::elfCore, "ELF Core file", ".elf", kExecutablesGroup},
    {BuiltinFormat::coffExecutable, "COFF executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::coffObject, "COFF Object file", ".obj", kExecutablesGroup},
    {BuiltinFormat::coffPtxExecutable, "COFF PTX executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::coffPtxObject, "COFF PTX Object file", ".obj", kExecutablesGroup},
    {BuiltinFormat::coffAixExecutable, "COFF AIX executable", ".exe", kExecutablesGroup},
    {BuiltinFormat::coffAixObject, "COFF AIX Object file", ".obj", kExecutablesGroup},
    {BuiltinFormat::omfObject, "OMF Object file", ".obj", kExecutablesGroup},
    {BuiltinFormat::dosCharacterDriver, "Dos Character Device Driver", ".sys", kExecutablesGroup},
    {BuiltinFormat::dosBlockDriver, "Dos Block Device Driver", ".sys", kExecutablesGroup},
    {BuiltinFormat::aoutObject, "a.out object file", ".o", kExecutablesGroup},
    {BuiltinFormat::aoutPureExecutable, "a.out pure executable", "", kExecutablesGroup},
    {BuiltinFormat::aoutDemandPagedExecutable, "a.out demand-paged executable", "",
     kExecutablesGroup},
    {BuiltinFormat::boutObject, "b.out object file", ".o", kExecutablesGroup},
    {BuiltinFormat::textFile, "Text file", "", kDefaultGroup},
    {BuiltinFormat::textFileDos, "Text file (DOS format)", "", kDefaultGroup},
    {BuiltinFormat::textFileUnix, "Text file (UNIX format)", "", kDefaultGroup},
    {BuiltinFormat::textFileMacintosh, "Text file (Macintosh format)", "", kDefaultGroup},
    {BuiltinFormat::binaryFile, "Binary file", "", kDefaultGroup},
    {BuiltinFormat::emptyFile, "Empty file", "", kDefaultGroup},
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
    records.emplace_back(row.name, row.extension, row.group);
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
