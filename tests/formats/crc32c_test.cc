#include "formats/crc32c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zeph {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One bit at a time, straight from the polynomial: what the table-driven form must equal.
std::uint32_t bitwise(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0x82F63B78 : crc >> 1;
  }
  return crc ^ 0xFFFFFFFF;
}

TEST(Crc32c, GivesTheCheckValueOfItsStandard) {
  EXPECT_EQ(crc32c(bytesOf("123456789")), 0xE3069283u);
  EXPECT_EQ(crc32c({}), 0u);
}

// Every length around the eight bytes folded at once, from every start offset, so that both the
// wide loop and the bytes left after it are checked.
TEST(Crc32c, EqualsTheBitwiseSumForEveryLengthAndAlignment) {
  std::vector<std::uint8_t> data(64);
  for (std::size_t index = 0; index < data.size(); ++index) {
    data[index] = static_cast<std::uint8_t>(index * 37 + 11);
  }
  std::span<const std::uint8_t> all(data);
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length = 0; length + start <= all.size(); ++length) {
      EXPECT_EQ(crc32c(all.subspan(start, length)), bitwise(all.subspan(start, length)))
          << start << " " << length;
    }
  }
}

}  // namespace
}  // namespace zeph
