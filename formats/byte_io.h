#pragma once

#include <concepts>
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
  // The next `count` bytes in place, read past; or fails and gives none. For a block decoded in
  // one loop rather than a call per field.
  std::span<const std::uint8_t> view(std::size_t count);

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

// Which end of a multi-byte field a file stores first.
enum class ByteOrder { little, big };

// The one place where bytes become numbers: the unsigned field of sizeof(T) bytes at `p`, in
// `order`. The caller has made sure the bytes are there.
template <std::unsigned_integral T>
constexpr T loadField(const std::uint8_t* p, ByteOrder order = ByteOrder::little) {
  T value = 0;
  for (std::size_t index = 0; index < sizeof(T); ++index) {
    std::size_t byte = order == ByteOrder::little ? sizeof(T) - 1 - index : index;
    value = static_cast<T>((value << 8) | p[byte]);
  }
  return value;
}

// Little-endian loads from raw memory, for readers that have checked the bounds themselves.
inline std::uint16_t loadU16(const std::uint8_t* p) {
  return loadField<std::uint16_t>(p);
}
inline std::uint32_t loadU32(const std::uint8_t* p) {
  return loadField<std::uint32_t>(p);
}
inline std::uint64_t loadU64(const std::uint8_t* p) {
  return loadField<std::uint64_t>(p);
}

// Fields at offsets of a byte range held in memory (a header, a table read from a file), in one
// byte order. A field that reaches past the range reads as zero, as the zero-filled rest of a
// short file does, so no test built on it can read out of bounds.
class FieldView {
 public:
  FieldView() = default;
  explicit FieldView(std::span<const std::uint8_t> bytes, ByteOrder order = ByteOrder::little)
      : bytes_(bytes), order_(order) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  ByteOrder order() const { return order_; }
  // The fields from `offset` on, in the same order; nothing when `offset` is past the end.
  FieldView from(std::size_t offset) const {
    return offset <= bytes_.size() ? FieldView(bytes_.subspan(offset), order_) : FieldView();
  }
  // The same bytes read in another order.
  FieldView inOrder(ByteOrder order) const { return FieldView(bytes_, order); }

  std::uint8_t u8(std::size_t offset) const { return field<std::uint8_t>(offset); }
  std::uint16_t u16(std::size_t offset) const { return field<std::uint16_t>(offset); }
  std::uint32_t u32(std::size_t offset) const { return field<std::uint32_t>(offset); }
  std::uint64_t u64(std::size_t offset) const { return field<std::uint64_t>(offset); }

 private:
  template <std::unsigned_integral T>
  T field(std::size_t offset) const {
    bool fits = offset <= bytes_.size() && sizeof(T) <= bytes_.size() - offset;
    return fits ? loadField<T>(bytes_.data() + offset, order_) : T{0};
  }

  std::span<const std::uint8_t> bytes_;
  ByteOrder order_ = ByteOrder::little;
};

}  // namespace zeph
