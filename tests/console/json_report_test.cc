#include "console/json_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_session.h"
#include "identify/identify_buffers.h"
#include "identify/identify_file.h"
#include "support/format_fixtures.h"
#include "support/indexed_identify.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

using testing::identifyFile;

// A catalogue of one format compiled from property lines, every pattern after the first
// optional, filed in the list a compiler would choose for it.
FormatCatalogue catalogueOf(const std::vector<std::string>& lines) {
  std::vector<std::string> rejected;
  auto format = testing::compiledFormat("Box", ".box", lines, &rejected);
  EXPECT_EQ(rejected, std::vector<std::string>{});
  FormatCatalogue catalogue;
  catalogue.headBufferSize = std::max<std::uint32_t>(format->headExtent, kMinHeadBufferSize);
  catalogue.tailBufferSize = std::max<std::uint32_t>(format->tailExtent, kMinTailBufferSize);
  AnchorList list = testing::listFor(*format);
  catalogue.appendFormat(list, std::move(format));
  return catalogue;
}

// The record the report writes for the file to redirected output, without its line end.
std::string jsonRecord(const FoundFile& file, const FormatCatalogue& catalogue) {
  std::ostringstream out;
  std::ostringstream messages;
  ScanOptions options;
  ConsoleSession session(options, ConsoleDevice{&out, false, false, 25, 80, {}, {}});
  JsonReport report(session, catalogue, messages);
  EXPECT_EQ(report.fileIdentified(file), ReportAction::proceed);
  std::string record = out.str();
  EXPECT_TRUE(record.ends_with('\n')) << record;
  if (!record.empty()) record.pop_back();
  return record;
}

// The explanation of a doubtful match is the one of the bytes that were identified: a file that
// changes or goes away before its record is written does not change it, and a window is given by
// both its ends.
TEST(JsonReport, MissingPatternsAreThoseOfTheBytesIdentified) {
  const std::vector<std::string> box = {"0:4 = \"BOX1\"", "8:2 = \"OK\"", "-3:3 = \"END\""};
  const std::vector<std::string> document = {"0:5 = \"%PDF-\"", "-1024..-5:5 = \"%%EOF\""};
  struct Case {
    const char* what;
    std::vector<std::string> format;
    std::string identified;
    std::optional<std::string> afterwards;  // nothing: the file is deleted
    std::string missing;
  };
  const Case cases[] = {
      {"unchanged", box, "BOX1....no..END", "BOX1....no..END", R"([{"offset":8,"size":2}])"},
      {"rewritten to hold every pattern", box, "BOX1....no..END", "BOX1....OK..END",
       R"([{"offset":8,"size":2}])"},
      {"deleted", box, "BOX1....no..XYZ", std::nullopt,
       R"([{"offset":8,"size":2},{"offset":-3,"size":3}])"},
      {"a window", document, "%PDF-1.7 cut short", "%PDF-1.7 cut short",
       R"([{"offset":-1024,"end":-5,"size":5}])"},
      {"a window, completed since", document, "%PDF-1.7 cut short", "%PDF-1.7\n%%EOF\n",
       R"([{"offset":-1024,"end":-5,"size":5}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir directory;
    FormatCatalogue catalogue = catalogueOf(c.format);
    IdentifyBuffers buffers(catalogue);
    std::string path = directory.write("file", c.identified);
    IdentifyResult result = identifyFile(catalogue, buffers, path);
    ASSERT_EQ(result.code, IdentifyCode::doubtful);
    if (c.afterwards) {
      directory.write("file", *c.afterwards);
    } else {
      std::remove(path.c_str());
    }
    std::string record = jsonRecord(FoundFile{"file", path, result, {}}, catalogue);
    std::size_t missing = record.find(",\"missing\":");
    ASSERT_NE(missing, std::string::npos) << record;
    EXPECT_EQ(record.substr(missing), ",\"missing\":" + c.missing + "}");
  }
}

TEST(JsonReport, OnlyADoubtfulPatternMatchIsExplained) {
  FormatCatalogue catalogue = catalogueOf({"0:4 = \"BOX1\"", "8:2 = \"OK\""});
  const FormatRecord& box = *catalogue.startList[0];
  for (IdentifyCode code : {IdentifyCode::identified, IdentifyCode::cannotOpen}) {
    IdentifyResult result{code, code == IdentifyCode::identified ? &box : nullptr};
    std::string record = jsonRecord(FoundFile{"f", "f", result, {}}, catalogue);
    EXPECT_EQ(record.find("missing"), std::string::npos) << record;
  }
}

// The also format is one more field after the MIME type, and only where there is one: every other
// record keeps its bytes.
TEST(JsonReport, AlsoNamesTheOtherFormatAfterTheMimeType) {
  FormatCatalogue catalogue = catalogueOf({"0:4 = \"BOX1\"", "mime = application/x-box"});
  auto table = std::make_unique<FormatRecord>("Table \"1\"", ".t", 0);
  const FormatRecord& box = *catalogue.startList[0];
  IdentifyResult plain{IdentifyCode::identified, &box};
  const std::string plainRecord =
      R"j({"path":"f","result":"identified","format":"Box","extension":".box","group":"",)j"
      R"j("text":"Box (.box)","mime":"application/x-box"})j";
  EXPECT_EQ(jsonRecord(FoundFile{"f", "f", plain, {}}, catalogue), plainRecord);
  IdentifyResult layered = plain;
  layered.also = table.get();
  EXPECT_EQ(jsonRecord(FoundFile{"f", "f", layered, {}}, catalogue),
            plainRecord.substr(0, plainRecord.size() - 1) + R"(,"also":"Table \"1\""})");
}

}  // namespace
}  // namespace zeph
