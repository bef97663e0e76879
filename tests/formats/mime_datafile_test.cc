// The datafile's MIME layout: written exactly when some format has a MIME type, read back field
// for field, and refused when its MIME text breaks the form the compiler gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/byte_io.h"
#include "formats/crc32c.h"
#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// A start-list format with the fixed pattern "AB" at offset 0.
std::unique_ptr<FormatRecord> fixedFormat(std::string_view name, std::string_view mime) {
  auto format = std::make_unique<FormatRecord>(name, ".x", 0, mime);
  format->patterns[0].body = PatternBody(2, 1);
  format->patterns[0].body.bytes()[0] = 'A';
  format->patterns[0].body.bytes()[1] = 'B';
  format->patternCount = 1;
  format->headExtent = 2;
  return format;
}

FormatCatalogue catalogueOf(std::vector<std::unique_ptr<FormatRecord>> formats) {
  FormatCatalogue catalogue;
  for (auto& format : formats) catalogue.appendFormat(AnchorList::start, std::move(format));
  catalogue.headBufferSize = 128;
  catalogue.tailBufferSize = 32;
  return catalogue;
}

class MimeDatafileTest : public DatafileRoundTrip {};

std::vector<std::unique_ptr<FormatRecord>> twoFormats(std::string_view firstMime,
                                                      std::string_view secondMime) {
  std::vector<std::unique_ptr<FormatRecord>> formats;
  formats.push_back(fixedFormat("Typed", firstMime));
  formats.push_back(fixedFormat("Untyped", secondMime));
  return formats;
}

TEST_F(MimeDatafileTest, ATypedCatalogueRoundTripsInTheMimeLayout) {
  std::string saved = save(catalogueOf(twoFormats("application/x-typed", "")));
  EXPECT_EQ(saved.substr(8, 4), std::string("\x01\x00\x02\x00", 4));
  // header 32, group count 1, block 8, then per record: header 47, entry 10 + 2 bytes, MIME
  // length 1 + text; the checksum last.
  EXPECT_EQ(saved.size(), 32u + 1 + 8 + (47 + 12 + 1 + 19) + (47 + 12 + 1) + kChecksumSize);
  std::optional<FormatCatalogue> loaded = load(saved);
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->startList.size(), 2u);
  EXPECT_EQ(loaded->startList[0]->mime, "application/x-typed");
  EXPECT_EQ(loaded->startList[1]->mime, "");
  EXPECT_EQ(save(*loaded), saved);
}

TEST_F(MimeDatafileTest, AnUntypedCatalogueKeepsItsBytes) {
  std::string untyped = save(catalogueOf(twoFormats("", "")));
  EXPECT_EQ(untyped.substr(8, 4), std::string("\x03\x00\x01\x00", 4));
  EXPECT_EQ(untyped.size(), 32u + 1 + 8 + 2 * (47 + 7 + 2));
  std::string typed = save(catalogueOf(twoFormats("", "image/x-b")));
  EXPECT_NE(typed.substr(8, 4), untyped.substr(8, 4));
}

TEST_F(MimeDatafileTest, EverySingleByteChangeIsRefused) {
  std::string saved = save(catalogueOf(twoFormats("a/b", "")));
  ASSERT_TRUE(load(saved).has_value());
  for (std::size_t position = 0; position < saved.size(); ++position) {
    std::string damaged = saved;
    damaged[position] = static_cast<char>(damaged[position] ^ 0x20);
    EXPECT_FALSE(load(damaged).has_value()) << "byte " << position;
  }
}

TEST_F(MimeDatafileTest, AMimeTextOutsideTheCanonicalFormIsRefusedEvenWithItsChecksum) {
  std::string saved = save(catalogueOf(twoFormats("a/bcd", "")));
  std::size_t text = saved.find("a/bcd");
  ASSERT_NE(text, std::string::npos);
  struct Case {
    std::size_t at;
    char value;
  };
  for (Case change : {Case{text, 'A'}, Case{text + 1, 'x'}, Case{text + 4, ' '},
                      Case{text + 2, '\0'}, Case{text - 1, 100}, Case{text - 1, 0x7F}}) {
    std::string damaged = saved;
    damaged[change.at] = change.value;
    EXPECT_FALSE(load(withChecksum(damaged)).has_value()) << change.at << " " << change.value;
  }
  // A length of 0 is a format without a type; the text left behind is then trailing garbage.
  std::string cut = saved;
  cut[text - 1] = 0;
  EXPECT_FALSE(load(withChecksum(cut)).has_value());
}

TEST_F(MimeDatafileTest, ATypeTheLoaderWouldRefuseIsNeverWritten) {
  for (std::string_view mime : {"Text/plain", "text", "text/plain; charset=utf-8"}) {
    EXPECT_FALSE(encodeDatafile(catalogueOf(twoFormats(mime, ""))).has_value()) << mime;
  }
}

}  // namespace
}  // namespace zeph
