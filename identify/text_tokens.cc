#include "identify/text_tokens.h"

#include <zlib.h>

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

std::uint32_t tokenFeature(char tag, std::span<const std::uint8_t> bytes) {
  auto tagByte = static_cast<Bytef>(tag);
  uLong crc = crc32(0L, &tagByte, 1);
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<std::uint32_t>(crc);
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
      std::size_t end = wordEnd(text, at);
      if (!isDigit(text[at])) {
        out.push_back(tokenFeature('W', text.subspan(at, std::min(end - at, kMaxWord))));
      }
      at = end;
      continue;
    }
    if (kind == ByteKind::punctuation) {
      std::array<std::uint8_t, 2> pair{text[at], follower(text, at + 1)};
      out.push_back(tokenFeature('P', pair));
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

void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  out.clear();
  addWordsAndPunctuation(text, out);
  addLines(text, out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace zeph
