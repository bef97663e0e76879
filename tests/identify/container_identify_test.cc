// The container stage inside identification: it refines a match only where a format's
// requirements hold, and runs only for files whose container signature matched a format with
// requirements, so other catalogues and other files make exactly the reads they made before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/candidate_index.h"
#include "identify/identify_file.h"
#include "support/container_fixtures.h"
#include "support/counting_source.h"
#include "support/format_fixtures.h"
#include "support/reference_identify.h"

namespace zeph {
namespace {

using testing::CountingSource;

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
  IdentifyBuffers buffers(catalogue);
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

// An archive whose "[Content_Types].xml" holds the bytes "main+xml" at offset 100, and a
// "word/document.xml" that does not.
const std::vector<std::uint8_t>& package() {
  static const std::vector<std::uint8_t> file = testing_containers::makeZip(
      {{"[Content_Types].xml", std::string(100, ' ') + "main+xml", true},
       {"word/document.xml", "<w:document/>", true}});
  return file;
}

std::string contentLine(std::string_view name, int last, std::string_view bytes = "main+xml") {
  return "zip_member = \"" + std::string(name) + "\" 0.." + std::to_string(last) + ":\"" +
         std::string(bytes) + "\"";
}

// Many formats asking for the same bytes, in the same member or another, with windows that stop
// short of them or reach them: the first format whose requirements hold is the one named, as
// when each was checked apart (which `identify` also asks of the reference).
TEST(ContainerIdentify, ManyFormatsSharingBytesNameTheFirstThatHolds) {
  FormatCatalogue catalogue;
  for (int index = 0; index < 30; ++index) {
    add(catalogue, "Short " + std::to_string(index),
        {"0:4 = \"PK\" 03 04", contentLine("[Content_Types].xml", 70 + index)});
    add(catalogue, "Elsewhere " + std::to_string(index),
        {"0:4 = \"PK\" 03 04", contentLine("word/document.xml", 1000 + index)});
  }
  add(catalogue, "Reaching", {"0:4 = \"PK\" 03 04", contentLine("[Content_Types].xml", 100)});
  add(catalogue, "Also reaching", {"0:4 = \"PK\" 03 04", contentLine("*.xml", 200)});
  add(catalogue, "Zip", {"0:4 = \"PK\" 03 04"});
  EXPECT_EQ(identify(catalogue, package()).name, "Reaching");
  EXPECT_EQ(identify(catalogue, docx()).name, "Zip");
}

// When several formats qualify, by names of each kind or by bytes, the one declared first wins:
// the table's formats all hold for the package, and each catalogue leaves out those before one.
TEST(ContainerIdentify, FirstOfSeveralQualifyingFormatsWins) {
  const std::vector<std::pair<std::string, std::string>> qualifying = {
      {"By ending", "zip_member = \"*/document.xml\""},
      {"By directory", "zip_member = \"word/\""},
      {"By bytes", contentLine("*.xml", 8000)},
      {"By name", "zip_member = \"[Content_Types].xml\""},
  };
  for (std::size_t from = 0; from < qualifying.size(); ++from) {
    FormatCatalogue catalogue;
    add(catalogue, "Absent", {"0:4 = \"PK\" 03 04", "zip_member = \"*/workbook.xml\""});
    for (std::size_t index = from; index < qualifying.size(); ++index) {
      add(catalogue, qualifying[index].first, {"0:4 = \"PK\" 03 04", qualifying[index].second});
    }
    EXPECT_EQ(identify(catalogue, package()).name, qualifying[from].first);
  }
}

// One workspace for many files: what the stage decided for one file is not taken for the next.
TEST(ContainerIdentify, WorkspaceForgetsThePreviousFile) {
  FormatCatalogue catalogue;
  add(catalogue, "Package", {"0:4 = \"PK\" 03 04", contentLine("[Content_Types].xml", 200)});
  add(catalogue, "Word", {"0:4 = \"PK\" 03 04", "zip_member = \"word/\""});
  add(catalogue, "Doc", {"0:8 = D0 CF 11 E0 A1 B1 1A E1", "ole2_entry = \"WordDocument\""});
  add(catalogue, "Zip", {"0:4 = \"PK\" 03 04"});
  CatalogueIndex index(catalogue);
  IdentifyBuffers buffers(catalogue);
  std::vector<std::uint8_t> doc =
      testing_containers::makeOle2({"WordDocument"}, std::string(16, '\0'));
  std::vector<std::uint8_t> sheet =
      testing_containers::makeOle2({"Workbook"}, std::string(16, '\0'));
  std::vector<std::uint8_t> plainZip = testing_containers::makeZip({{"a.txt", "x"}});
  // The sheet is an OLE2 file no format here takes: it keeps whatever a fresh workspace gives.
  const std::string sheetName = identify(catalogue, sheet).name;
  const std::vector<std::pair<const std::vector<std::uint8_t>*, std::string>> files = {
      {&package(), "Package"}, {&docx(), "Word"},   {&plainZip, "Zip"},
      {&doc, "Doc"},           {&sheet, sheetName}, {&package(), "Package"},
      {&plainZip, "Zip"},      {&doc, "Doc"},       {&docx(), "Word"}};
  for (const auto& [file, expected] : files) {
    MemoryByteSource source(*file);
    IdentifyResult result = identifyBytes(index, buffers, source);
    EXPECT_EQ(result.record != nullptr ? std::string(result.record->nameText()) : "", expected);
  }
}

}  // namespace
}  // namespace zeph
