/*
 * Checks classifyText, which returns the builtin record for binary data or for one of four kinds
 * of text, judged only from the bytes it is handed. By these cases, any byte isTextByte rejects
 * makes the data binary. Otherwise the line ends decide: only CR LF gives the DOS kind, only LF
 * Unix, only lone CR Macintosh, and none or a mix gives plain text. Records are compared by
 * address, so each expectation names the very record builtinRecord returns.
 */
#include "identify/text_classification.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "identify/builtin_catalogue.h"

namespace zeph {
namespace {

const FormatRecord& classify(std::string_view bytes) {
  // Views the string's chars as bytes without copying; the viewed text must outlive the call.
  return classifyText({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(TextClassification, LineEndsDecideTheKindOfText) {
  struct Case {
    std::string_view label;
    std::string_view bytes;
    BuiltinFormat expected;
  };
  // A CR that ends the input is not counted as a line end: "a\rb\r" stays Macintosh, while "ab\r"
  // is plain text. A CR followed by a byte that is not text still makes the data binary.
  const Case cases[] = {
      {"no line end", "abc", BuiltinFormat::textFile},
      {"CR LF only", "a\r\nb\r\n", BuiltinFormat::textFileDos},
      {"LF only", "a\nb\n", BuiltinFormat::textFileUnix},
      {"lone CR only", "a\rb\rc", BuiltinFormat::textFileMacintosh},
      {"CR LF and LF mixed", "a\r\nb\n", BuiltinFormat::textFile},
      {"lone CR and LF mixed", "a\rb\n", BuiltinFormat::textFile},
      {"final CR sets nothing", "a\rb\r", BuiltinFormat::textFileMacintosh},
      {"single final CR", "ab\r", BuiltinFormat::textFile},
      {"CR consumes the CR after it", "\r\r\n", BuiltinFormat::textFile},
      {"CR followed by a non-text byte", std::string_view("a\r\0b", 4), BuiltinFormat::binaryFile},
      {"CR followed by escape", "a\r\x1b", BuiltinFormat::binaryFile},
      {"NUL in the middle", std::string_view("ab\0cd", 5), BuiltinFormat::binaryFile},
      {"escape sequence", "a\x1b[0m", BuiltinFormat::binaryFile},
      {"backspace", "a\bb", BuiltinFormat::binaryFile},
      {"control bytes kept as text", "\x07\t\f\x15\x1a", BuiltinFormat::textFile},
      {"high bytes are text", "gr\xC3\xBC\xE4\x7F\xFF\n", BuiltinFormat::textFileUnix},
      {"nothing examined", "", BuiltinFormat::textFile},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    EXPECT_EQ(&classify(test.bytes), &builtinRecord(test.expected));
  }
}

TEST(TextClassification, TextByteTableKeepsExactlySevenControlBytes) {
  const std::string_view keptControls("\x07\x09\x0A\x0C\x0D\x15\x1A");
  for (int byte = 0; byte < 256; ++byte) {
    // Below 0x20, only 0x07, 0x09, 0x0A, 0x0C, 0x0D, 0x15 and 0x1A are text; 0x7F and every byte
    // from 0x20 up are text.
    bool expected = byte >= 0x20 || keptControls.find(static_cast<char>(byte)) != std::string::npos;
    EXPECT_EQ(isTextByte(static_cast<std::uint8_t>(byte)), expected) << "byte " << byte;
  }
}

// Text is read several bytes at a time; a byte that decides must count wherever it lies, also
// among high bytes, whose top bit the word-wide check looks at.
TEST(TextClassification, EveryByteCountsWhereverItLies) {
  // Builds 27 bytes of a repeated background of plain, high or mixed bytes; the odd length cuts
  // the two-byte backgrounds mid-pair. Each of the 256 byte values is then put at each position in
  // turn.
  constexpr std::size_t kLength = 27;
  for (std::string_view background : {"z", "\x80\xFF", " \x9F"}) {
    std::string text;
    while (text.size() < kLength) text += background;
    text.resize(kLength);
    for (int value = 0; value < 256; ++value) {
      auto byte = static_cast<std::uint8_t>(value);
      for (std::size_t at = 0; at < kLength; ++at) {
        std::string bytes = text;
        bytes[at] = static_cast<char>(byte);
        BuiltinFormat expected = BuiltinFormat::textFile;
        if (!isTextByte(byte)) expected = BuiltinFormat::binaryFile;
        if (byte == '\n') expected = BuiltinFormat::textFileUnix;
        // A CR counts as a lone line end only when a byte follows it; in the last position it sets
        // nothing, and the text stays plain.
        if (byte == '\r' && at + 1 < kLength) expected = BuiltinFormat::textFileMacintosh;
        EXPECT_EQ(&classify(bytes), &builtinRecord(expected)) << "byte " << value << " at " << at;
      }
    }
  }
}

TEST(TextClassification, OnlyTheBytesGivenAreExamined) {
  // The input has a newline at offset 40 within the first 128 bytes and 16 NULs after them. Handed
  // only the first 128 bytes, classifyText should find Unix text; handed all 144, binary data.
  std::string head(128, 'x');
  head[40] = '\n';
  head += std::string(16, '\0');
  EXPECT_EQ(&classifyText({reinterpret_cast<const std::uint8_t*>(head.data()), 128}),
            &builtinRecord(BuiltinFormat::textFileUnix));
  EXPECT_EQ(&classify(head), &builtinRecord(BuiltinFormat::binaryFile));
}

}  // namespace
}  // namespace zeph
