#include "formats/byte_io.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace zeph {
namespace {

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
