// The bytes each datafile layout is written as, pinned by a hash taken from the writer before the
// property layout existed: a newer layout must leave every catalogue that does not use it exactly
// as it was, so that earlier programs keep reading it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/datafile.h"
#include "formats/datafile_fixtures.h"

namespace zeph {
namespace {

// FNV-1a: a checksummed datafile's CRC-32C over its own bytes is the same for every file, so the
// pin needs a hash of another kind.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

struct FormatSpec {
  AnchorList list;
  const char* name;
  std::vector<std::string> lines;
};

FormatCatalogue catalogueOf(const std::vector<FormatSpec>& formats, std::uint32_t headBufferSize) {
  FormatCatalogue catalogue;
  catalogue.findOrAddGroup("Documents", 14);
  catalogue.findOrAddGroup("Archives", -3);
  // Fixed times, so the file list is the same in every run.
  catalogue.addSourceFile("main.pat", 0x01D9'0000'1234'5678ULL);
  catalogue.addSourceFile("inc/more.pat", 133'000'000'000'000'000ULL);
  for (const FormatSpec& spec : formats) {
    auto format = compileFormat(spec.name, spec.lines);
    format->group = 2;
    format->inLastList = spec.list == AnchorList::last;
    catalogue.appendFormat(spec.list, std::move(format));
  }
  catalogue.headBufferSize = headBufferSize;
  catalogue.tailBufferSize = 64;
  return catalogue;
}

const FormatSpec kEveryList[] = {
    {AnchorList::start, "Gif", {"0:4 = \"GIF8\"", "4:2 = \"7a\" | \"9a\""}},
    {AnchorList::end, "Trailer", {"-4:4 = \"TAIL\"", "0:1 = 48"}},
    {AnchorList::last, "Late", {"8:8 = \"abcdefgh\""}},
};

struct GoldenCase {
  const char* label;
  std::vector<FormatSpec> formats;
  std::uint32_t headBufferSize;
  std::uint32_t version;
  std::size_t size;
  std::uint64_t hash;
};

TEST(DatafileLayoutGolden, EachLayoutIsWrittenAsBefore) {
  std::vector<FormatSpec> search(std::begin(kEveryList), std::end(kEveryList));
  search.push_back({AnchorList::start, "Pdf", {"0..1000:5 = \"%PDF-\"", "5:3 = 31 ?? 37"}});
  std::vector<FormatSpec> mime = search;
  mime.push_back({AnchorList::start, "Png", {"0:4 = 89 \"PNG\"", "mime = image/png"}});
  std::vector<FormatSpec> containers = mime;
  containers.push_back(
      {AnchorList::start,
       "Docx",
       {"0:4 = \"PK\" 03 04", "mime = application/x-docx", "zip_member = \"word/document.xml\"",
        "zip_member = \"[Content_Types].xml\" 0..100:\"<Types\""}});
  std::vector<FormatSpec> far = containers;
  far.push_back({AnchorList::start, "Btrfs", {"65600:8 = \"_BHRfS_M\""}});
  const GoldenCase cases[] = {
      {"older layout",
       {std::begin(kEveryList), std::end(kEveryList)},
       128,
       kDatafileVersion,
       360,
       0x5A0657628789FAC0},
      {"search layout", search, 1024, kDatafileSearchVersion, 457, 0xC671F1CC631E1825},
      {"MIME layout", mime, 1024, kDatafileMimeVersion, 532, 0xC6CCEB90A52258C3},
      {"container layout", containers, 1024, kDatafileContainerVersion, 682, 0x8F99F9EF47501E6C},
      {"far layout", far, 131072, kDatafileFarVersion, 763, 0x7626B7D8069E254B},
  };
  for (const GoldenCase& row : cases) {
    SCOPED_TRACE(row.label);
    std::optional<std::string> bytes = encodeDatafile(catalogueOf(row.formats, row.headBufferSize));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(loadU32(reinterpret_cast<const std::uint8_t*>(bytes->data()) + 8), row.version);
    EXPECT_EQ(bytes->size(), row.size);
    EXPECT_EQ(fnv1a(*bytes), row.hash) << std::hex << fnv1a(*bytes);
  }
}

}  // namespace
}  // namespace zeph
