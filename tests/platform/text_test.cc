#include "platform/text.h"

#include <gtest/gtest.h>

namespace zeph::platform {
namespace {

TEST(Text, CaseFoldingTouchesAsciiLettersOnly) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("Executables", "eXECUTABLES"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("abc", "abd"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("abc", "ab"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));  // é and É stay distinct
  EXPECT_FALSE(equalsIgnoringAsciiCase("[", "{"));
}

TEST(Text, Utf8ToUtf16LittleEndian) {
  struct Case {
    std::string_view input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"", std::string()},
      {"Ab", std::string("A\0b\0", 4)},
      {"\xC3\xA9", std::string("\xE9\0", 2)},                    // U+00E9
      {"\xE2\x82\xAC", std::string("\xAC\x20", 2)},              // U+20AC
      {"\xF0\x9F\x98\x80", std::string("\x3D\xD8\x00\xDE", 4)},  // U+1F600, a surrogate pair
      {"\xC3", std::nullopt},                                    // cut short
      {"\x80", std::nullopt},                                    // stray continuation byte
      {"\xC0\x80", std::nullopt},                                // overlong NUL
      {"\xED\xA0\x80", std::nullopt},                            // encoded surrogate
      {"\xF4\x90\x80\x80", std::nullopt},                        // above U+10FFFF
  };
  for (const Case& c : cases) {
    std::uint8_t out[8] = {};
    std::size_t written = 99;
    Utf16Conversion conversion = utf8ToUtf16Le(c.input, out, written);
    if (c.expected) {
      EXPECT_EQ(conversion, Utf16Conversion::converted) << "input size " << c.input.size();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), written), *c.expected);
    } else {
      EXPECT_EQ(conversion, Utf16Conversion::invalidText) << "input size " << c.input.size();
    }
  }
}

TEST(Text, Utf16ConversionReportsWhenTheRoomRunsOut) {
  std::uint8_t out[3] = {};
  std::size_t written = 0;
  EXPECT_EQ(utf8ToUtf16Le("Ab", out, written), Utf16Conversion::noRoom);
  EXPECT_EQ(written, 2u);
  // Invalid text counts for more than the missing room.
  EXPECT_EQ(utf8ToUtf16Le("Ab\x80", out, written), Utf16Conversion::invalidText);
}

}  // namespace
}  // namespace zeph::platform
