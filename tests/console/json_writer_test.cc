#include "console/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace zeph {
namespace {

// Appends into a fresh string, so each case sees exactly what one call produces. It uses the
// default C1 treatment, which keeps \xc2\x80, as the edge case below shows.
std::string jsonString(std::string_view bytes) {
  std::string out;
  appendJsonString(out, bytes);
  return out;
}

// Valid UTF-8 passes through; every byte outside it becomes \udcXX, one escape per byte, and the
// bytes after it are read afresh.
TEST(JsonWriter, StringsKeepValidUtf8AndEscapeEveryOtherByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string json;
  };
  // In the overlong case, \xc0 can never lead, so it is escaped alone, and \xaf is then read
  // afresh as a lone continuation. \x80 is no valid second byte after \xe0, so \xe0 is escaped and
  // \x80 and \xaf follow alone: five escapes for five bytes.
  const Case cases[] = {
      {"plain", "a b.txt", "\"a b.txt\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control characters", std::string("\t\n\r\x01\x1f\x7f", 6),
       "\"\\t\\n\\r\\u0001\\u001f\\u007f\""},
      {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"highest and lowest edges", "\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf",
       "\"\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\""},
      {"lone continuation byte", "a\x80z", "\"a\\udc80z\""},
      {"invalid lead bytes", "\xc0\xc1\xf5\xff", "\"\\udcc0\\udcc1\\udcf5\\udcff\""},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf", "\"\\udcc0\\udcaf\\udce0\\udc80\\udcaf\""},
      {"surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"cut short at the end", "x\xe2\x82", "\"x\\udce2\\udc82\""},
      {"cut short by ASCII", "\xe2\x82x", "\"\\udce2\\udc82x\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonString(c.bytes), c.json) << c.what;
  }
}

// JSON bound for a terminal escapes the C1 controls too; both forms parse to the same string.
TEST(JsonWriter, C1ControlsAreEscapedOnlyWhenAsked) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string kept;
    std::string escaped;
  };
  // A lone \x9b is not UTF-8, so both modes give the byte escape; only the two-byte encoded C1
  // control changes with the mode. ESC and BEL are escaped in both modes.
  const Case cases[] = {
      {"first C1", "\xc2\x80", "\"\xc2\x80\"", "\"\\u0080\""},
      {"csi",
       "a\xc2\x9b"
       "2J",
       "\"a\xc2\x9b"
       "2J\"",
       "\"a\\u009b2J\""},
      {"last C1", "\xc2\x9f", "\"\xc2\x9f\"", "\"\\u009f\""},
      {"first after C1", "\xc2\xa0", "\"\xc2\xa0\"", "\"\xc2\xa0\""},
      {"lone csi byte", "\x9b", "\"\\udc9b\"", "\"\\udc9b\""},
      {"escape and bell", "\x1b\x07", "\"\\u001b\\u0007\"", "\"\\u001b\\u0007\""},
  };
  for (const Case& c : cases) {
    std::string kept;
    appendJsonString(kept, c.bytes, C1Controls::kept);
    EXPECT_EQ(kept, c.kept) << c.what;
    std::string escaped;
    appendJsonString(escaped, c.bytes, C1Controls::escaped);
    EXPECT_EQ(escaped, c.escaped) << c.what;
  }
  JsonObject object(C1Controls::escaped);
  // Keys go through the same C1 escaping as values.
  object.add("k\xc2\x9b", std::string_view("v\xc2\x9b"));
  EXPECT_EQ(object.text(), "{\"k\\u009b\":\"v\\u009b\"}");
}

TEST(JsonWriter, ObjectsKeepTheirMembersInOrder) {
  std::optional<std::string_view> none;
  JsonObject object;
  // add returns the object, so calls chain. An empty optional writes null, and integers are
  // written without quotes.
  object.add("s", std::string_view("v")).add("n", none).add("i", std::int64_t{-12});
  // addRaw inserts its text as given, unquoted and unescaped.
  object.addRaw("a", "[1]");
  EXPECT_EQ(object.text(), "{\"s\":\"v\",\"n\":null,\"i\":-12,\"a\":[1]}");
  // An object with no members still writes its braces.
  EXPECT_EQ(JsonObject().text(), "{}");
}

}  // namespace
}  // namespace zeph
