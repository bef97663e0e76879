// The datafile's far layout: written only for catalogues whose head reaches past what 16 bits
// hold, with 32-bit head extents and larger head buffers; every other catalogue keeps its layout.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kHeadBufferSizeAt = 16;
constexpr std::size_t kTailBufferSizeAt = 20;

class FarDatafileTest : public DatafileRoundTrip {};

std::string u32Text(std::uint32_t value) {
  ByteWriter out;
  out.u32(value);
  return out.data();
}

std::uint32_t u32In(const std::string& bytes, std::size_t at) {
  return loadU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

// The field replaced, and the checksum made again where the layout has one, so that only the
// field's own check can refuse the file.
std::string withField(std::string bytes, std::size_t at, std::uint32_t value, bool checksummed) {
  bytes.replace(at, 4, u32Text(value));
  return checksummed ? withChecksum(bytes) : bytes;
}

FormatCatalogue catalogueOf(const std::vector<std::string>& lines, std::uint32_t headBufferSize) {
  FormatCatalogue catalogue;
  catalogue.appendFormat(AnchorList::start, compileFormat("F", lines));
  catalogue.headBufferSize = headBufferSize;
  catalogue.tailBufferSize = 32;
  return catalogue;
}

struct LayoutCase {
  const char* label;
  std::vector<std::string> lines;
  std::uint32_t headBufferSize;
  std::uint32_t version;
};

TEST_F(FarDatafileTest, OnlyAHeadBeyond16BitsTakesTheFarLayout) {
  const LayoutCase cases[] = {
      {"an extent of 65535 still fits", {"65534:1 = 00"}, 65536, kDatafileVersion},
      {"an extent of 65536 does not", {"65535:1 = 00"}, 65536 * 2, kDatafileFarVersion},
      {"a superblock at 64 KiB", {"65600:8 = \"_BHRfS_M\""}, 65536 * 2, kDatafileFarVersion},
      {"a far MIME-typed format",
       {"65600:8 = \"_BHRfS_M\"", "mime = application/x-b"},
       65536 * 2,
       kDatafileFarVersion},
      {"a near format kept in a buffer a far datafile handed on",
       {"0:2 = \"MZ\""},
       65536 * 2,
       kDatafileFarVersion},
      {"a near search window", {"0..64:5 = \"%PDF-\""}, 128, kDatafileSearchVersion},
  };
  for (const LayoutCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::string saved = save(catalogueOf(row.lines, row.headBufferSize));
    EXPECT_EQ(u32In(saved, kVersionAt), row.version);
    std::optional<FormatCatalogue> loaded = load(saved);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(save(*loaded), saved);
    EXPECT_EQ(loaded->headBufferSize, row.headBufferSize);
  }
}

TEST_F(FarDatafileTest, FarExtentsAndOffsetsComeBackWhole) {
  FormatCatalogue original = catalogueOf(
      {"65536:8 = 01 16 19 70 00 00 00 01", "1048000..1048565:9 = \"ReIsEr2Fs\""}, 1048576);
  original.appendFormat(AnchorList::start, compileFormat("Near", {"0:2 = \"MZ\""}));
  std::string saved = save(original);
  ASSERT_EQ(u32In(saved, kVersionAt), kDatafileFarVersion);
  // header 32, group count 1, block header 8, then the first record: name 32, extension 8, and its
  // headExtent in 4 bytes.
  EXPECT_EQ(u32In(saved, 32 + 1 + 8 + 40), 1048574u);
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->startList.size(), 2u);
  const FormatRecord& far = *loaded->startList[0];
  EXPECT_EQ(far.headExtent, 1048574u);
  EXPECT_EQ(far.patterns[0].offset, 65536);
  EXPECT_EQ(far.patterns[1].offset, 1048000);
  EXPECT_EQ(far.patterns[1].windowSpan, 565);
  EXPECT_EQ(loaded->startList[1]->headExtent, 2u);
}

struct BufferCase {
  const char* label;
  std::vector<std::string> lines;
  std::uint32_t savedHeadSize;
  std::size_t field;
  std::uint32_t value;
  bool loads;
};

// What each layout's header may claim for the buffers: a narrow layout no more than 65536, the far
// one up to 1 MiB for the head and still 65536 for the tail.
TEST_F(FarDatafileTest, EachLayoutHoldsItsBufferSizesToItsOwnLimits) {
  const BufferCase cases[] = {
      {"plain layout, head of 65536", {"0:2 = \"MZ\""}, 128, kHeadBufferSizeAt, 65536, true},
      {"plain layout, head of 131072", {"0:2 = \"MZ\""}, 128, kHeadBufferSizeAt, 131072, false},
      {"search layout, head of 131072", {"0..8:2 = \"MZ\""}, 128, kHeadBufferSizeAt, 131072, false},
      {"far layout, head of 1 MiB", {"65600:8 = -"}, 131072, kHeadBufferSizeAt, 1048576, true},
      {"far layout, head above 1 MiB", {"65600:8 = -"}, 131072, kHeadBufferSizeAt, 1048577, false},
      {"far layout, tail of 65536", {"65600:8 = -"}, 131072, kTailBufferSizeAt, 65536, true},
      {"far layout, tail of 131072", {"65600:8 = -"}, 131072, kTailBufferSizeAt, 131072, false},
      {"far layout, head below an extent",
       {"65600:8 = -"},
       131072,
       kHeadBufferSizeAt,
       65536,
       false},
  };
  for (const BufferCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::string saved = save(catalogueOf(row.lines, row.savedHeadSize));
    bool checksummed = u32In(saved, kVersionAt) != kDatafileVersion;
    std::optional<FormatCatalogue> loaded =
        load(withField(saved, row.field, row.value, checksummed));
    EXPECT_EQ(loaded.has_value(), row.loads);
  }
}

// A far datafile whose version byte is turned into the container layout's reads its records two
// bytes off: the checksum refuses it before any field is trusted.
TEST_F(FarDatafileTest, AFarDatafileReadAsAnotherLayoutIsRefused) {
  std::string saved = save(catalogueOf({"65600:8 = \"_BHRfS_M\""}, 131072));
  ASSERT_TRUE(load(saved).has_value());
  for (std::uint32_t version : {kDatafileContainerVersion, kDatafileMimeVersion}) {
    SCOPED_TRACE(version);
    std::string other = saved;
    other.replace(kVersionAt, 4, u32Text(version));
    EXPECT_FALSE(load(other).has_value());
  }
}

}  // namespace
}  // namespace zeph
