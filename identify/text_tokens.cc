#include "identify/text_tokens.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zeph {

namespace {

constexpr std::size_t kMaxWord = 24;

enum class ByteKind : std::uint8_t { word, blank, newline, punctuation, other };

constexpr std::array<ByteKind, 256> makeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    ByteKind kind = ByteKind::other;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      kind = ByteKind::word;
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

constexpr std::array<ByteKind, 256> kByteKinds = makeByteKinds();

ByteKind kindOf(std::uint8_t byte) {
  return kByteKinds[byte];
}

bool isDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320, all ones in and out), which the
// training script takes from zlib. Four bytes are folded at a time through four tables (the
// slicing method): a byte at a time, each step waits on the one before, and hashing words was
// most of the model's cost.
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

constexpr CrcTables kCrcTables = makeCrcTables();

constexpr std::uint32_t crcStep(std::uint32_t state, std::uint8_t byte) {
  return kCrcTables[0][(state ^ byte) & 0xFF] ^ (state >> 8);
}

std::uint32_t crcFourBytes(std::uint32_t state, const std::uint8_t* bytes) {
  state ^= static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return kCrcTables[3][state & 0xFF] ^ kCrcTables[2][(state >> 8) & 0xFF] ^
         kCrcTables[1][(state >> 16) & 0xFF] ^ kCrcTables[0][state >> 24];
}

std::uint32_t tokenFeature(char tag, std::span<const std::uint8_t> bytes) {
  std::uint32_t state = crcStep(0xFFFFFFFFU, static_cast<std::uint8_t>(tag));
  std::size_t at = 0;
  for (; at + 4 <= bytes.size(); at += 4) state = crcFourBytes(state, bytes.data() + at);
  for (; at < bytes.size(); ++at) state = crcStep(state, bytes[at]);
  return state ^ 0xFFFFFFFFU;
}

// A byte as the P and L tokens show it.
std::uint8_t shownByte(std::uint8_t byte) {
  switch (kindOf(byte)) {
    case ByteKind::punctuation:
      return byte;
    case ByteKind::word:
      return 'a';
    default:
      return '?';
  }
}

std::uint8_t follower(std::span<const std::uint8_t> text, std::size_t at) {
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

std::size_t wordEnd(std::span<const std::uint8_t> text, std::size_t at) {
  while (at < text.size() && kindOf(text[at]) == ByteKind::word) ++at;
  return at;
}

void addWordsAndPunctuation(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    ByteKind kind = kindOf(text[at]);
    if (kind == ByteKind::word) {
      if (isDigit(text[at])) {
        at = wordEnd(text, at);
        continue;
      }
      // The word is hashed as it is scanned, four bytes at a time while they are all word
      // bytes and within the cut.
      constexpr std::uint32_t kAfterTag = crcStep(0xFFFFFFFFU, 'W');
      std::uint32_t state = kAfterTag;
      std::size_t start = at;
      while (at + 4 <= text.size() && at + 4 - start <= kMaxWord &&
             kindOf(text[at]) == ByteKind::word && kindOf(text[at + 1]) == ByteKind::word &&
             kindOf(text[at + 2]) == ByteKind::word && kindOf(text[at + 3]) == ByteKind::word) {
        state = crcFourBytes(state, text.data() + at);
        at += 4;
      }
      while (at < text.size() && at - start < kMaxWord && kindOf(text[at]) == ByteKind::word) {
        state = crcStep(state, text[at]);
        ++at;
      }
      out.push_back(state ^ 0xFFFFFFFFU);
      at = wordEnd(text, at);
      continue;
    }
    if (kind == ByteKind::punctuation) {
      // A pair's hash is two steps from the tag's, spelled out: a third of a text's tokens are
      // pairs.
      constexpr std::uint32_t kAfterTag = crcStep(0xFFFFFFFFU, 'P');
      std::uint32_t state = crcStep(crcStep(kAfterTag, text[at]), follower(text, at + 1));
      out.push_back(state ^ 0xFFFFFFFFU);
    }
    ++at;
  }
}

void addLine(std::span<const std::uint8_t> line, std::vector<std::uint32_t>& out) {
  std::uint8_t indent = '-';
  if (!line.empty() && line.front() == '\t') indent = 't';
  if (!line.empty() && line.front() == ' ') indent = 's';
  std::size_t first = 0;
  std::size_t end = line.size();
  while (first < end && kindOf(line[first]) == ByteKind::blank) ++first;
  while (end > first && kindOf(line[end - 1]) == ByteKind::blank) --end;
  if (first == end) {
    std::array<std::uint8_t, 3> shape{indent, 'e', 'e'};
    out.push_back(tokenFeature('L', shape));
    return;
  }
  std::array<std::uint8_t, 3> shape{indent, shownByte(line[first]), shownByte(line[end - 1])};
  out.push_back(tokenFeature('L', shape));
  if (kindOf(line[first]) == ByteKind::word && !isDigit(line[first])) {
    std::size_t wordStop = wordEnd(line.first(end), first);
    out.push_back(tokenFeature('F', line.subspan(first, std::min(wordStop - first, kMaxWord))));
  }
}

void addLines(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  std::size_t start = 0;
  while (start < text.size()) {
    auto newline = std::find(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '\n');
    auto end = static_cast<std::size_t>(newline - text.begin());
    addLine(text.subspan(start, end - start), out);
    start = end + 1;
  }
}

}  // namespace

void appendTextTokenFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  addWordsAndPunctuation(text, out);
  addLines(text, out);
}

void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  out.clear();
  appendTextTokenFeatures(text, out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace zeph
