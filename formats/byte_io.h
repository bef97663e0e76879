#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zeph {

// Reads little-endian fields from a byte range. The first read that runs past the end sets a
// sticky failure: every later read is a no-op yielding zeros, so a loader checks `ok()` once.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  // Copies `out.size()` bytes, or fails and zero-fills `out`.
  void bytes(std::span<std::uint8_t> out);
  // Replaces `out` with the next `length` bytes, or fails and empties it; a length the range cannot
  // hold is refused before anything is allocated for it.
  void text(std::string& out, std::size_t length);
  void skip(std::size_t count);

  bool ok() const { return ok_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }

 private:
  bool take(std::size_t count);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// Appends little-endian fields to a growing byte string.
class ByteWriter {
 public:
  void u8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void bytes(std::span<const std::uint8_t> data);
  void text(std::string_view data) { out_.append(data); }

  const std::string& data() const { return out_; }

 private:
  std::string out_;
};

// A text of up to 255 bytes after a length byte, as the datafile stores MIME types and the names
// and values of container requirements. The reader fails on a length the range cannot hold.
void writeShortText(ByteWriter& out, std::string_view text);
bool readShortText(ByteReader& in, std::string& text);

// Little-endian loads from raw memory, for header analysis over a buffer whose size is known.
inline std::uint16_t loadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t loadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t loadU64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(loadU32(p)) |
         (static_cast<std::uint64_t>(loadU32(p + 4)) << 32);
}

}  // namespace zeph
