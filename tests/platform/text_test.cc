#include "platform/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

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

// Names as a user meets them, with the columns a terminal gives them and how they may be shown
// on one. "\xCC\x81" is U+0301 (combining acute), "\xC2\x9B" the one-byte CSI of C1.
struct NameCase {
  std::string_view label;
  std::string_view name;
  std::size_t width;
  std::string_view shownOnTerminal;
};

const NameCase kNameCases[] = {
    {"ascii", "plain.txt", 9, "plain.txt"},
    {"accented", "r\xC3\xA9sum\xC3\xA9.txt", 10, "r\xC3\xA9sum\xC3\xA9.txt"},
    {"greek", "\xCE\xB1\xCE\xB2\xCE\xB3", 3, "\xCE\xB1\xCE\xB2\xCE\xB3"},
    {"cjk", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", 10,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
    {"hangul", "\xEA\xB0\x80", 2, "\xEA\xB0\x80"},
    {"fullwidth latin", "\xEF\xBC\xA1", 2, "\xEF\xBC\xA1"},
    {"combining", "e\xCC\x81t\xCC\x81", 2, "e\xCC\x81t\xCC\x81"},
    {"emoji", "\xF0\x9F\x98\x80.png", 6, "\xF0\x9F\x98\x80.png"},
    // A byte outside valid UTF-8 is one "?", a column wide on every terminal; bytes 80 to 9F
    // among them are C1 controls to a terminal of 8-bit characters.
    {"invalid lead",
     "a\xFF"
     "b",
     3, "a?b"},
    {"lone continuation", "\x80\x80", 2, "??"},
    {"lone csi",
     "a\x9B"
     "2J",
     4, "a?2J"},
    {"lone continuations bounds", "\x7F\x80\x9F\xA0\xBF", 5, "?????"},
    {"cut sequence", "\xE6\x97", 2, "??"},
    {"cut sequence before ascii", "\xE6\x97x", 3, "??x"},
    {"cut before a csi",
     "\xE2\x9B"
     "2J",
     4, "??2J"},
    {"overlong slash", "\xC0\xAF", 2, "??"},
    {"overlong csi", "\xC1\x9B", 2, "??"},
    {"surrogate", "\xED\xA0\x80", 3, "???"},
    {"c0 control", "a\x1b[2J", 5, "a?[2J"},
    {"delete", "a\x7F", 2, "a?"},
    {"c1 csi",
     "a\xC2\x9B"
     "2J",
     4, "a?2J"},
    {"c1 bounds", "\xC2\x80\xC2\x9F\xC2\xA0", 3, "??\xC2\xA0"},
};

TEST(Text, DisplayWidthCountsColumnsNotBytes) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(displayWidth(c.name), c.width) << c.label;
    // The width of the name as shown on a terminal is the same: a control counts 1 either way.
    EXPECT_EQ(displayWidth(terminalSafeText(c.name)), c.width) << c.label;
  }
}

TEST(Text, TerminalSafeTextReplacesEveryControlCharacterOnce) {
  for (const NameCase& c : kNameCases)
    EXPECT_EQ(terminalSafeText(c.name), c.shownOnTerminal) << c.label;
}

TEST(Text, CharactersAreValidSequencesOrSingleBytes) {
  struct Case {
    std::string_view text;
    std::size_t length;
    std::optional<char32_t> codePoint;
  };
  const Case cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, U'\u00E9'},
      {"\xE6\x97\xA5", 3, U'\u65E5'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC3", 1, std::nullopt},  // cut short
      {"\xE6\x97"
       "A",
       1, std::nullopt},                      // continuation missing
      {"\xC1\xBF", 1, std::nullopt},          // overlong
      {"\xF4\x90\x80\x80", 1, std::nullopt},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    TextCharacter character = characterAt(c.text, 0);
    EXPECT_EQ(character.length, c.length) << c.text;
    EXPECT_EQ(character.codePoint, c.codePoint) << c.text;
  }
}

}  // namespace
}  // namespace zeph::platform
