#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeph {

// The tokens the text-kind model scores a text by. The training script
// (scripts/train-text-kinds) makes the same ones from the same bytes; a token's feature is the
// CRC-32 (zlib's) of a one-letter tag and its bytes:
//   W  each run of [A-Za-z0-9_] that does not start with a digit, cut to 24 bytes;
//   P  each punctuation byte (0x21-0x7E but letters, digits and '_') and what follows it: the
//      next byte when punctuation, ' ' for a blank (space, tab, CR, FF, VT), '\n' for a newline
//      or the end, 'a' for a word byte, '?' for anything else;
//   L  each line: its indent ('t' tab, 's' space, '-' none), then its first and last bytes that
//      are not blank, each itself when punctuation, 'a' for a word byte, '?' for anything else
//      ("ee" for a blank line); a last line without a newline counts when not empty;
//   F  a line's first word after its blanks, when the line starts with a letter or '_', cut to
//      24 bytes.

// The bytes P and L tokens show are few; each has a code (kShownByteCount of them): the 32
// punctuation bytes in order, then 'a', '?', ' ', '\n' and 'e'. P and L tokens are handed over
// as codes, which a reader can look up without hashing.
inline constexpr std::size_t kShownByteCount = 37;
inline constexpr std::size_t kIndentCount = 3;  // 't', 's', '-'

// A text's tokens: the features of its W and F tokens, and the codes of its P tokens (byte code
// times kShownByteCount plus follower code) and L tokens ((indent index times kShownByteCount
// plus first byte code) times kShownByteCount plus last byte code), each in no set order and
// as often as it comes.
struct TextTokens {
  std::vector<std::uint32_t> words;
  std::vector<std::uint16_t> pairs;
  std::vector<std::uint16_t> shapes;

  void clear() {
    words.clear();
    pairs.clear();
    shapes.clear();
  }
};

// Appends the tokens of `text` to `out`. A text cut just after a newline gives the same tokens
// as its two parts one after the other.
void readTextTokens(std::span<const std::uint8_t> text, TextTokens& out);

// The features of a P token and of an L token, by their codes.
std::uint32_t pairFeature(std::uint16_t code);
std::uint32_t shapeFeature(std::uint16_t code);

// The features of a text's tokens, sorted and each once, into `out` (emptied first).
void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out);

}  // namespace zeph
