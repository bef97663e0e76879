#pragma once

#include <cstdint>
#include <span>

namespace zeph {

// CRC-32C (Castagnoli polynomial, reflected, initial value and final XOR all ones) of `bytes`:
// the checksum that lets the datafile loader tell a damaged file from a sound one.
std::uint32_t crc32c(std::span<const std::uint8_t> bytes);

}  // namespace zeph
