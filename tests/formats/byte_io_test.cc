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

// The bytes of every width, read in both orders: a byte swapped or a shift off by one changes a
// value.
TEST(FieldView, ReadsEachWidthInItsByteOrder) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  FieldView little(bytes);
  EXPECT_EQ(little.u8(1), 0x02);
  EXPECT_EQ(little.u16(1), 0x0302);
  EXPECT_EQ(little.u32(1), 0x05040302u);
  EXPECT_EQ(little.u64(1), 0x0908070605040302u);
  FieldView big = little.inOrder(ByteOrder::big);
  EXPECT_EQ(big.u8(1), 0x02);
  EXPECT_EQ(big.u16(1), 0x0203);
  EXPECT_EQ(big.u32(1), 0x02030405u);
  EXPECT_EQ(big.u64(1), 0x0203040506070809u);
  EXPECT_EQ(loadField<std::uint32_t>(bytes, ByteOrder::big), 0x01020304u);
  EXPECT_EQ(loadU32(bytes), 0x04030201u);
}

// A field that reaches past the end reads as zero, even when its first bytes are there; a view
// from past the end is empty and keeps its order.
TEST(FieldView, FieldsPastTheEndReadAsZero) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  FieldView view(bytes, ByteOrder::big);
  EXPECT_EQ(view.u32(1), 0xFFFFFFFFu);
  EXPECT_EQ(view.u32(2), 0u);
  EXPECT_EQ(view.u64(0), 0u);
  EXPECT_EQ(view.u8(5), 0u);
  EXPECT_EQ(view.u16(SIZE_MAX), 0u);
  EXPECT_EQ(view.from(4).u8(0), 0xFF);
  EXPECT_EQ(view.from(4).order(), ByteOrder::big);
  EXPECT_EQ(view.from(5).size(), 0u);
  EXPECT_EQ(view.from(6).size(), 0u);
  EXPECT_EQ(view.from(6).u8(0), 0u);
}

}  // namespace
}  // namespace zeph
