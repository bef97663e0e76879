#include "identify/text_classification.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "identify/builtin_catalogue.h"

namespace zeph {

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kFirstPrintable = 0x20;

constexpr std::array<bool, 256> buildTextByteTable() {
  std::array<bool, 256> table{};
  // Printable ASCII, DEL and every byte of 0x80 and above: 8-bit code pages put letters there.
  for (std::size_t byte = kFirstPrintable; byte < table.size(); ++byte) table[byte] = true;
  // The few control bytes that turn up in ordinary text files:
  table[0x07] = true;  // bell: old batch files and messages beep with it
  table[0x09] = true;  // horizontal tab: indentation and columns
  table[0x0A] = true;  // line feed: a line end on its own (UNIX) or after CR (DOS)
  table[0x0C] = true;  // form feed: page breaks in listings and sources
  table[0x0D] = true;  // carriage return: a line end before LF (DOS) or on its own (Macintosh)
  table[0x15] = true;  // negative acknowledge: the section sign in the DOS code page
  table[0x1A] = true;  // Ctrl-Z: the end-of-file mark DOS editors append to text
  return table;
}

constexpr std::array<bool, 256> kTextBytes = buildTextByteTable();

// Whether any of the eight bytes at `bytes` lies below the first printable byte. A byte below
// 0x20 turns the high bit of its lane on after the subtraction while its own high bit is off;
// a borrow only runs on from such a byte, so no lane is flagged wrongly before the first one.
bool anyControlByte(const std::uint8_t* bytes) {
  constexpr std::uint64_t kLanes = 0x0101010101010101u;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return ((word - kLanes * kFirstPrintable) & ~word & kLanes * 0x80) != 0;
}

struct LineEnds {
  bool sawCrLf = false;
  bool sawLf = false;
  bool sawLoneCr = false;
};

TextNewline newlineOf(const LineEnds& seen) {
  int kinds = int{seen.sawCrLf} + int{seen.sawLf} + int{seen.sawLoneCr};
  if (kinds == 0) return TextNewline::none;
  if (kinds > 1) return TextNewline::mixed;
  if (seen.sawLf) return TextNewline::lf;
  if (seen.sawCrLf) return TextNewline::crlf;
  return TextNewline::cr;
}

TextClass textResult(const LineEnds& seen) {
  TextNewline newline = newlineOf(seen);
  switch (newline) {
    case TextNewline::lf:
      return {&builtinRecord(BuiltinFormat::textFileUnix), newline};
    case TextNewline::crlf:
      return {&builtinRecord(BuiltinFormat::textFileDos), newline};
    case TextNewline::cr:
      return {&builtinRecord(BuiltinFormat::textFileMacintosh), newline};
    default:
      return {&builtinRecord(BuiltinFormat::textFile), newline};
  }
}

TextClass binary() {
  return {&builtinRecord(BuiltinFormat::binaryFile), TextNewline::unknown};
}

}  // namespace

bool isTextByte(std::uint8_t byte) {
  return kTextBytes[byte];
}

const FormatRecord& classifyText(std::span<const std::uint8_t> head) {
  return *classifyTextLines(head).record;
}

TextClass classifyTextLines(std::span<const std::uint8_t> head) {
  LineEnds seen;
  std::size_t index = 0;
  while (index < head.size()) {
    // Most of a text is letters, digits and spaces: eight bytes none of which is a control byte
    // are all text bytes and no line end, and need no closer look.
    if (head.size() - index >= sizeof(std::uint64_t) && !anyControlByte(head.data() + index)) {
      index += sizeof(std::uint64_t);
      continue;
    }
    std::uint8_t byte = head[index++];
    if (!isTextByte(byte)) return binary();
    if (byte == kCarriageReturn) {
      // A CR at the very end may be the first half of a CR LF cut off by the buffer: no verdict.
      if (index == head.size()) break;
      std::uint8_t next = head[index++];
      if (next == kLineFeed) {
        seen.sawCrLf = true;
      } else if (!isTextByte(next)) {
        return binary();
      } else {
        seen.sawLoneCr = true;
      }
    } else if (byte == kLineFeed) {
      seen.sawLf = true;
    }
  }
  return textResult(seen);
}

}  // namespace zeph
