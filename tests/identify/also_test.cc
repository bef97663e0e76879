// The also format of an identified one: what the bytes before a far signature also hold, such as
// the partition table of a hybrid ISO 9660 image.
#include <gtest/gtest.h>

#include <string>

#include "identify/byte_source.h"
#include "identify/candidate_index.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "support/format_fixtures.h"

namespace zeph {
namespace {

using testing::addFormat;
using testing::Bytes;
using testing::makeFormat;

// Disc images and partition tables as the shipped set declares them, with formats that would
// match a lead but read beyond it or its tail.
FormatCatalogue layeredCatalogue() {
  FormatCatalogue catalogue;
  addFormat(catalogue, AnchorList::start, makeFormat("Tape", {{257, {"ustar"}}}));
  addFormat(catalogue, AnchorList::start, makeFormat("Disc image", {{32768, {"\1CD001\1"}}}));
  addFormat(catalogue, AnchorList::start,
            makeFormat("Crosses the lead", {{0, {"XY"}}, {40000, {"Z"}}}, 0));
  addFormat(catalogue, AnchorList::start, makeFormat("GPT", {{512, {"EFI PART"}}}));
  addFormat(catalogue, AnchorList::last, makeFormat("Late disc", {{32768, {"\2CD001\1"}}}));
  addFormat(catalogue, AnchorList::last,
            makeFormat("Tailed MBR", {{510, {"\x55\xAA"}}, {-8, {"TAIL"}}}, 0));
  addFormat(catalogue, AnchorList::last,
            makeFormat("MBR", {{510, {"\x55\xAA"}}, {446, {std::string(1, '\0'), "\x80"}}}, 0));
  return catalogue;
}

Bytes withMbr(Bytes bytes, char status = '\x80') {
  return bytes.text(446, std::string(1, status)).text(510, "\x55\xAA");
}

Bytes disc() {
  return Bytes(40960).text(32768, "\1CD001\1");
}

struct AlsoCase {
  const char* label;
  Bytes bytes;
  std::string format;
  std::string also;  // empty: none
};

TEST(Also, TheLeadBeforeAFarSignatureNamesWhatItAlsoHolds) {
  FormatCatalogue catalogue = layeredCatalogue();
  CatalogueIndex index(catalogue);
  IdentifyBuffers workspace(catalogue);
  const AlsoCase cases[] = {
      {"a hybrid image", withMbr(disc()), "Disc image", "MBR"},
      {"a plain image", disc(), "Disc image", ""},
      {"a partition entry that only doubtfully matches", withMbr(disc(), '\x7F'), "Disc image", ""},
      {"a GPT disk's protective table", withMbr(Bytes(1024).text(512, "EFI PART")), "GPT", "MBR"},
      {"a signature inside the first sector", withMbr(Bytes(1024).text(257, "ustar")), "Tape", ""},
      {"a format that also reads past the lead", withMbr(disc().text(0, "XY").text(40000, "Z")),
       "Disc image", "MBR"},
      {"a format that also reads the tail, read before the last list",
       withMbr(Bytes(40960).text(32768, "\2CD001\1").text(40952, "TAIL")), "Late disc", "MBR"},
  };
  for (const AlsoCase& row : cases) {
    SCOPED_TRACE(row.label);
    MemoryByteSource source(row.bytes.span());
    IdentifyResult result = identifyBytes(index, workspace, source);
    ASSERT_EQ(result.code, IdentifyCode::identified);
    EXPECT_EQ(result.record->nameText(), row.format);
    EXPECT_EQ(result.also != nullptr ? std::string(result.also->nameText()) : "", row.also);
  }
}

}  // namespace
}  // namespace zeph
