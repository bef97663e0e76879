#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeph {

// The tokens the text-kind model scores a text by. The training script
// (scripts/train-text-kinds) makes the same ones from the same bytes; a token's feature is the
// CRC-32 of a one-letter tag and its bytes:
//   W  each run of [A-Za-z0-9_] that does not start with a digit, cut to 24 bytes;
//   P  each punctuation byte (0x21-0x7E but letters, digits and '_') and what follows it: the
//      next byte when punctuation, ' ' for a blank (space, tab, CR, FF, VT), '\n' for a newline
//      or the end, 'a' for a word byte, '?' for anything else;
//   L  each line: its indent ('t' tab, 's' space, '-' none), then its first and last bytes that
//      are not blank, each itself when punctuation, 'a' for a word byte, '?' for anything else
//      ("ee" for a blank line); a last line without a newline counts when not empty;
//   F  a line's first word after its blanks, when the line starts with a letter or '_', cut to
//      24 bytes.

// The features of a text's tokens, sorted and each once, into `out` (emptied first).
void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out);

namespace text_tokens {

inline constexpr std::size_t kMaxWord = 24;

enum class ByteKind : std::uint8_t { word, digit, blank, newline, punctuation, other };

constexpr std::array<ByteKind, 256> makeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    ByteKind kind = ByteKind::other;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      kind = ByteKind::word;
    } else if (c >= '0' && c <= '9') {
      kind = ByteKind::digit;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      kind = ByteKind::blank;
    } else if (c == '\n') {
      kind = ByteKind::newline;
    } else if (c >= 0x21 && c <= 0x7E) {
      kind = ByteKind::punctuation;
    }
    kinds[static_cast<std::size_t>(c)] = kind;
  }
  return kinds;
}

inline constexpr std::array<ByteKind, 256> kByteKinds = makeByteKinds();

inline ByteKind kindOf(std::uint8_t byte) {
  return kByteKinds[byte];
}

inline bool isWordByte(std::uint8_t byte) {
  ByteKind kind = kindOf(byte);
  return kind == ByteKind::word || kind == ByteKind::digit;
}

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320, all ones in and out), which the
// training script takes from zlib. Four bytes are folded at a time through four tables (the
// slicing method): a byte at a time, each step waits on the one before.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr CrcTables makeCrcTables() {
  CrcTables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::size_t n = 0; n < 256; ++n) {
      std::uint32_t before = tables[k - 1][n];
      tables[k][n] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}

inline constexpr CrcTables kCrcTables = makeCrcTables();

constexpr std::uint32_t crcStep(std::uint32_t state, std::uint8_t byte) {
  return kCrcTables[0][(state ^ byte) & 0xFF] ^ (state >> 8);
}

inline std::uint32_t crcFourBytes(std::uint32_t state, const std::uint8_t* bytes) {
  state ^= static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return kCrcTables[3][state & 0xFF] ^ kCrcTables[2][(state >> 8) & 0xFF] ^
         kCrcTables[1][(state >> 16) & 0xFF] ^ kCrcTables[0][state >> 24];
}

// The feature of a token: its tag, then its bytes.
std::uint32_t tokenFeature(char tag, std::span<const std::uint8_t> bytes);

// A CRC-32 is affine in its message: two messages of one length that differ only in their first
// byte differ in their CRC by the CRC, with no bits set in or out, of that byte's difference and
// as many zeros as follow it. So a line's F token is its first W token's CRC and this amount for
// the word's length; the word is hashed once.
constexpr std::array<std::uint32_t, kMaxWord + 1> makeFirstWordDeltas() {
  std::array<std::uint32_t, kMaxWord + 1> deltas{};
  std::uint32_t state = crcStep(0, 'W' ^ 'F');
  for (std::size_t length = 0; length <= kMaxWord; ++length) {
    deltas[length] = state;
    state = crcStep(state, 0);
  }
  return deltas;
}

inline constexpr std::array<std::uint32_t, kMaxWord + 1> kFirstWordDeltas = makeFirstWordDeltas();

// A byte as P and L tokens show it.
inline std::uint8_t shownByte(std::uint8_t byte) {
  switch (kindOf(byte)) {
    case ByteKind::punctuation:
      return byte;
    case ByteKind::word:
    case ByteKind::digit:
      return 'a';
    default:
      return '?';
  }
}

inline std::uint8_t follower(std::span<const std::uint8_t> text, std::size_t at) {
  if (at >= text.size()) return '\n';
  switch (kindOf(text[at])) {
    case ByteKind::newline:
      return '\n';
    case ByteKind::blank:
      return ' ';
    default:
      return shownByte(text[at]);
  }
}

// Hashes the word at `at` (its first byte a letter or '_'), moves `at` past the whole run and
// returns the W feature; `length` is how many bytes went into it. The run's end is found first,
// so the hash folds whole groups of four bytes without a test between them.
inline std::uint32_t wordFeature(std::span<const std::uint8_t> text, std::size_t& at,
                                 std::size_t& length) {
  constexpr std::uint32_t kAfterTag = crcStep(0xFFFFFFFFU, 'W');
  const std::uint8_t* word = text.data() + at;
  std::size_t end = at + 1;
  while (end < text.size() && isWordByte(text[end])) ++end;
  length = std::min(end - at, kMaxWord);
  at = end;
  std::uint32_t state = kAfterTag;
  std::size_t done = 0;
  for (; done + 4 <= length; done += 4) state = crcFourBytes(state, word + done);
  for (; done < length; ++done) state = crcStep(state, word[done]);
  return state ^ 0xFFFFFFFFU;
}

inline std::uint8_t indentOf(std::uint8_t first) {
  if (first == '\t') return 't';
  return first == ' ' ? 's' : '-';
}

// The tokens of the line that starts at `at`, up to its newline or the text's end; `at` ends
// past the newline.
template <class Reader>
void readLine(std::span<const std::uint8_t> text, std::size_t& at, Reader& reader) {
  std::uint8_t indent = indentOf(text[at]);
  while (at < text.size() && kindOf(text[at]) == ByteKind::blank) ++at;
  if (at == text.size() || text[at] == '\n') {
    reader.shape(indent, 'e', 'e');
    ++at;
    return;
  }
  std::uint8_t first = shownByte(text[at]);
  bool firstWord = kindOf(text[at]) == ByteKind::word;
  std::size_t lastShown = at;
  while (at < text.size()) {
    switch (kindOf(text[at])) {
      case ByteKind::word: {
        std::size_t length = 0;
        std::uint32_t feature = wordFeature(text, at, length);
        reader.word(feature);
        if (firstWord) reader.word(feature ^ kFirstWordDeltas[length]);
        firstWord = false;
        lastShown = at - 1;
        continue;
      }
      case ByteKind::digit:
        while (at < text.size() && isWordByte(text[at])) ++at;
        firstWord = false;
        lastShown = at - 1;
        continue;
      case ByteKind::punctuation:
        reader.pair(text[at], follower(text, at + 1));
        lastShown = at;
        break;
      case ByteKind::other:
        lastShown = at;
        break;
      case ByteKind::blank:
        break;
      case ByteKind::newline:
        reader.shape(indent, first, shownByte(text[lastShown]));
        ++at;
        return;
    }
    ++at;
  }
  reader.shape(indent, first, shownByte(text[lastShown]));
}

}  // namespace text_tokens

// Hands `reader` every token of `text`, line by line: reader.word(feature) for W and F tokens,
// reader.pair(byte, follower) for P tokens and reader.shape(indent, first, last) for L tokens,
// the bytes as the token shows them. A text cut just after a newline hands the same tokens as
// its two parts one after the other.
template <class Reader>
void readTextTokens(std::span<const std::uint8_t> text, Reader& reader) {
  std::size_t at = 0;
  while (at < text.size()) text_tokens::readLine(text, at, reader);
}

}  // namespace zeph
