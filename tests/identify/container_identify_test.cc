// The container stage inside identification: it refines a match only where a format's
// requirements hold, and runs only for files whose container signature matched a format with
// requirements, so other catalogues and other files make exactly the reads they made before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/candidate_index.h"
#include "identify/container_fixtures.h"
#include "identify/identify_file.h"
#include "support/format_fixtures.h"
#include "support/reference_identify.h"

namespace zeph {
namespace {

class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(const std::vector<std::uint8_t>& bytes) : inner_(bytes) {}
  std::uint64_t size() const override { return inner_.size(); }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    ++reads;
    return inner_.readAt(position, buffer);
  }
  std::size_t reads = 0;

 private:
  MemoryByteSource inner_;
};

void add(FormatCatalogue& catalogue, std::string_view name, const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat(name, ".x", lines, &rejected);
  ASSERT_EQ(rejected, std::vector<std::string>{});
  catalogue.headBufferSize = std::max<std::uint32_t>(catalogue.headBufferSize, 128);
  catalogue.tailBufferSize = std::max<std::uint32_t>(catalogue.tailBufferSize, 32);
  catalogue.appendFormat(AnchorList::start, std::move(format));
}

struct Outcome {
  std::string name;
  std::size_t reads;
};

Outcome identify(const FormatCatalogue& catalogue, const std::vector<std::uint8_t>& file) {
  CatalogueIndex index(catalogue);
  IdentifyWorkspace buffers(catalogue);
  CountingSource source(file);
  IdentifyResult result = identifyBytes(index, buffers, source);
  // Trying every format with the whole head at hand must agree with the indexed, lazy way.
  EXPECT_EQ(testing::identifyByReference(catalogue, file).record, result.record);
  return {result.record != nullptr ? std::string(result.record->nameText()) : "", source.reads};
}

const std::vector<std::uint8_t>& docx() {
  static const std::vector<std::uint8_t> file = testing_containers::makeZip(
      {{"[Content_Types].xml", "<Types/>", true}, {"word/document.xml", "<w:document/>", true}});
  return file;
}

TEST(ContainerIdentify, RequirementsThatHoldRefineTheContainer) {
  FormatCatalogue catalogue;
  add(catalogue, "Sheet", {"0:4 = \"PK\" 03 04", "zip_member = \"xl/\""});
  add(catalogue, "Word", {"0:4 = \"PK\" 03 04", "zip_member = \"word/document.xml\""});
  add(catalogue, "Zip", {"0:4 = \"PK\" 03 04"});
  EXPECT_EQ(identify(catalogue, docx()).name, "Word");
  std::vector<std::uint8_t> plainZip = testing_containers::makeZip({{"a.txt", "x"}});
  EXPECT_EQ(identify(catalogue, plainZip).name, "Zip");
}

TEST(ContainerIdentify, NoStageWithoutAFormatOfTheFileFamily) {
  FormatCatalogue plain;
  add(plain, "Zip", {"0:4 = \"PK\" 03 04"});
  FormatCatalogue otherFamily;
  add(otherFamily, "Doc", {"0:8 = D0 CF 11 E0 A1 B1 1A E1", "ole2_entry = \"WordDocument\""});
  add(otherFamily, "Zip", {"0:4 = \"PK\" 03 04"});
  FormatCatalogue sameFamily;
  add(sameFamily, "Word", {"0:4 = \"PK\" 03 04", "zip_member = \"word/\""});
  add(sameFamily, "Zip", {"0:4 = \"PK\" 03 04"});

  Outcome before = identify(plain, docx());
  EXPECT_EQ(before.name, "Zip");
  Outcome other = identify(otherFamily, docx());
  EXPECT_EQ(other.name, "Zip");
  EXPECT_EQ(other.reads, before.reads);
  Outcome same = identify(sameFamily, docx());
  EXPECT_EQ(same.name, "Word");
  EXPECT_GT(same.reads, before.reads);
}

}  // namespace
}  // namespace zeph
