#include "console/json_writer.h"

#include <array>
#include <cstddef>

namespace zeph {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned value) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xf];
}

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0 when it is not one.
// Overlong forms, surrogates and values beyond U+10FFFF are not valid.
std::size_t validSequenceLength(std::string_view bytes) {
  auto byteAt = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
  unsigned char lead = byteAt(0);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || lead < 0xC2 || bytes.size() < length) return 0;
  // The second byte's range narrows for the lead bytes that could start a forbidden value.
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byteAt(1) < low || byteAt(1) > high) return 0;
  for (std::size_t index = 2; index < length; ++index) {
    if (byteAt(index) < 0x80 || byteAt(index) > 0xBF) return 0;
  }
  return length;
}

void appendAsciiCharacter(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
    appendUnicodeEscape(out, static_cast<unsigned char>(c));
  } else {
    out += c;
  }
}

// A valid two-byte sequence C2 80 to C2 9F.
bool isC1Control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

// The bytes that stand for themselves in a JSON string: printable ASCII other than the quote and
// the backslash. A table, as every byte of every record is looked up in it.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

bool plainByte(char c) {
  return kPlainBytes[static_cast<unsigned char>(c)];
}

}  // namespace

void appendJsonString(std::string& out, std::string_view bytes, C1Controls c1) {
  out += '"';
  while (!bytes.empty()) {
    // Most of a record is plain ASCII: appended a run at a time, not a byte at a time.
    std::size_t plain = 0;
    while (plain < bytes.size() && plainByte(bytes[plain])) ++plain;
    if (plain != 0) {
      out.append(bytes.substr(0, plain));
      bytes.remove_prefix(plain);
      continue;
    }
    std::size_t length = validSequenceLength(bytes);
    if (length == 1) {
      appendAsciiCharacter(out, bytes.front());
    } else if (c1 == C1Controls::escaped && isC1Control(bytes.substr(0, length))) {
      appendUnicodeEscape(out, static_cast<unsigned char>(bytes[1]));
    } else if (length > 1) {
      out.append(bytes.substr(0, length));
    } else {
      length = 1;
      appendUnicodeEscape(out, 0xDC00u + static_cast<unsigned char>(bytes.front()));
    }
    bytes.remove_prefix(length);
  }
  out += '"';
}

void JsonObject::startMember(std::string_view name) {
  if (text_.size() > 1) text_ += ',';
  appendJsonString(text_, name, c1_);
  text_ += ':';
}

JsonObject& JsonObject::add(std::string_view name, std::string_view text) {
  startMember(name);
  appendJsonString(text_, text, c1_);
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, const std::optional<std::string_view>& text) {
  if (text) return add(name, *text);
  return addRaw(name, "null");
}

JsonObject& JsonObject::add(std::string_view name, std::int64_t number) {
  startMember(name);
  text_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::addRaw(std::string_view name, std::string_view json) {
  startMember(name);
  text_ += json;
  return *this;
}

}  // namespace zeph
