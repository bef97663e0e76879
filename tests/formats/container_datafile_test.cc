// The datafile's container layout: written only for catalogues with container requirements,
// read back field for field, and held to the requirement checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"
#include "patterns/property_line.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// Only takes over DatafileRoundTrip, so these tests save and load through its temporary directory.
class ContainerDatafileTest : public DatafileRoundTrip {};

// Three start records carry requirements: two zip-member ones and one OLE2 class. The record at
// index 2 carries none, so the saved file holds both kinds of record side by side.
FormatCatalogue containerCatalogue() {
  FormatCatalogue catalogue;
  catalogue.appendFormat(
      AnchorList::start,
      compileFormat("Docm", {"0:4 = \"PK\" 03 04",
                             "zip_member = \"[Content_Types].xml\" 0..4000:\"macroEnabled\"",
                             "zip_member = \"word/\""}));
  catalogue.appendFormat(
      AnchorList::start,
      compileFormat("Msi", {"0:8 = D0 CF 11 E0 A1 B1 1A E1",
                            "ole2_class = 000C1084-0000-0000-C000-000000000046"}));
  catalogue.appendFormat(AnchorList::start, compileFormat("Plain", {"0:2 = \"MZ\""}));
  catalogue.appendFormat(
      AnchorList::start,
      compileFormat("Xlsx", {"0:4 = \"PK\" 03 04",
                             "zip_member = \"[Content_Types].xml\" *:\"sheet.main+xml\""}));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  return catalogue;
}

TEST_F(ContainerDatafileTest, RequirementsRoundTripInTheContainerLayout) {
  FormatCatalogue original = containerCatalogue();
  std::string saved = save(original);
  // Bytes 8 to 11 are the version as a little-endian u32, and it depends on what the catalogue
  // needs. Here it is 0x00020002; the last test shows 0x00010003, 0x00020000 and 0x00020001 for
  // other catalogues.
  EXPECT_EQ(saved.substr(8, 4), std::string("\x02\x00\x02\x00", 4));
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  // Saving the loaded catalogue again must give the same bytes, so the load can neither drop nor
  // reorder a requirement.
  EXPECT_EQ(save(*loaded), saved);
  for (std::size_t index = 0; index < original.startList.size(); ++index) {
    EXPECT_EQ(loaded->startList[index]->requirements, original.startList[index]->requirements);
  }
  // The record without requirements comes back with an empty list rather than one borrowed from a
  // neighbour.
  EXPECT_TRUE(loaded->startList[2]->requirements.empty());
}

// A damaged requirement that keeps the file's shape must still be refused by the checks.
TEST_F(ContainerDatafileTest, DamagedRequirementsAreRefusedEvenWithARightChecksum) {
  FormatCatalogue catalogue;
  catalogue.appendFormat(AnchorList::start,
                         compileFormat("Z", {"0:2 = \"PK\"", "zip_member = \"a\""}));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  std::string saved = save(catalogue);
  // header 32, group count 1, block 8, record 47, pattern entry 10 + 2, an empty MIME type's
  // length, then the requirements: count, kind, first, span, name length, name, bytes length; then
  // the checksum.
  const std::size_t requirements = 32 + 1 + 8 + kRecordHeaderSize + 12 + 1;
  // After the count come the kind (1 byte), first (4), span (4), name length (1), the one-byte
  // name "a" and the bytes length (1). So offset requirements + 1 is the kind, + 2 to + 5 is
  // first, and + 10 is the name length.
  ASSERT_EQ(saved.size(), requirements + 1 + 1 + 4 + 4 + 1 + 1 + 1 + kChecksumSize);
  ASSERT_TRUE(load(saved).has_value());
  // Writing 0x01 at requirements + 4 sets the third little-endian byte of `first`, turning 0 into
  // 0x00010000 (65536). A 0 at requirements + 10 leaves the name empty.
  const std::pair<const char*, std::pair<std::size_t, std::uint8_t>> damages[] = {
      {"unknown kind", {requirements + 1, 9}},
      {"kind of another family than a member's needs", {requirements + 1, 3}},
      {"content beyond what is inflated", {requirements + 4, 0x01}},
      {"empty name", {requirements + 10, 0}},
      {"count above eight", {requirements, 9}},
  };
  for (const auto& [label, damage] : damages) {
    SCOPED_TRACE(label);
    std::string damaged = saved;
    damaged[damage.first] = static_cast<char>(damage.second);
    // withChecksum recomputes the trailing CRC-32C, so the checksum cannot be what refuses the
    // file; only the requirement checks can.
    EXPECT_FALSE(load(withChecksum(damaged)).has_value());
  }
}

// A content window ends within what is inflated; one that means anywhere in it starts at 0.
TEST(RequirementChecks, ContentWindowsEndWithinWhatIsReadUnlessTheyMeanAnywhere) {
  // The fields are kind, first, span, name and bytes. The 2-byte "xy" in a window from 0 spanning
  // kMaxMemberContent - 2 ends exactly at kMaxMemberContent, so it is kept; one more byte of span
  // ends past it, so it is refused. kAnyOffset is accepted only with a window that starts at 0.
  const std::pair<ContainerRequirement, bool> cases[] = {
      {{RequirementKind::zipMember, 0, kAnyOffset, "a", "x"}, true},
      {{RequirementKind::zipMember, 4, kAnyOffset, "a", "x"}, false},
      {{RequirementKind::zipMember, 0, kMaxMemberContent - 2, "a", "xy"}, true},
      {{RequirementKind::zipMember, 0, kMaxMemberContent - 1, "a", "xy"}, false},
  };
  for (const auto& [requirement, kept] : cases) {
    SCOPED_TRACE(::testing::Message() << requirement.first << ".." << requirement.span);
    // An empty violation text means the requirement list was accepted.
    EXPECT_EQ(requirementsViolation({requirement}).empty(), kept);
  }
}

// Both fields in one record: the MIME type first, then the requirements, each read back where the
// other expects none.
TEST_F(ContainerDatafileTest, MimeTypeAndRequirementsShareARecord) {
  FormatCatalogue original = containerCatalogue();
  original.startList[0]->mime = "application/vnd.ms-word.document.macroenabled.12";
  original.startList[2]->mime = "application/x-dosexec";
  std::string saved = save(original);
  EXPECT_EQ(saved.substr(8, 4), std::string("\x02\x00\x02\x00", 4));
  const std::string mime = original.startList[0]->mime;
  std::size_t at = saved.find(mime);
  ASSERT_NE(at, std::string::npos);
  // The byte before the MIME text is its length, written as a short text with a one-byte length.
  EXPECT_EQ(static_cast<std::uint8_t>(saved[at - 1]), mime.size());
  // The value 2 here is the first record's two zip-member requirements.
  EXPECT_EQ(saved[at + mime.size()], 2) << "the requirement count follows the MIME type";
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(save(*loaded), saved);
  for (std::size_t index = 0; index < original.startList.size(); ++index) {
    EXPECT_EQ(loaded->startList[index]->mime, original.startList[index]->mime);
    EXPECT_EQ(loaded->startList[index]->requirements, original.startList[index]->requirements);
  }
}

TEST_F(ContainerDatafileTest, CatalogueWithoutRequirementsKeepsItsLayout) {
  FormatCatalogue plain;
  plain.appendFormat(AnchorList::start, compileFormat("Plain", {"0:2 = \"MZ\""}));
  plain.headBufferSize = 128;
  plain.tailBufferSize = 32;
  // Without MIME types, searched offsets or requirements the version stays 0x00010003. A searched
  // window such as 0..64 gives 0x00020000, and a MIME type gives 0x00020001.
  EXPECT_EQ(save(plain).substr(8, 4), std::string("\x03\x00\x01\x00", 4));
  FormatCatalogue searched;
  searched.appendFormat(AnchorList::start, compileFormat("Pdf", {"0..64:5 = \"%PDF-\""}));
  searched.headBufferSize = 128;
  searched.tailBufferSize = 32;
  EXPECT_EQ(save(searched).substr(8, 4), std::string("\x00\x00\x02\x00", 4));
  FormatCatalogue typed;
  typed.appendFormat(AnchorList::start, compileFormat("Pdf", {"0:5 = \"%PDF-\""}));
  typed.appendFormat(AnchorList::start, compileFormat("Plain", {"0:2 = \"MZ\""}));
  typed.startList[0]->mime = "application/pdf";
  typed.headBufferSize = 128;
  typed.tailBufferSize = 32;
  EXPECT_EQ(save(typed).substr(8, 4), std::string("\x01\x00\x02\x00", 4));
}

}  // namespace
}  // namespace zeph
