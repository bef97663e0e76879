#include "formats/byte_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

namespace zeph {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ByteIo, ShortTextsFollowTheirLengthByteBackToBack) {
  ByteWriter out;
  writeShortText(out, "image/png");
  writeShortText(out, "");
  writeShortText(out, std::string(255, 'x'));
  ASSERT_EQ(out.data().size(), 1 + 9 + 1 + 1 + 255u);
  EXPECT_EQ(out.data().substr(0, 10), "\x09image/png");
  ByteReader in(bytesOf(out.data()));
  std::string text = "stale";
  ASSERT_TRUE(readShortText(in, text));
  EXPECT_EQ(text, "image/png");
  ASSERT_TRUE(readShortText(in, text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(readShortText(in, text));
  EXPECT_EQ(text, std::string(255, 'x'));
  EXPECT_EQ(in.remaining(), 0u);
}

// A length the bytes cannot hold fails the reader for good and leaves nothing of the text behind.
TEST(ByteIo, ATextLongerThanWhatRemainsFailsTheReader) {
  const std::string cases[] = {std::string("\x05"
                                           "abcd",
                                           5),
                               std::string("\xFF", 1)};
  for (const std::string& bytes : cases) {
    ByteReader in(bytesOf(bytes));
    std::string text = "stale";
    EXPECT_FALSE(readShortText(in, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.u8(), 0);
  }
  ByteReader in(bytesOf("abc"));
  std::string text;
  in.text(text, 4);
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace zeph
