/*
 * Checks the catalogue's building blocks against fixed values. FormatRecord cuts its name and
 * extension to fixed fields, and writeRecordHeader and readRecordHeader carry its 47-byte
 * little-endian header. Its pattern count and optional count decide which patterns take part in a
 * match. ByteReader's failures are sticky. FormatCatalogue keeps two default groups, looks up
 * source files, matches group names case-insensitively in a table of at most 256 entries, and
 * keeps the order of its anchor lists. IdentifyBuffers takes its sizes from the catalogue, with
 * minimums. Each test builds its own catalogue or record, so no state passes between tests.
 */
#include "formats/format_catalogue.h"
#include "identify/identify_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace zeph {
namespace {

// Gives a record one filled slot and a pattern count of 1, so the record has a pattern in use; the
// slot's contents are not examined by the tests that use it.
std::unique_ptr<FormatRecord> recordWithOnePattern(std::string_view name) {
  auto record = std::make_unique<FormatRecord>(name, ".x", 0);
  record->patterns[0].body = PatternBody(2, 1);
  record->patternCount = 1;
  return record;
}

// A 40-character name keeps 31 characters and a 10-character extension keeps 7, one byte fewer
// than the 32-byte and 8-byte fields the header test places them in. A new record has no patterns
// in use, zero extents and empty slots.
TEST(FormatRecord, CutsNameAndExtensionToTheirFields) {
  FormatRecord record(std::string(40, 'n'), "abcdefghij", 3);
  EXPECT_EQ(record.nameText(), std::string(31, 'n'));
  EXPECT_EQ(record.extensionText(), "abcdefg");
  EXPECT_EQ(record.group, 3);
  EXPECT_EQ(record.patternCount, 0);
  EXPECT_EQ(record.headExtent, 0);
  for (const PatternRecord& slot : record.patterns) EXPECT_TRUE(slot.body.empty());
}

TEST(FormatRecord, HeaderIsWrittenFieldByFieldLittleEndian) {
  FormatRecord record("Foo", ".foo", 5);
  record.headExtent = 0x0102;
  record.tailExtent = 0x0304;
  record.patternCount = 2;
  record.optionalCount = 1;
  ByteWriter out;
  writeRecordHeader(out, record);
  const std::string& bytes = out.data();
  ASSERT_EQ(bytes.size(), kRecordHeaderSize);
  EXPECT_EQ(bytes.substr(0, 4), std::string("Foo\0", 4));
  EXPECT_EQ(bytes.substr(32, 5), std::string(".foo\0", 5));
  // From offset 40, headExtent 0x0102 is written as 02 01 and tailExtent as 04 03, followed by
  // patternCount, optionalCount and group at one byte each. The total is 40 + 7 = 47 bytes.
  EXPECT_EQ(bytes.substr(40), std::string("\x02\x01\x04\x03\x02\x01\x05", 7));

  // The copy starts empty, so every field checked after the read must have come from the bytes.
  FormatRecord copy("", "", 0);
  ByteReader in({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  readRecordHeader(in, copy);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(copy.nameText(), "Foo");
  EXPECT_EQ(copy.extensionText(), ".foo");
  EXPECT_EQ(copy.headExtent, 0x0102);
  EXPECT_EQ(copy.tailExtent, 0x0304);
  EXPECT_EQ(copy.optionalCount, 1);
  EXPECT_EQ(copy.group, 5);
}

// Which patterns decide a match and how many of them must match, for every shape a record may
// arrive in: from the compiler (an optional count up to 255), from a datafile, or built by hand.
TEST(FormatRecord, PatternsInUseAndMandatoryCountKeepToTheRecord) {
  // Shows the rule the table encodes: a count from 1 to 8 puts that many slots in use, and any
  // other count puts none in use. The mandatory count is the pattern count less the optional
  // count, raised to at least 1. For example, {3,3} gives 3 − 3 = 0, raised to 1, and {9,0} gives
  // 0 and 0.
  struct Case {
    int patternCount;
    int optionalCount;
    std::size_t inUse;
    std::size_t mandatory;
  };
  const Case cases[] = {
      {0, 0, 0, 0}, {0, 255, 0, 0}, {1, 0, 1, 1}, {1, 1, 1, 1},   {2, 0, 2, 2},
      {2, 1, 2, 1}, {3, 1, 3, 2},   {3, 2, 3, 1}, {3, 3, 3, 1},   {3, 255, 3, 1},
      {8, 0, 8, 8}, {8, 7, 8, 1},   {9, 0, 0, 0}, {255, 1, 0, 0},
  };
  for (const Case& c : cases) {
    FormatRecord record("F", ".f", 0);
    record.patternCount = static_cast<std::uint8_t>(c.patternCount);
    record.optionalCount = static_cast<std::uint8_t>(c.optionalCount);
    std::span<const PatternRecord> inUse = record.patternsInUse();
    EXPECT_EQ(inUse.size(), c.inUse) << c.patternCount << "/" << c.optionalCount;
    if (!inUse.empty()) {
      // A non-empty span in use always starts at the record's first slot.
      EXPECT_EQ(inUse.data(), record.patterns.data());
    }
    EXPECT_EQ(record.mandatoryCount(), c.mandatory) << c.patternCount << "/" << c.optionalCount;
  }
}

// The u16 read is little-endian, so bytes 1 and 2 give 0x0201. A failed read returns 0 and sets
// the failure, and every later read also returns 0, even the u8 that one remaining byte could have
// satisfied.
TEST(ByteReader, FailureIsStickyAndYieldsZeros) {
  const std::uint8_t bytes[] = {1, 2, 3};
  ByteReader in(bytes);
  EXPECT_EQ(in.u16(), 0x0201);
  EXPECT_EQ(in.u16(), 0);  // one byte left: fails
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.u8(), 0);  // the remaining byte is not handed out after a failure
}

// Group 0 is unnamed with attribute 7, and group 1 is "Executables" with attribute 10. Added
// groups therefore start at index 2.
TEST(FormatCatalogue, FreshCatalogueHoldsTheTwoDefaultGroups) {
  FormatCatalogue catalogue;
  ASSERT_EQ(catalogue.groups.size(), 2u);
  EXPECT_EQ(catalogue.groups[0].nameText(), "");
  EXPECT_EQ(catalogue.groups[0].attribute, 7);
  EXPECT_EQ(catalogue.groups[1].nameText(), "Executables");
  EXPECT_EQ(catalogue.groups[1].attribute, 10);
  EXPECT_EQ(catalogue.formatCount(), 0u);
}

// Adding the same name twice leaves the later time (7) as the one found. Lookup is case-sensitive,
// unlike group lookup.
TEST(FormatCatalogue, SourceFilesAreFoundByTheirExactName) {
  FormatCatalogue catalogue;
  catalogue.addSourceFile("main.pat", 42);
  catalogue.addSourceFile("main.pat", 7);
  EXPECT_EQ(catalogue.findSourceFile("main.pat"), FileTime{7});
  EXPECT_EQ(catalogue.findSourceFile("MAIN.PAT"), std::nullopt);
}

// An index with no group behind it, such as 3 or 255 when only 0 to 2 exist, takes group 0's
// attribute 7.
TEST(FormatCatalogue, GroupAttributeFallsBackToGroupZero) {
  FormatCatalogue catalogue;
  catalogue.findOrAddGroup("Images", 14);
  EXPECT_EQ(catalogue.groupAttribute(2), 14);
  EXPECT_EQ(catalogue.groupAttribute(1), 10);
  EXPECT_EQ(catalogue.groupAttribute(3), 7);
  EXPECT_EQ(catalogue.groupAttribute(255), 7);
}

TEST(FormatCatalogue, ListsKeepDeclarationOrder) {
  FormatCatalogue catalogue;
  catalogue.appendFormat(AnchorList::end, recordWithOnePattern("first"));
  catalogue.appendFormat(AnchorList::end, recordWithOnePattern("second"));
  ASSERT_EQ(catalogue.endList.size(), 2u);
  EXPECT_EQ(catalogue.endList[0]->nameText(), "first");
  EXPECT_EQ(catalogue.endList[1]->nameText(), "second");
}

// A name that matches an existing group regardless of case returns that group's index and leaves
// its first attribute unchanged: the 3 and the 9 are ignored. Names are cut to 31 characters
// before comparing, so 35 'g's find the group made from 40.
TEST(FormatCatalogue, FindOrAddGroupMatchesNamesWithoutCaseAndKeepsAttribute) {
  FormatCatalogue catalogue;
  EXPECT_EQ(catalogue.findOrAddGroup("EXECUTABLES", 3), 1);
  EXPECT_EQ(catalogue.groups[1].attribute, 10);
  EXPECT_EQ(catalogue.findOrAddGroup("Images", 14), 2);
  EXPECT_EQ(catalogue.findOrAddGroup("images", 9), 2);
  EXPECT_EQ(catalogue.groups[2].attribute, 14);
  EXPECT_EQ(catalogue.findOrAddGroup(std::string(40, 'g'), 1), 3);
  EXPECT_EQ(catalogue.groups[3].nameText(), std::string(31, 'g'));
  EXPECT_EQ(catalogue.findOrAddGroup(std::string(35, 'g'), 2), 3);  // same name once cut
}

// A group's name field is stored as it is in memory, and is zero-filled after the terminator
// whatever the text held after a NUL.
TEST(FormatCatalogue, GroupNameFieldIsZeroFilledAfterItsTerminator) {
  // The whole 32-byte field is compared, so a NUL inside the given text ends the name, and nothing
  // after that NUL may remain in the field.
  struct Case {
    std::string given;
    std::string stored;
  };
  for (const Case& c :
       {Case{"Images", "Images"}, Case{std::string("Ima\0ges", 7), "Ima"},
        Case{std::string("\0hidden", 7), ""}, Case{std::string(40, 'g'), std::string(31, 'g')}}) {
    SCOPED_TRACE(c.stored);
    FormatCatalogue catalogue;
    int index = catalogue.findOrAddGroup(c.given, 14);
    ASSERT_GE(index, 0);
    std::array<char, kGroupNameSize> expected{};
    std::copy(c.stored.begin(), c.stored.end(), expected.begin());
    EXPECT_EQ(catalogue.groups[static_cast<std::size_t>(index)].name, expected);
  }
}

// The two defaults plus indices 2 through 255 fill the table. The next new name gets -1 and the
// size stays at 256, while a name already in the full table is still found.
TEST(FormatCatalogue, GroupTableStopsAt256Entries) {
  FormatCatalogue catalogue;
  for (int index = 2; index < 256; ++index) {
    ASSERT_EQ(catalogue.findOrAddGroup("group" + std::to_string(index), 1), index);
  }
  EXPECT_EQ(catalogue.findOrAddGroup("one too many", 1), -1);
  EXPECT_EQ(catalogue.groups.size(), 256u);
  EXPECT_EQ(catalogue.findOrAddGroup("group7", 1), 7);
}

// The head buffer is at least 128 and the tail at least 32, and larger catalogue sizes are used as
// given. For example, {50,10} becomes {128,32}, while {4096,65536} stays as it is.
TEST(IdentifyBuffers, SizedForTheCatalogueWithTheMinimums) {
  struct Case {
    std::uint32_t head, tail, expectedHead, expectedTail;
  };
  for (const Case& c : {Case{0, 0, 128, 32}, Case{256, 64, 256, 64}, Case{50, 10, 128, 32},
                        Case{128, 32, 128, 32}, Case{4096, 65536, 4096, 65536}}) {
    FormatCatalogue catalogue;
    catalogue.headBufferSize = c.head;
    catalogue.tailBufferSize = c.tail;
    IdentifyBuffers buffers(catalogue);
    EXPECT_EQ(buffers.head.size(), c.expectedHead);
    EXPECT_EQ(buffers.tail.size(), c.expectedTail);
  }
}

}  // namespace
}  // namespace zeph
