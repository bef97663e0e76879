#include "identify/text_tokens.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeph {

namespace {

constexpr std::size_t kMaxWord = 24;

// What a byte is to the tokenizer, one bit each.
enum ByteBit : std::uint8_t {
  kWordBit = 1,         // [A-Za-z0-9_]
  kPunctuationBit = 2,  // 0x21-0x7E but word bytes
  kNewlineBit = 4,
  kSolidBit = 8,  // neither blank (space, tab, CR, FF, VT) nor newline
};

constexpr std::array<std::uint8_t, 256> makeByteBits() {
  std::array<std::uint8_t, 256> bits{};
  for (int c = 0; c < 256; ++c) {
    bool word =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    std::uint8_t value = 0;
    if (word) value |= kWordBit;
    if (!word && c >= 0x21 && c <= 0x7E) value |= kPunctuationBit;
    if (c == '\n') value |= kNewlineBit;
    if (!blank && c != '\n') value |= kSolidBit;
    bits[static_cast<std::size_t>(c)] = value;
  }
  return bits;
}

constexpr std::array<std::uint8_t, 256> kByteBits = makeByteBits();

// The code of each byte P and L tokens show (0 for the others, which are never shown).
constexpr std::array<std::uint8_t, 256> makeShownCodes() {
  std::array<std::uint8_t, 256> codes{};
  std::uint8_t next = 0;
  for (std::size_t c = 0; c < 256; ++c) {
    if ((kByteBits[c] & kPunctuationBit) != 0) codes[c] = next++;
  }
  for (std::uint8_t c : {'a', '?', ' ', '\n', 'e'}) codes[c] = next++;
  return codes;
}

constexpr std::array<std::uint8_t, 256> kShownCodes = makeShownCodes();

constexpr std::array<std::uint8_t, kShownByteCount> makeShownBytes() {
  std::array<std::uint8_t, kShownByteCount> bytes{};
  for (std::size_t c = 0; c < 256; ++c) {
    if ((kByteBits[c] & kPunctuationBit) != 0 || c == 'a' || c == '?' || c == ' ' || c == '\n' ||
        c == 'e') {
      bytes[kShownCodes[c]] = static_cast<std::uint8_t>(c);
    }
  }
  return bytes;
}

constexpr std::array<std::uint8_t, kShownByteCount> kShownBytes = makeShownBytes();

// The code of a byte as a token shows it: itself when punctuation, 'a' for a word byte, '?' for
// anything else; as a follower, a blank is ' ' and a newline '\n'.
constexpr std::array<std::uint8_t, 256> makeCodes(bool follower) {
  std::array<std::uint8_t, 256> codes{};
  for (std::size_t c = 0; c < 256; ++c) {
    std::uint8_t bits = kByteBits[c];
    std::uint8_t shown = '?';
    if ((bits & kPunctuationBit) != 0) shown = static_cast<std::uint8_t>(c);
    if ((bits & kWordBit) != 0) shown = 'a';
    if (follower && (bits & kSolidBit) == 0) shown = (bits & kNewlineBit) != 0 ? '\n' : ' ';
    codes[c] = kShownCodes[shown];
  }
  return codes;
}

constexpr std::array<std::uint8_t, 256> kShownCode = makeCodes(false);
constexpr std::array<std::uint8_t, 256> kFollowerCode = makeCodes(true);

constexpr std::array<std::uint8_t, kIndentCount> kIndents{'t', 's', '-'};

// CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320, all ones in and out), which the
// training script takes from zlib, a byte at a time: only P and L tokens are hashed so, by their
// codes, when a model is loaded.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

constexpr std::uint32_t crcStep(std::uint32_t state, std::uint8_t byte) {
  return kCrcTable[(state ^ byte) & 0xFF] ^ (state >> 8);
}

// A word's CRC without a loop over its bytes, whose length no branch predictor foresees: CRC-32
// is affine, so the CRC of the tag and a word of L bytes is the tag's state carried through L
// zero bytes, XOR-ed with each byte's own share: the CRC from a zero state of the byte followed
// by as many zeros as bytes follow it in the word. The share tables are laid out so that a
// word's bytes read consecutive tables: table p holds the shares of a byte with 23 - p zeros
// after it, and the tables from kMaxWord on are zero, so that a byte read past the word's end
// adds nothing. A word of L bytes starts at table kMaxWord - L.
using ShareTables = std::array<std::array<std::uint32_t, 256>, kMaxWord + 8>;

constexpr ShareTables makeByteShares() {
  ShareTables shares{};
  shares[kMaxWord - 1] = kCrcTable;
  for (std::size_t p = kMaxWord - 1; p-- > 0;) {
    for (std::size_t b = 0; b < 256; ++b) shares[p][b] = crcStep(shares[p + 1][b], 0);
  }
  return shares;
}

constexpr ShareTables kByteShares = makeByteShares();

// The state after `tag`, carried through 0 to kMaxWord zero bytes.
using TagStates = std::array<std::uint32_t, kMaxWord + 1>;

constexpr TagStates makeTagStates(char tag) {
  TagStates states{};
  states[0] = crcStep(0xFFFFFFFFU, static_cast<std::uint8_t>(tag));
  for (std::size_t length = 1; length <= kMaxWord; ++length) {
    states[length] = crcStep(states[length - 1], 0);
  }
  return states;
}

constexpr TagStates kWordStates = makeTagStates('W');
constexpr TagStates kFirstWordStates = makeTagStates('F');

// The shares of the eight bytes at `bytes`, the first read from `shares[0]`.
std::uint32_t eightShares(const std::array<std::uint32_t, 256>* shares, const std::uint8_t* bytes) {
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < 8; ++at) crc ^= shares[at][bytes[at]];
  return crc;
}

// The feature of the word of `length` bytes (1 to kMaxWord) at `word`; `readable` is how many
// bytes may be read from there. Bytes are read eight at a time, whatever the length, as long as
// they may be: a loop over a word's bytes ends where no branch predictor foresees.
std::uint32_t wordFeature(const TagStates& states, const std::uint8_t* word, std::size_t length,
                          std::size_t readable) {
  const std::array<std::uint32_t, 256>* shares = &kByteShares[kMaxWord - length];
  std::uint32_t crc = states[length];
  if (readable >= ((length + 7) & ~std::size_t{7})) {
    crc ^= eightShares(shares, word);
    for (std::size_t at = 8; at < length; at += 8) crc ^= eightShares(shares + at, word + at);
  } else {
    for (std::size_t at = 0; at < length; ++at) crc ^= shares[at][word[at]];
  }
  return crc ^ 0xFFFFFFFFU;
}

std::uint32_t tokenFeature(char tag, std::span<const std::uint8_t> bytes) {
  std::uint32_t state = crcStep(0xFFFFFFFFU, static_cast<std::uint8_t>(tag));
  for (std::uint8_t byte : bytes) state = crcStep(state, byte);
  return state ^ 0xFFFFFFFFU;
}

// The text's bytes as bitmaps, bit i of word i / 64 for byte i: its word bytes, punctuation,
// newlines and solid bytes (neither blank nor newline). Tokens are found by scanning the
// bitmaps, not by a branch on every byte's kind, which a processor cannot foresee in text.
struct ByteMaps {
  std::vector<std::uint64_t> word;
  std::vector<std::uint64_t> punctuation;
  std::vector<std::uint64_t> newline;
  std::vector<std::uint64_t> solid;
};

struct BlockMasks {
  std::uint64_t word = 0;
  std::uint64_t punctuation = 0;
  std::uint64_t newline = 0;
  std::uint64_t solid = 0;
};

#if defined(__SSE2__)
// Bytes from lo to hi (unsigned) as all ones: moved to start at -128, a signed compare tells.
__m128i inRange(__m128i bytes, char lo, char hi) {
  __m128i moved = _mm_xor_si128(_mm_sub_epi8(bytes, _mm_set1_epi8(lo)), _mm_set1_epi8('\x80'));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(hi - lo - 127)));
}

std::uint64_t bitsOf(__m128i lanes, int shift) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(lanes))) << shift;
}

// Punctuation and solid bytes are told from the bitmaps of printable and spacing bytes, an
// operation a block rather than one per 16 bytes.
BlockMasks blockMasks(const std::uint8_t* bytes) {
  BlockMasks masks;
  std::uint64_t printable = 0;
  std::uint64_t spacing = 0;  // blanks and newlines
  for (int part = 0; part < 4; ++part) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    __m128i letter = inRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    __m128i word = _mm_or_si128(_mm_or_si128(letter, inRange(v, '0', '9')),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    __m128i spaces = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), inRange(v, '\t', '\r'));
    masks.word |= bitsOf(word, 16 * part);
    printable |= bitsOf(inRange(v, '\x21', '\x7E'), 16 * part);
    masks.newline |= bitsOf(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), 16 * part);
    spacing |= bitsOf(spaces, 16 * part);
  }
  masks.punctuation = printable & ~masks.word;
  masks.solid = ~spacing;
  return masks;
}
#else
BlockMasks blockMasks(const std::uint8_t* bytes) {
  BlockMasks masks;
  for (std::size_t at = 0; at < 64; ++at) {
    std::uint8_t bits = kByteBits[bytes[at]];
    masks.word |= std::uint64_t{(bits & kWordBit) != 0} << at;
    masks.punctuation |= std::uint64_t{(bits & kPunctuationBit) != 0} << at;
    masks.newline |= std::uint64_t{(bits & kNewlineBit) != 0} << at;
    masks.solid |= std::uint64_t{(bits & kSolidBit) != 0} << at;
  }
  return masks;
}
#endif

// The masks of the last `count` (below 64) bytes, from a copy padded with zeros: a text is read
// in parts that end at lines, so that every part ends in such a block. A zero byte is solid and
// nothing else; the padding's bits are cleared.
BlockMasks tailMasks(const std::uint8_t* bytes, std::size_t count) {
  std::array<std::uint8_t, 64> padded{};
  std::memcpy(padded.data(), bytes, count);
  BlockMasks masks = blockMasks(padded.data());
  masks.solid &= (std::uint64_t{1} << count) - 1;
  return masks;
}

void mapBytes(std::span<const std::uint8_t> text, ByteMaps& maps) {
  std::size_t blocks = (text.size() + 63) / 64;
  for (auto* map : {&maps.word, &maps.punctuation, &maps.newline, &maps.solid}) {
    map->resize(blocks);
  }
  for (std::size_t block = 0; block < blocks; ++block) {
    std::size_t start = block * 64;
    std::size_t count = std::min<std::size_t>(64, text.size() - start);
    BlockMasks masks =
        count == 64 ? blockMasks(text.data() + start) : tailMasks(text.data() + start, count);
    maps.word[block] = masks.word;
    maps.punctuation[block] = masks.punctuation;
    maps.newline[block] = masks.newline;
    maps.solid[block] = masks.solid;
  }
}

// The first set bit at or after `from`, or `end` when none is before it.
std::size_t nextSet(const std::vector<std::uint64_t>& map, std::size_t from, std::size_t end) {
  std::size_t block = from / 64;
  if (block >= map.size()) return end;
  std::uint64_t bits = map[block] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++block >= map.size()) return end;
    bits = map[block];
  }
  return std::min(end, block * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

// The first clear bit at or after `from`, or `end` when none is before it.
std::size_t nextClear(const std::vector<std::uint64_t>& map, std::size_t from, std::size_t end) {
  std::size_t block = from / 64;
  if (block >= map.size()) return end;
  std::uint64_t bits = ~map[block] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++block >= map.size()) return end;
    bits = ~map[block];
  }
  return std::min(end, block * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

// The last set bit at or before `from`; the caller knows there is one.
std::size_t previousSet(const std::vector<std::uint64_t>& map, std::size_t from) {
  std::size_t block = from / 64;
  std::uint64_t bits = map[block] & (~std::uint64_t{0} >> (63 - from % 64));
  while (bits == 0) bits = map[--block];
  return block * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
}

std::uint32_t wordFeature(const TagStates& states, std::span<const std::uint8_t> text,
                          std::size_t start, std::size_t end) {
  return wordFeature(states, text.data() + start, std::min(end - start, kMaxWord),
                     text.size() - start);
}

bool isDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

// Calls `visit` with the index of every set bit of `map`.
template <class Visit>
void forEachSet(const std::vector<std::uint64_t>& map, Visit visit) {
  for (std::size_t block = 0; block < map.size(); ++block) {
    for (std::uint64_t bits = map[block]; bits != 0; bits &= bits - 1) {
      visit(block * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
}

// Each run of word bytes starts at a bit of `starts` and ends after a bit of `ends`; runs do not
// overlap, so the starts and the ends pair off in order, a run that goes on into the next block
// with the first end there.
void addWords(std::span<const std::uint8_t> text, const ByteMaps& maps, TextTokens& out) {
  std::size_t open = 0;  // where a run that goes on into this block started
  std::uint64_t carry = 0;
  for (std::size_t block = 0; block < maps.word.size(); ++block) {
    std::uint64_t word = maps.word[block];
    std::uint64_t next = block + 1 < maps.word.size() ? maps.word[block + 1] & 1 : 0;
    std::uint64_t starts = word & ~((word << 1) | carry);
    std::uint64_t ends = word & ~((word >> 1) | (next << 63));
    carry = word >> 63;
    auto addRun = [&](std::size_t start) {
      std::size_t end = block * 64 + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
      ends &= ends - 1;
      if (!isDigit(text[start])) out.words.push_back(wordFeature(kWordStates, text, start, end));
    };
    if (open != 0 && ends != 0) {
      addRun(open - 1);
      open = 0;
    }
    for (; starts != 0; starts &= starts - 1) {
      std::size_t start = block * 64 + static_cast<std::size_t>(std::countr_zero(starts));
      if (ends == 0) {
        open = start + 1;
        break;
      }
      addRun(start);
    }
  }
}

void addPairs(std::span<const std::uint8_t> text, const ByteMaps& maps, TextTokens& out) {
  std::size_t last = text.size() - 1;
  forEachSet(maps.punctuation, [&](std::size_t at) {
    std::uint8_t follower = at < last ? kFollowerCode[text[at + 1]] : kShownCodes['\n'];
    out.pairs.push_back(
        static_cast<std::uint16_t>(kShownCode[text[at]] * kShownByteCount + follower));
  });
}

// The index in kIndents of the indent a line's first byte shows, by table: whether a line is
// indented is no pattern a branch predictor finds.
constexpr std::array<std::uint8_t, 256> makeIndentIndexes() {
  std::array<std::uint8_t, 256> indexes{};
  indexes.fill(2);
  indexes['\t'] = 0;
  indexes[' '] = 1;
  return indexes;
}

constexpr std::array<std::uint8_t, 256> kIndentIndexes = makeIndentIndexes();

// The line from `start` to `end` (its newline or the text's end), not empty.
void addLine(std::span<const std::uint8_t> text, const ByteMaps& maps, std::size_t start,
             std::size_t end, TextTokens& out) {
  // An empty line's first byte is its newline; a last line without one is not empty.
  std::size_t indent = kIndentIndexes[text[start]];
  std::size_t first = nextSet(maps.solid, start, end);
  if (first == end) {
    std::size_t blank = kShownCodes['e'];
    out.shapes.push_back(
        static_cast<std::uint16_t>((indent * kShownByteCount + blank) * kShownByteCount + blank));
    return;
  }
  std::size_t last = previousSet(maps.solid, end - 1);
  out.shapes.push_back(static_cast<std::uint16_t>(
      (indent * kShownByteCount + kShownCode[text[first]]) * kShownByteCount +
      kShownCode[text[last]]));
  if ((kByteBits[text[first]] & kWordBit) != 0 && !isDigit(text[first])) {
    out.words.push_back(
        wordFeature(kFirstWordStates, text, first, nextClear(maps.word, first, end)));
  }
}

void addLines(std::span<const std::uint8_t> text, const ByteMaps& maps, TextTokens& out) {
  std::size_t start = 0;
  forEachSet(maps.newline, [&](std::size_t newline) {
    addLine(text, maps, start, newline, out);
    start = newline + 1;
  });
  if (start < text.size()) addLine(text, maps, start, text.size(), out);
}

}  // namespace

void readTextTokens(std::span<const std::uint8_t> text, TextTokens& out) {
  if (text.empty()) return;
  thread_local ByteMaps maps;
  mapBytes(text, maps);
  addWords(text, maps, out);
  addPairs(text, maps, out);
  addLines(text, maps, out);
}

std::uint32_t pairFeature(std::uint16_t code) {
  std::array<std::uint8_t, 2> bytes{kShownBytes[code / kShownByteCount],
                                    kShownBytes[code % kShownByteCount]};
  return tokenFeature('P', bytes);
}

std::uint32_t shapeFeature(std::uint16_t code) {
  std::size_t indent = code / (kShownByteCount * kShownByteCount);
  std::array<std::uint8_t, 3> bytes{kIndents[indent],
                                    kShownBytes[code / kShownByteCount % kShownByteCount],
                                    kShownBytes[code % kShownByteCount]};
  return tokenFeature('L', bytes);
}

void textFeatures(std::span<const std::uint8_t> text, std::vector<std::uint32_t>& out) {
  TextTokens tokens;
  readTextTokens(text, tokens);
  out = tokens.words;
  for (std::uint16_t code : tokens.pairs) out.push_back(pairFeature(code));
  for (std::uint16_t code : tokens.shapes) out.push_back(shapeFeature(code));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace zeph
