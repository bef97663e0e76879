#include "console/json_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "identify/identify_file.h"
#include "identify/identify_workspace.h"
#include "patterns/property_line.h"
#include "support/temp_dir.h"

namespace zeph {
namespace {

// A catalogue of one format compiled from property lines, every pattern after the first
// optional, filed in the list a compiler would choose for it.
FormatCatalogue catalogueOf(const std::vector<std::string>& lines) {
  auto format = std::make_unique<FormatRecord>("Box", ".box", 0);
  for (const std::string& line : lines) {
    EXPECT_EQ(parsePropertyLine(*format, line), PropertyResult::accepted) << line;
  }
  format->optionalCount = static_cast<std::uint8_t>(format->patternCount - 1);
  FormatCatalogue catalogue;
  catalogue.headBufferSize = std::max<std::uint32_t>(format->headExtent, kMinHeadBufferSize);
  catalogue.tailBufferSize = std::max<std::uint32_t>(format->tailExtent, kMinTailBufferSize);
  AnchorList list = format->tailExtent != 0 ? AnchorList::end : AnchorList::start;
  catalogue.appendFormat(list, std::move(format));
  return catalogue;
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
    IdentifyWorkspace buffers(catalogue);
    std::string path = directory.write("file", c.identified);
    IdentifyResult result = identifyFile(catalogue, buffers, path);
    ASSERT_EQ(result.code, IdentifyCode::questionable);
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

}  // namespace
}  // namespace zeph
