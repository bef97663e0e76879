// The datafile's search layout: written only for catalogues with windows or wildcards, checked
// whole by its CRC-32C before anything else, and held to every record check in its new fields.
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

// Adds nothing to DatafileRoundTrip; the tests below use its save and load members to turn a
// catalogue into file bytes and back.
class SearchDatafileTest : public DatafileRoundTrip {};

// Pins crc32c to fixed results: an empty input gives zero, and the nine ASCII digits give the
// usual CRC-32C check value. The search layout ends in this checksum, so these values keep it
// steady.
TEST(Crc32c, KnownValues) {
  EXPECT_EQ(crc32c(bytesOf("")), 0x00000000u);
  EXPECT_EQ(crc32c(bytesOf("123456789")), 0xE3069283u);
  EXPECT_EQ(crc32c(bytesOf(std::string(32, '\0'))), 0x8A9136AAu);
}

// One format in each of the three lists, with windows in the end and last lists and wildcards in
// the start list, so every list is written in the search layout.
TEST_F(SearchDatafileTest, AllListsRoundTripInTheSearchLayout) {
  FormatCatalogue original;
  original.findOrAddGroup("Documents", 11);
  auto pdf = compileFormat("Pdf", {"0..1024:5 = \"%PDF-\"", "-1024..-5:5 = \"%%EOF\""});
  pdf->group = 2;
  original.appendFormat(AnchorList::end, std::move(pdf));
  original.appendFormat(AnchorList::start, compileFormat("Wild", {"4:4 = 41 ?? ?? 44 | 45??+"}));
  original.appendFormat(AnchorList::start, compileFormat("Fixed", {"0:2 = \"MZ\""}));
  auto last = compileFormat("Late", {"0..63:4 = \"<svg\"", "-40..-6:6 = \"</svg>\""});
  last->inLastList = true;
  original.appendFormat(AnchorList::last, std::move(last));
  original.headBufferSize = 2048;
  original.tailBufferSize = 1024;

  std::string saved = save(original);
  // Bytes 8 to 11 hold the layout version little-endian: 00 00 02 00 reads 0x00020000, the search
  // layout.
  EXPECT_EQ(saved.substr(8, 4), std::string("\x00\x00\x02\x00", 4));
  // The last four bytes are the CRC-32C of every byte before them, so the checksum covers the
  // whole file except itself.
  EXPECT_EQ(loadU32(bytesOf(saved).data() + saved.size() - 4),
            crc32c(bytesOf(saved).first(saved.size() - 4)));

  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  // Every stored field is written again, so equal bytes mean equal catalogues.
  EXPECT_EQ(save(*loaded), saved);
  // Pdf went into the end list. Its first pattern 0..1024 keeps offset 0 and a span of 1024 - 0 =
  // 1024.
  const PatternRecord& pdfStart = loaded->endList[0]->patterns[0];
  EXPECT_EQ(pdfStart.offset, 0);
  EXPECT_EQ(pdfStart.windowSpan, 1024);
  const PatternBody& wild = loaded->startList[0]->patterns[0].body;
  ASSERT_TRUE(wild.masked());
  EXPECT_EQ(std::vector<std::uint8_t>(wild.mask().begin(), wild.mask().end()),
            (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0}));
}

// A window whose first and last offsets are equal is not a search feature, so the file keeps the
// older layout.
TEST_F(SearchDatafileTest, CatalogueWithoutTheFeaturesKeepsTheOlderLayout) {
  FormatCatalogue catalogue;
  // A window of one offset is a fixed pattern.
  catalogue.appendFormat(AnchorList::start, compileFormat("One", {"4..4:2 = 4142"}));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  std::string saved = save(catalogue);
  // 03 00 01 00 read little-endian is version 0x00010003, the older layout.
  EXPECT_EQ(saved.substr(8, 4), std::string("\x03\x00\x01\x00", 4));
  // header 32, no files, group count 1, block 8, record 47, one 7-byte entry and 2 bytes: no
  // checksum.
  EXPECT_EQ(saved.size(), 32u + 1 + 8 + 47 + 7 + 2);
  // The older layout has no checksum and must still load.
  EXPECT_TRUE(load(saved).has_value());
}

// One start record "0..10:3 = 41 ?? 43", and where each of its fields lies in the file.
struct SmallFile {
  // Start of the first pattern's fields: the 32-byte header, one byte, the 8-byte group block and
  // the record header. The fields then follow in order: offset (4 bytes), length (2), alternative
  // count (1), window span (2), flags (1), the three pattern bytes and their three mask bytes,
  // then the checksum.
  static constexpr std::size_t kPattern = 32 + 1 + 8 + kRecordHeaderSize;
  static constexpr std::size_t kOffset = kPattern;
  static constexpr std::size_t kLength = kPattern + 4;
  static constexpr std::size_t kAlternatives = kPattern + 6;
  static constexpr std::size_t kSpan = kPattern + 7;
  static constexpr std::size_t kFlags = kPattern + 9;
  static constexpr std::size_t kBytes = kPattern + 10;
  static constexpr std::size_t kMask = kBytes + 3;
  static constexpr std::size_t kSize = kMask + 3 + kChecksumSize;
};

// Builds and saves a one-format catalogue. A format whose patterns reach the tail (tailExtent
// nonzero) goes to the end list, any other goes to the start list. The buffer sizes are those of
// the older-layout test.
std::string smallFile(SearchDatafileTest& test, const std::vector<std::string>& lines) {
  FormatCatalogue catalogue;
  auto format = compileFormat("S", lines);
  AnchorList list = format->tailExtent != 0 ? AnchorList::end : AnchorList::start;
  catalogue.appendFormat(list, std::move(format));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  return test.save(catalogue);
}

TEST_F(SearchDatafileTest, EverySingleByteChangeIsRefused) {
  std::string saved = smallFile(*this, {"0..10:3 = 41 ?? 43"});
  // Confirms the file matches the SmallFile positions before any byte is changed.
  ASSERT_EQ(saved.size(), SmallFile::kSize);
  ASSERT_TRUE(load(saved).has_value());
  for (std::size_t position = 0; position < saved.size(); ++position) {
    // Flips the lowest bit, the highest bit and all eight bits of each byte in turn, checksum
    // bytes included.
    for (std::uint8_t change : {0x01, 0x80, 0xFF}) {
      std::string damaged = saved;
      damaged[position] = static_cast<char>(damaged[position] ^ change);
      EXPECT_FALSE(load(damaged).has_value()) << "byte " << position << " ^ " << int{change};
    }
  }
  // A file one byte short or one byte long is refused as well.
  EXPECT_FALSE(load(saved.substr(0, saved.size() - 1)).has_value());
  EXPECT_FALSE(load(saved + '\0').has_value());
}

// One damage case: the pattern lines to compile, and the bytes to overwrite at SmallFile
// positions.
struct FieldDamage {
  std::string label;
  std::vector<std::string> lines;
  std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // position, new value
};

// With the checksum made right again, the record checks alone must refuse each damaged field.
TEST_F(SearchDatafileTest, DamagedNewFieldsAreRefusedEvenWithARightChecksum) {
  // The start window 0..10 for a 3-byte pattern has span 10 and headExtent 13. The end window
  // -10..-3 has span 7 and tailExtent 10.
  const std::vector<std::string> start = {"0..10:3 = 41 ?? 43"};
  const std::vector<std::string> end = {"-10..-3:3 = 41 ?? 43"};
  // A span of 11 makes the start window reach 11 + 3 = 14 bytes, past headExtent 13, and a high
  // span byte of 0xFF pushes it far beyond. For the end pattern, span 8 moves the last start to
  // -2, so its 3 bytes run one past the file's end. The low offset byte of -10 is 0xF6, and 0xF5
  // gives -11, beyond tailExtent 10. A mask byte must be 0 or 0xFF, at least one must be 0, and a
  // wildcard stores byte 0.
  const FieldDamage damages[] = {
      {"window beyond headExtent", start, {{SmallFile::kSpan, 11}}},
      {"window far beyond headExtent", start, {{SmallFile::kSpan + 1, 0xFF}}},
      {"end window past the end of the file", end, {{SmallFile::kSpan, 8}}},
      {"end window beyond tailExtent", end, {{SmallFile::kOffset, 0xF5}}},
      {"unknown flag", start, {{SmallFile::kFlags, 0x03}}},
      {"mask flag cleared", start, {{SmallFile::kFlags, 0x00}}},
      {"mask byte neither value", start, {{SmallFile::kMask + 1, 0x7F}}},
      {"mask without a wildcard", start, {{SmallFile::kMask + 1, 0xFF}}},
      {"wildcard holding a byte", start, {{SmallFile::kBytes + 1, 0x42}}},
      {"alternative of wildcards only",
       start,
       {{SmallFile::kMask, 0x00},
        {SmallFile::kMask + 2, 0x00},
        {SmallFile::kBytes, 0},
        {SmallFile::kBytes + 2, 0}}},
      {"older version over the newer layout", start, {{8, 0x03}, {10, 0x01}}},
  };
  for (const FieldDamage& damage : damages) {
    SCOPED_TRACE(damage.label);
    std::string saved = smallFile(*this, damage.lines);
    ASSERT_EQ(saved.size(), SmallFile::kSize);
    // The undamaged file must load with its checksum rewritten, so any refusal after the damage
    // comes from the record checks alone.
    ASSERT_TRUE(load(withChecksum(saved)).has_value());
    for (const auto& [position, value] : damage.bytes) saved[position] = static_cast<char>(value);
    EXPECT_FALSE(load(withChecksum(saved)).has_value());
  }
}

// Version 0x00030000 is neither layout, so loading is refused even though the checksum is right.
TEST_F(SearchDatafileTest, UnknownVersionIsRefusedAsAnOlderProgramWould) {
  std::string saved = smallFile(*this, {"0..10:3 = 41 ?? 43"});
  saved[10] = 0x03;  // version 0x00030000
  EXPECT_FALSE(load(withChecksum(saved)).has_value());
}

}  // namespace
}  // namespace zeph
