/*
 * Checks the JSON-lines dump that writeCatalogueDump writes for pattern files in a temporary
 * directory, and the property array that propertiesJson builds. The dump opens with a catalogue
 * record naming the directory, then diagnostics, then one format record per format grouped by
 * list, then a summary with counts, and the call returns false when an error was reported. Each
 * format record carries its patterns with offsets, sizes, mandatory flags and hex alternatives, so
 * the tests compare whole strings or scan the output for one key.
 */
#include "driver/catalogue_dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace zeph {
namespace {

// Every kind of line and member of the dump, from one small set: formats in the order they are
// tried (start, end, last), not the order of their lines; a pattern whose literal was refused
// still takes its slot, empty.
TEST(CatalogueDump, WritesWhatTheCompilerMadeInTheOrderFormatsAreTried) {
  testing::TempDir directory;
  directory.write("main.pat",
                  "#format_group Docs 11\n"          // 1
                  "; a comment\n"                    // 2
                  "[Box]\n"                          // 3
                  "extension = .box\n"               // 4
                  "mime = Application/X-Box\n"       // 5
                  "0:4 = \"BOX\" ?? | \"BOX\" 00\n"  // 6
                  "8..40:2 = 4F 4b\n"                // 7
                  "#optional\n"                      // 8
                  "-3:3 = \"END\"\n"                 // 9
                  "#include \"zip.pat\"\n"           // 10
                  "#last_start\n"                    // 11
                  "[Tiny]\n"                         // 12
                  "extension = !\n"                  // 13
                  "0:1 = 7F\n"                       // 14
                  "2:1 = zz\n"                       // 15
                  "#last_end\n");
  // Reached only through main.pat's #include; its format still takes the group set by main.pat's
  // #format_group, as the dump's "group":"Docs" shows.
  directory.write("zip.pat",
                  "[Zipped \"doc\"]\n"
                  "extension = .zz\n"
                  "0:2 = L\"P\"\n"
                  "zip_member = \"word/\" 0..9:\"ab\"\n");
  std::ostringstream out;
  // The directory is passed with a trailing slash and comes back that way in the catalogue record;
  // the result is false because the malformed pattern "2:1 = zz" produced the one error the
  // summary counts.
  EXPECT_FALSE(writeCatalogueDump(directory.path() + "/", "main.pat", out));
  EXPECT_EQ(
      out.str(),
      "{\"record\":\"catalogue\",\"directory\":\"" + directory.path() +
          "/\"}\n"
          "{\"record\":\"diagnostic\",\"file\":\"main.pat\",\"line\":15,\"kind\":\"error\","
          "\"message\":\"syntax error\"}\n"
          "{\"record\":\"format\",\"list\":\"start\",\"name\":\"Zipped \\\"doc\\\"\","
          "\"extension\":\".zz\",\"group\":\"Docs\",\"mime\":\"\",\"file\":\"zip.pat\","
          "\"line\":1,\"mimeLine\":0,\"headExtent\":2,\"tailExtent\":0,"
          "\"patterns\":[{\"offset\":0,\"last\":0,\"size\":2,\"mandatory\":true,"
          "\"alternatives\":[\"5000\"]}],"
          "\"requirements\":[{\"kind\":\"zip_member\",\"name\":\"word/\",\"first\":0,"
          "\"span\":9,\"bytes\":\"6162\"}],\"structureCheck\":\"\",\"properties\":[]}\n"
          "{\"record\":\"format\",\"list\":\"end\",\"name\":\"Box\",\"extension\":\".box\","
          "\"group\":\"Docs\",\"mime\":\"application/x-box\",\"file\":\"main.pat\",\"line\":3,"
          "\"mimeLine\":5,\"headExtent\":42,\"tailExtent\":3,"
          "\"patterns\":[{\"offset\":0,\"last\":0,\"size\":4,\"mandatory\":true,"
          "\"alternatives\":[\"424f58??\",\"424f5800\"]},"
          "{\"offset\":8,\"last\":40,\"size\":2,\"mandatory\":true,\"alternatives\":[\"4f4b\"]},"
          "{\"offset\":-3,\"last\":-3,\"size\":3,\"mandatory\":false,"
          "\"alternatives\":[\"454e44\"]}],\"requirements\":[],\"structureCheck\":\"\","
          "\"properties\":[]}\n"
          "{\"record\":\"format\",\"list\":\"last\",\"name\":\"Tiny\",\"extension\":\"\","
          "\"group\":\"Docs\",\"mime\":\"\",\"file\":\"main.pat\",\"line\":12,\"mimeLine\":0,"
          "\"headExtent\":1,\"tailExtent\":0,"
          "\"patterns\":[{\"offset\":0,\"last\":0,\"size\":1,\"mandatory\":true,"
          "\"alternatives\":[\"7f\"]},"
          "{\"offset\":2,\"last\":2,\"size\":0,\"mandatory\":false,\"alternatives\":[]}],"
          "\"requirements\":[],\"structureCheck\":\"\",\"properties\":[]}\n"
          "{\"record\":\"summary\",\"formats\":3,\"errors\":1,\"warnings\":0}\n");
}

// Without "#optional" only the first pattern must match; with it, every pattern before it.
TEST(CatalogueDump, MarksTheMandatoryPatterns) {
  struct Case {
    std::string patterns;
    std::string mandatory;  // one letter per pattern: y or n
  };
  const Case cases[] = {
      {"0:1 = 01\n1:1 = 02\n2:1 = 03\n", "ynn"},
      {"0:1 = 01\n1:1 = 02\n#optional\n2:1 = 03\n", "yyn"},
      {"0:1 = 01\n1:1 = 02\n2:1 = 03\n#optional\n", "yyy"},
      {"0:1 = 01\n", "y"},
  };
  for (const Case& c : cases) {
    testing::TempDir directory;
    directory.write("main.pat", "[F]\nextension = .f\n" + c.patterns);
    std::ostringstream out;
    // A well-formed file must give true; the dump is streamed into the failure message so any
    // diagnostic can be seen.
    ASSERT_TRUE(writeCatalogueDump(directory.path() + "/", "main.pat", out)) << out.str();
    std::string marks;
    for (std::size_t at = out.str().find("\"mandatory\":"); at != std::string::npos;
         at = out.str().find("\"mandatory\":", at + 1)) {
      // The key "\"mandatory\":" is 12 characters long, so the four characters after it read
      // "true" for a mandatory pattern and "fals" otherwise.
      marks.push_back(out.str().compare(at + 12, 4, "true") == 0 ? 'y' : 'n');
    }
    EXPECT_EQ(marks, c.mandatory) << c.patterns;
  }
}

// A property the program knows shows its key and its value in its form; one it does not know, its
// bytes in hexadecimal.
TEST(CatalogueDump, ShowsEachPropertyByItsKind) {
  // Tags 0x0001, 0x8002 and 0x0003 are known, each with a key and a form; 0x0777 is left out of
  // this table so that the unknown case is exercised below.
  constexpr PropertyKind kKinds[] = {
      {0x0001, "label", PropertyForm::text},
      {0x8002, "rule", PropertyForm::number},
      {0x0003, "fields", PropertyForm::bytes},
  };
  FormatProperties properties;
  properties.set(0x0001, "Zip \"archive\"");
  properties.setNumber(0x8002, 300);
  // Built with an explicit length so that the leading zero byte is kept; constructing from the
  // literal alone would stop at that byte.
  properties.set(0x0003, std::string("\x00\xff", 2));
  properties.set(0x0777, "ab");
  // Entries come out in ascending tag order (1, 3, 0x0777 = 1911, 0x8002 = 32770), not in the
  // order of the set calls. Text is quoted with escaping, a number is written bare and bytes come
  // out as lowercase hex.
  EXPECT_EQ(propertiesJson(properties, kKinds),
            "[{\"tag\":1,\"key\":\"label\",\"required\":false,\"value\":\"Zip \\\"archive\\\"\"},"
            "{\"tag\":3,\"key\":\"fields\",\"required\":false,\"value\":\"00ff\"},"
            "{\"tag\":1911,\"key\":\"\",\"required\":false,\"value\":\"6162\"},"
            "{\"tag\":32770,\"key\":\"rule\",\"required\":true,\"value\":300}]");
  EXPECT_EQ(propertiesJson(FormatProperties{}, kKinds), "[]");
  // This program knows none yet: it shows every value as bytes, without a key.
  FormatProperties text;
  text.set(0x0001, "ab");
  EXPECT_EQ(propertiesJson(text),
            "[{\"tag\":1,\"key\":\"\",\"required\":false,\"value\":\"6162\"}]");
}

}  // namespace
}  // namespace zeph
