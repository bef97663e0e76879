// The datafile's property layout: written only for catalogues in which some format carries a
// format property, read back entry for entry, with far extents as the far layout has them, and
// refused when an entry breaks the property checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"
#include "formats/format_property.h"

namespace zeph {
namespace {

constexpr std::size_t kVersionAt = 8;
// Optional tags this program does not know: what a later program's datafile holds for it.
constexpr PropertyTag kLabel = 0x0001;
constexpr PropertyTag kFields = 0x0102;

class PropertyDatafileTest : public DatafileRoundTrip {};

std::uint32_t u32In(const std::string& bytes, std::size_t at) {
  return loadU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

FormatCatalogue catalogueOf(std::vector<std::unique_ptr<FormatRecord>> formats,
                            std::uint32_t headBufferSize = 128) {
  FormatCatalogue catalogue;
  for (auto& format : formats) catalogue.appendFormat(AnchorList::start, std::move(format));
  catalogue.headBufferSize = headBufferSize;
  catalogue.tailBufferSize = 32;
  return catalogue;
}

std::vector<std::unique_ptr<FormatRecord>> formatsOf(std::unique_ptr<FormatRecord> first,
                                                     std::unique_ptr<FormatRecord> second = {}) {
  std::vector<std::unique_ptr<FormatRecord>> formats;
  formats.push_back(std::move(first));
  if (second) formats.push_back(std::move(second));
  return formats;
}

std::unique_ptr<FormatRecord> labelled(std::string_view name, std::vector<std::string> lines,
                                       std::string label) {
  auto format = compileFormat(name, lines);
  format->properties.set(kLabel, std::move(label));
  return format;
}

void expectSameProperties(const FormatCatalogue& loaded, const FormatCatalogue& original) {
  ASSERT_EQ(loaded.startList.size(), original.startList.size());
  for (std::size_t index = 0; index < original.startList.size(); ++index) {
    EXPECT_EQ(loaded.startList[index]->properties, original.startList[index]->properties);
  }
}

TEST_F(PropertyDatafileTest, PropertiesRoundTripBesideEveryOtherField) {
  auto docx = labelled(
      "Docx",
      {"0..8:4 = \"PK\" 03 ??", "mime = application/x-docx", "zip_member = \"word/document.xml\""},
      "Word document");
  docx->properties.set(kFields, std::string("\x00\xFF\x01", 3));
  FormatCatalogue original =
      catalogueOf(formatsOf(std::move(docx), compileFormat("Plain", {"0:2 = \"MZ\""})));
  std::string saved = save(original);
  EXPECT_EQ(u32In(saved, kVersionAt), kDatafilePropertyVersion);
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(save(*loaded), saved);
  expectSameProperties(*loaded, original);
  EXPECT_EQ(loaded->startList[0]->mime, "application/x-docx");
  EXPECT_EQ(loaded->startList[0]->requirements, original.startList[0]->requirements);
  EXPECT_EQ(loaded->startList[0]->patterns[0].windowSpan, 8);
  EXPECT_TRUE(loaded->startList[1]->properties.empty());
}

// Where each field lies: the record header as wide as the far layout's, and after the
// requirements, the count and the entries, each its tag, its value's length and the value.
TEST_F(PropertyDatafileTest, EntriesFollowTheRequirementsOfTheirRecord) {
  FormatCatalogue original = catalogueOf(formatsOf(labelled("F", {"0:2 = \"MZ\""}, "ab")));
  std::string saved = save(original);
  // header 32, group count 1, block 8, record header 49, pattern entry 10 + 2, MIME length 1,
  // requirement count 1, then the properties; the checksum last.
  const std::size_t record = 32 + 1 + 8;
  const std::size_t properties = record + kWideRecordHeaderSize + 12 + 1 + 1;
  ASSERT_EQ(saved.size(), properties + 1 + 2 + 4 + 2 + kChecksumSize);
  EXPECT_EQ(u32In(saved, record + 40), 2u) << "headExtent in 4 bytes";
  EXPECT_EQ(saved.substr(properties, 9), std::string("\x01\x01\x00\x02\x00\x00\x00"
                                                     "ab",
                                                     9));
}

TEST_F(PropertyDatafileTest, OnlyACatalogueWithPropertiesTakesThePropertyLayout) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    bool withProperty;
    std::uint32_t headBufferSize;
    std::uint32_t version;
  };
  const Case cases[] = {
      {"plain", {"0:2 = \"MZ\""}, false, 128, kDatafileVersion},
      {"container", {"0:2 = \"PK\"", "zip_member = \"a\""}, false, 128, kDatafileContainerVersion},
      {"far", {"65600:8 = \"_BHRfS_M\""}, false, 131072, kDatafileFarVersion},
      {"plain with a property", {"0:2 = \"MZ\""}, true, 128, kDatafilePropertyVersion},
      {"far with a property", {"65600:8 = \"_BHRfS_M\""}, true, 131072, kDatafilePropertyVersion},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    auto format = compileFormat("F", row.lines);
    if (row.withProperty) format->properties.set(kLabel, "x");
    std::string saved = save(catalogueOf(formatsOf(std::move(format)), row.headBufferSize));
    EXPECT_EQ(u32In(saved, kVersionAt), row.version);
    ASSERT_TRUE(load(saved).has_value());
  }
}

TEST_F(PropertyDatafileTest, FarExtentsAndPropertiesComeBackTogether) {
  FormatCatalogue original =
      catalogueOf(formatsOf(labelled("Reiser", {"1048000..1048565:9 = \"ReIsEr2Fs\""}, "far"),
                            compileFormat("Near", {"0:2 = \"MZ\""})),
                  1048576);
  std::string saved = save(original);
  ASSERT_EQ(u32In(saved, kVersionAt), kDatafilePropertyVersion);
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(save(*loaded), saved);
  EXPECT_EQ(loaded->headBufferSize, 1048576u);
  EXPECT_EQ(loaded->startList[0]->headExtent, 1048574u);
  EXPECT_EQ(loaded->startList[0]->patterns[0].windowSpan, 565);
  EXPECT_EQ(loaded->startList[1]->headExtent, 2u);
  expectSameProperties(*loaded, original);
}

// What the loader would refuse, the writer does not write: the old datafile stays.
TEST_F(PropertyDatafileTest, PropertiesTheLoaderWouldRefuseAreNotSaved) {
  for (PropertyTag tag : {PropertyTag{kRequiredPropertyBit | 0x0777}, PropertyTag{0}}) {
    SCOPED_TRACE(tag);
    auto format = compileFormat("F", {"0:2 = \"MZ\""});
    format->properties.set(tag, "x");
    EXPECT_EQ(encodeDatafile(catalogueOf(formatsOf(std::move(format)))), std::nullopt);
  }
  auto format = compileFormat("F", {"0:2 = \"MZ\""});
  format->properties.set(kLabel, std::string(kMaxPropertySize + 1, 'x'));
  EXPECT_EQ(encodeDatafile(catalogueOf(formatsOf(std::move(format)))), std::nullopt);
}

// Damage that keeps the checksum right reaches the property checks, which refuse it: a tag this
// program does not know turned required, a tag turned 0, two tags out of order, a length past the
// value.
TEST_F(PropertyDatafileTest, DamagedEntriesAreRefusedEvenWithARightChecksum) {
  auto format = labelled("F", {"0:2 = \"MZ\""}, "ab");
  format->properties.set(kFields, "cd");
  std::string saved = save(catalogueOf(formatsOf(std::move(format))));
  ASSERT_TRUE(load(saved).has_value());
  const std::size_t first = 32 + 1 + 8 + kWideRecordHeaderSize + 12 + 1 + 1 + 1;
  const std::size_t second = first + 2 + 4 + 2;
  struct Damage {
    const char* label;
    std::size_t at;
    std::string bytes;
  };
  const Damage damages[] = {
      {"required", first, std::string("\x01\x80", 2)},
      {"tag 0", first, std::string("\x00\x00", 2)},
      {"out of order", first, std::string("\x01\x02", 2)},
      {"the same tag twice", second, std::string("\x01\x00", 2)},
      {"a length past the value", second + 2, std::string("\x03", 1)},
      {"a count above what follows", first - 1, std::string("\x03", 1)},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.label);
    std::string damaged = saved;
    damaged.replace(damage.at, damage.bytes.size(), damage.bytes);
    EXPECT_FALSE(load(withChecksum(damaged)).has_value());
  }
}

// A datafile of this layout from a later program, with properties this one does not know, loads
// when they are optional, and its properties survive a save.
TEST_F(PropertyDatafileTest, UnknownOptionalPropertiesAreKeptUnread) {
  auto format = compileFormat("F", {"0:2 = \"MZ\""});
  for (PropertyTag tag = 1; tag <= kMaxProperties; ++tag) {
    format->properties.set(static_cast<PropertyTag>(tag * 0x3FF),
                           std::string(tag, static_cast<char>(tag)));
  }
  FormatCatalogue original = catalogueOf(formatsOf(std::move(format)));
  std::string saved = save(original);
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  expectSameProperties(*loaded, original);
  EXPECT_EQ(save(*loaded), saved);
}

}  // namespace
}  // namespace zeph
