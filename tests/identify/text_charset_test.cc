#include "identify/text_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeph {
namespace {

struct CharsetCase {
  std::string name;
  std::string bytes;
  TextCharset charset;
};

void PrintTo(const CharsetCase& row, std::ostream* out) {
  *out << row.name;
}

class Charset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(Charset, IsToldFromTheFirstBytes) {
  const CharsetCase& row = GetParam();
  std::vector<std::uint8_t> bytes(row.bytes.begin(), row.bytes.end());
  EXPECT_EQ(detectTextCharset(bytes), row.charset);
}

using C = TextCharset;

INSTANTIATE_TEST_SUITE_P(
    Table, Charset,
    ::testing::Values(CharsetCase{"Ascii", "plain text\r\n", C::usAscii},
                      CharsetCase{"NothingIsAscii", "", C::usAscii},
                      CharsetCase{"Utf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", C::utf8},
                      CharsetCase{"Utf8CutAtTheEnd", "caf\xE2\x82", C::utf8},
                      CharsetCase{"Utf8Bom", "\xEF\xBB\xBFtext", C::utf8},
                      CharsetCase{"Utf16LeBom", std::string("\xFF\xFEt\0", 4), C::utf16le},
                      CharsetCase{"Utf16BeBom", std::string("\xFE\xFF\0t", 4), C::utf16be},
                      CharsetCase{"Utf32LeBomBeforeUtf16Le", std::string("\xFF\xFE\0\0t\0\0\0", 8),
                                  C::utf32le},
                      CharsetCase{"Utf32BeBom", std::string("\0\0\xFE\xFF", 4), C::utf32be},
                      CharsetCase{"Latin1", "caf\xE9 na\xEFve", C::iso8859_1},
                      CharsetCase{"DosCodePage", "\x82t\x82", C::unknown8bit},
                      CharsetCase{"OverlongUtf8IsNotUtf8", "\xC0\xAF", C::iso8859_1},
                      CharsetCase{"OverlongThreeBytesIsNotUtf8", "\xE0\x80\xAF", C::unknown8bit},
                      CharsetCase{"SurrogateIsNotUtf8", "\xED\xA0\x80", C::unknown8bit},
                      CharsetCase{"BeyondUnicodeIsNotUtf8", "\xF4\x90\x80\x80", C::unknown8bit},
                      CharsetCase{"LoneContinuationIsNotUtf8", "a\xA9z", C::iso8859_1},
                      CharsetCase{"BrokenSequenceIsNotUtf8", "\xC3(", C::iso8859_1}));

TEST(Charset, NamesAreTheMimeParameterValues) {
  EXPECT_EQ(charsetName(C::usAscii), "us-ascii");
  EXPECT_EQ(charsetName(C::utf8), "utf-8");
  EXPECT_EQ(charsetName(C::utf16le), "utf-16le");
  EXPECT_EQ(charsetName(C::utf16be), "utf-16be");
  EXPECT_EQ(charsetName(C::utf32le), "utf-32le");
  EXPECT_EQ(charsetName(C::utf32be), "utf-32be");
  EXPECT_EQ(charsetName(C::iso8859_1), "iso-8859-1");
  EXPECT_EQ(charsetName(C::unknown8bit), "unknown-8bit");
  EXPECT_EQ(charsetName(C::unknown), "");
}

}  // namespace
}  // namespace zeph
