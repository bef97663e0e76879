/*
 * Checks detectTextCharset on a single buffer and on a head buffer paired with a tail read from
 * further on, plus the strings charsetName returns. By these rows a byte-order mark at the very
 * start decides first. Otherwise, nothing or pure ASCII gives us-ascii, and high bytes that all
 * form valid UTF-8 give utf-8. Any other high bytes give iso-8859-1, or unknown-8bit where one of
 * them lies in 0x80 to 0x9F.
 */
#include "identify/text_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeph {
namespace {

// One row: a label, the input bytes held in a string, and the charset expected for them.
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
  // Copies the string into bytes, so embedded NULs and high bytes go in as they are.
  std::vector<std::uint8_t> bytes(row.bytes.begin(), row.bytes.end());
  EXPECT_EQ(detectTextCharset(bytes), row.charset);
}

using C = TextCharset;

// The std::string(pointer, count) rows keep NUL bytes that a string literal alone would cut off. A
// UTF-8 sequence cut off at the end still counts as UTF-8. FF FE 00 00 is read as a UTF-32LE mark
// before UTF-16LE is considered. Overlong forms, surrogates and code points beyond U+10FFFF fall
// back to the 8-bit charsets.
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

// A head and a tail read separately from one file, with the charset expected of the two together.
struct SplitCase {
  std::string name;
  std::string head;
  std::string tail;
  TextCharset charset;
};

void PrintTo(const SplitCase& row, std::ostream* out) {
  *out << row.name;
}

class CharsetOfHeadAndTail : public ::testing::TestWithParam<SplitCase> {};

// Bytes read from further on count as much as the first ones; the tail may begin inside a UTF-8
// sequence whose lead byte was not read.
TEST_P(CharsetOfHeadAndTail, IsToldFromEveryByteRead) {
  const SplitCase& row = GetParam();
  std::vector<std::uint8_t> head(row.head.begin(), row.head.end());
  std::vector<std::uint8_t> tail(row.tail.begin(), row.tail.end());
  EXPECT_EQ(detectTextCharset(head, tail), row.charset);
}

// By these rows a tail may open with up to three continuation bytes whose lead byte lay before it,
// but four are not UTF-8. A byte-order mark counts only at the start of the head, where it decides
// even against a tail byte that is not UTF-8; FF FE inside the tail is taken as plain high bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, CharsetOfHeadAndTail,
    ::testing::Values(
        SplitCase{"AsciiBoth", "plain\n", "words\n", C::usAscii},
        SplitCase{"Utf8OnlyInTail", "plain\n", "caf\xC3\xA9\n", C::utf8},
        SplitCase{"Latin1OnlyInTail", "plain\n", "caf\xE9\n", C::iso8859_1},
        SplitCase{"CodePageOnlyInTail", "plain\n", "t\x82t\n", C::unknown8bit},
        SplitCase{"TailStartsInsideASequence", "caf\xE2", "\x82\xAC \xC3\xA9", C::utf8},
        SplitCase{"Utf8HeadLatin1Tail", "caf\xC3\xA9", "na\xEFve", C::iso8859_1},
        SplitCase{"MoreThanThreeContinuationsAreNotUtf8", "a", "\x80\x80\x80\x80", C::unknown8bit},
        SplitCase{"MarkAtTheStartOnly", "\xEF\xBB\xBFtext", "\xE9", C::utf8},
        SplitCase{"AMarkInTheTailIsNoMark", "text", "\xFF\xFEt", C::iso8859_1}));

TEST(Charset, NamesAreTheMimeParameterValues) {
  EXPECT_EQ(charsetName(C::usAscii), "us-ascii");
  EXPECT_EQ(charsetName(C::utf8), "utf-8");
  EXPECT_EQ(charsetName(C::utf16le), "utf-16le");
  EXPECT_EQ(charsetName(C::utf16be), "utf-16be");
  EXPECT_EQ(charsetName(C::utf32le), "utf-32le");
  EXPECT_EQ(charsetName(C::utf32be), "utf-32be");
  EXPECT_EQ(charsetName(C::iso8859_1), "iso-8859-1");
  EXPECT_EQ(charsetName(C::unknown8bit), "unknown-8bit");
  // TextCharset::unknown has no name: charsetName returns an empty string.
  EXPECT_EQ(charsetName(C::unknown), "");
}

}  // namespace
}  // namespace zeph
