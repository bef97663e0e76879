/*
 * Implements the bounds-checked little-endian reader and the appending writer. Each ByteReader
 * read first asks take whether enough bytes remain, and only then advances position_. A failed
 * take leaves position_ where it was and clears ok_ for good.
 */
#include "formats/byte_io.h"

#include <algorithm>

namespace zeph {

// Checks without consuming. The subtraction cannot wrap, because position_ only grows by counts
// that take accepted and so never passes bytes_.size(). Once ok_ is false, every count fails, zero
// included.
bool ByteReader::take(std::size_t count) {
  if (!ok_ || count > bytes_.size() - position_) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return bytes_[position_++];
}

std::uint16_t ByteReader::u16() {
  if (!take(2)) return 0;
  std::uint16_t value = loadU16(bytes_.data() + position_);
  position_ += 2;
  return value;
}

std::uint32_t ByteReader::u32() {
  if (!take(4)) return 0;
  std::uint32_t value = loadU32(bytes_.data() + position_);
  position_ += 4;
  return value;
}

void ByteReader::bytes(std::span<std::uint8_t> out) {
  if (!take(out.size())) {
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), out.size(), out.begin());
  position_ += out.size();
}

void ByteReader::text(std::string& out, std::size_t length) {
  out.clear();
  if (!take(length)) return;
  out.assign(reinterpret_cast<const char*>(bytes_.data()) + position_, length);
  position_ += length;
}

void ByteReader::skip(std::size_t count) {
  if (take(count)) position_ += count;
}

std::span<const std::uint8_t> ByteReader::view(std::size_t count) {
  if (!take(count)) return {};
  std::span<const std::uint8_t> block = bytes_.subspan(position_, count);
  position_ += count;
  return block;
}

// Low byte first: 0x1234 appends 0x34 then 0x12, the order loadU16 reads back.
void ByteWriter::u16(std::uint16_t value) {
  u8(static_cast<std::uint8_t>(value));
  u8(static_cast<std::uint8_t>(value >> 8));
}

// Built from two u16 calls, so 0x11223344 appends 44 33 22 11.
void ByteWriter::u32(std::uint32_t value) {
  u16(static_cast<std::uint16_t>(value));
  u16(static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::bytes(std::span<const std::uint8_t> data) {
  out_.append(reinterpret_cast<const char*>(data.data()), data.size());
}

// The length goes in one byte, so callers keep the text to 255 bytes; requirementsViolation holds
// requirement names and bytes to that.
void writeShortText(ByteWriter& out, std::string_view text) {
  out.u8(static_cast<std::uint8_t>(text.size()));
  out.text(text);
}

// If the length byte is missing, u8 yields 0 and the sticky failure makes text fail and empty
// `text` as well, so the one ok() check covers both reads.
bool readShortText(ByteReader& in, std::string& text) {
  std::size_t length = in.u8();
  in.text(text, length);
  return in.ok();
}

}  // namespace zeph
