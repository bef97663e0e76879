/*
 * Checks the built-in format records against tables written out here. The forty-one records must
 * come in registration order, and each must be reached through builtinRecord at the same address
 * it has in builtinRecords(), with its name, extension and group. Group 1 is the leading
 * kBuiltinExecutableCount records and no others, and no built-in record carries patterns, extents
 * or the last-list mark. A second table holds the MIME type of a sample of records, and every
 * record's type must be canonical. The records are made once, so their addresses stay fixed
 * between calls.
 */
#include "identify/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <string_view>

#include "formats/mime_type.h"

namespace zeph {
namespace {

// One expected record: its enum value, display name and extension, which is empty where the format
// has none.
struct CatalogueCase {
  BuiltinFormat format;
  std::string_view name;
  std::string_view extension;
};

// Written out again here, independently of the catalogue's own table, so a slip in either shows.
constexpr CatalogueCase kExpected[] = {
    {BuiltinFormat::dosExecutable, "DOS executable", ".exe"},
    {BuiltinFormat::oldPharLapExecutable, "Old Phar Lap executable", ".exp"},
    {BuiltinFormat::pharLapRexExecutable, "Phar Lap REX executable", ".rex"},
    {BuiltinFormat::mzDeviceDriver, "MZ DOS Device driver", ".sys"},
    {BuiltinFormat::neExecutable, "16bit NE executable", ".exe"},
    {BuiltinFormat::neLibrary, "16bit NE library", ".dll"},
    {BuiltinFormat::windowsExecutable, "Windows executable", ".exe"},
    {BuiltinFormat::windowsLibrary, "Windows library", ".dll"},
    {BuiltinFormat::pharLapTntExecutable, "Phar Lap TNT executable", ".exe"},
    {BuiltinFormat::pharLapTntLibrary, "Phar Lap TNT library", ".dll"},
    {BuiltinFormat::leExecutable, "32bit LE executable", ".exe"},
    {BuiltinFormat::leLibrary, "32bit LE library", ".vxd"},
    {BuiltinFormat::lxExecutable, "32bit LX executable", ".exe"},
    {BuiltinFormat::lxLibrary, "32bit LX library", ".dll"},
    {BuiltinFormat::leCollection, "Collection of LE executables", ".exe"},
    {BuiltinFormat::hpLxExecutable, "HP 100LX/200LX executable", ".exm"},
    {BuiltinFormat::pharLap286Executable, "Phar Lap 286 executable", ".exp"},
    {BuiltinFormat::pharLap386Executable, "Phar Lap 386 executable", ".exp"},
    {BuiltinFormat::elfExecutable, "ELF executable", ".elf"},
    {BuiltinFormat::elfRelocatable, "ELF Relocatable file", ".elf"},
    {BuiltinFormat::elfSharedObject, "ELF Shared Object file", ".elf"},
    {BuiltinFormat::elfCore, "ELF Core file", ".elf"},
    {BuiltinFormat::coffExecutable, "COFF executable", ".exe"},
    {BuiltinFormat::coffObject, "COFF Object file", ".obj"},
    {BuiltinFormat::coffPtxExecutable, "COFF PTX executable", ".exe"},
    {BuiltinFormat::coffPtxObject, "COFF PTX Object file", ".obj"},
    {BuiltinFormat::coffAixExecutable, "COFF AIX executable", ".exe"},
    {BuiltinFormat::coffAixObject, "COFF AIX Object file", ".obj"},
    {BuiltinFormat::omfObject, "OMF Object file", ".obj"},
    {BuiltinFormat::dosCharacterDriver, "Dos Character Device Driver", ".sys"},
    {BuiltinFormat::dosBlockDriver, "Dos Block Device Driver", ".sys"},
    {BuiltinFormat::aoutObject, "a.out object file", ".o"},
    {BuiltinFormat::aoutPureExecutable, "a.out pure executable", ""},
    {BuiltinFormat::aoutDemandPagedExecutable, "a.out demand-paged executable", ""},
    {BuiltinFormat::boutObject, "b.out object file", ".o"},
    {BuiltinFormat::textFile, "Text file", ""},
    {BuiltinFormat::textFileDos, "Text file (DOS format)", ""},
    {BuiltinFormat::textFileUnix, "Text file (UNIX format)", ""},
    {BuiltinFormat::textFileMacintosh, "Text file (Macintosh format)", ""},
    {BuiltinFormat::binaryFile, "Binary file", ""},
    {BuiltinFormat::emptyFile, "Empty file", ""},
};

TEST(BuiltinCatalogue, HoldsTheFortyOneRecordsInRegistrationOrder) {
  std::span<const FormatRecord> records = builtinRecords();
  // Both this table and kBuiltinFormatCount must match the catalogue's size, so adding a format
  // without updating either one fails here.
  ASSERT_EQ(records.size(), std::size(kExpected));
  ASSERT_EQ(records.size(), kBuiltinFormatCount);
  // The loop walks by index, so the order of kExpected is the order builtinRecords() must have.
  for (std::size_t index = 0; index < records.size(); ++index) {
    const CatalogueCase& expected = kExpected[index];
    SCOPED_TRACE(expected.name);
    const FormatRecord& record = builtinRecord(expected.format);
    // builtinRecord must return the span's own element; equal addresses rule out a copy.
    EXPECT_EQ(&record, &records[index]);
    EXPECT_EQ(record.nameText(), expected.name);
    EXPECT_EQ(record.extensionText(), expected.extension);
    // Group depends only on position: records before kBuiltinExecutableCount are group 1, and the
    // rest are group 0.
    EXPECT_EQ(record.group, index < kBuiltinExecutableCount ? 1 : 0);
    // Built-in records hold no patterns, extents or last-list mark.
    EXPECT_EQ(record.patternCount, 0);
    EXPECT_EQ(record.optionalCount, 0);
    EXPECT_EQ(record.headExtent, 0);
    EXPECT_EQ(record.tailExtent, 0);
    EXPECT_FALSE(record.inLastList);
  }
}

// Written out here as well; ELF files get the type of their header's kind.
TEST(BuiltinCatalogue, EveryRecordHasItsMimeType) {
  struct MimeCase {
    BuiltinFormat format;
    std::string_view mime;
  };
  // A sample, not every record; records absent here are checked only for a canonical type below.
  constexpr MimeCase kMimeTypes[] = {
      {BuiltinFormat::dosExecutable, "application/x-ms-dos-executable"},
      {BuiltinFormat::neLibrary, "application/x-ms-ne-executable"},
      {BuiltinFormat::windowsExecutable, "application/vnd.microsoft.portable-executable"},
      {BuiltinFormat::windowsLibrary, "application/vnd.microsoft.portable-executable"},
      {BuiltinFormat::lxLibrary, "application/x-ms-dos-executable"},
      {BuiltinFormat::dosBlockDriver, "application/x-dosdriver"},
      {BuiltinFormat::elfExecutable, "application/x-executable"},
      {BuiltinFormat::elfRelocatable, "application/x-object"},
      {BuiltinFormat::elfSharedObject, "application/x-sharedlib"},
      {BuiltinFormat::elfCore, "application/x-core"},
      {BuiltinFormat::coffAixObject, "application/x-object"},
      {BuiltinFormat::aoutDemandPagedExecutable, "application/x-executable"},
      {BuiltinFormat::textFile, "text/plain"},
      {BuiltinFormat::textFileMacintosh, "text/plain"},
      {BuiltinFormat::binaryFile, "application/octet-stream"},
      {BuiltinFormat::emptyFile, "application/x-empty"},
  };
  for (const MimeCase& expected : kMimeTypes) {
    EXPECT_EQ(builtinRecord(expected.format).mime, expected.mime)
        << builtinRecord(expected.format).nameText();
  }
  // The canonical check covers the records the sample leaves out.
  for (const FormatRecord& record : builtinRecords()) {
    EXPECT_TRUE(isCanonicalMimeType(record.mime)) << record.nameText();
  }
}

TEST(BuiltinCatalogue, ExecutableCountIsTheSizeOfGroupOne) {
  std::size_t executables = 0;
  // Counts records of group 1. Together with the positional check, this makes the executables
  // exactly the leading records.
  for (const FormatRecord& record : builtinRecords()) executables += record.group == 1;
  EXPECT_EQ(executables, kBuiltinExecutableCount);
}

TEST(BuiltinCatalogue, RecordsAreCreatedOnceAndKeepTheirAddresses) {
  const FormatRecord* first = &builtinRecord(BuiltinFormat::emptyFile);
  // Two calls return the same data pointer, so the span is not rebuilt on each call.
  EXPECT_EQ(builtinRecords().data(), builtinRecords().data());
  EXPECT_EQ(first, &builtinRecord(BuiltinFormat::emptyFile));
}

}  // namespace
}  // namespace zeph
