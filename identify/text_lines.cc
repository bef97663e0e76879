#include "identify/text_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeph {

namespace {

// A text's bytes as bitmaps, bit i of word i / 64 for byte i: its newlines, and its solid bytes,
// which are neither a space nor a tab (a newline is solid). Lines and where their content begins
// are found by scanning the bitmaps, not by a search per line and a loop over its indent, whose
// lengths no branch predictor foresees.
struct LineMaps {
  std::vector<std::uint64_t> newline;
  std::vector<std::uint64_t> solid;
};

struct BlockMasks {
  std::uint64_t newline = 0;
  std::uint64_t solid = 0;
};

#if defined(__SSE2__)
BlockMasks blockMasks(const char* at) {
  BlockMasks masks;
  std::uint64_t blank = 0;
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    __m128i newline = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    masks.newline |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(newline))}
                     << (16 * part);
    blank |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(blanks))} << (16 * part);
  }
  masks.solid = ~blank;
  return masks;
}
#else
BlockMasks blockMasks(const char* at) {
  BlockMasks masks;
  for (std::size_t index = 0; index < 64; ++index) {
    masks.newline |= std::uint64_t{at[index] == '\n'} << index;
    masks.solid |= std::uint64_t{at[index] != ' ' && at[index] != '\t'} << index;
  }
  return masks;
}
#endif

void mapLines(std::string_view text, LineMaps& maps) {
  std::size_t blocks = (text.size() + 63) / 64;
  maps.newline.resize(blocks);
  maps.solid.resize(blocks);
  for (std::size_t block = 0; block < blocks; ++block) {
    std::size_t start = block * 64;
    std::size_t count = std::min<std::size_t>(64, text.size() - start);
    BlockMasks masks;
    if (count == 64) {
      masks = blockMasks(text.data() + start);
    } else {
      // The last block, from a copy padded with zeros, which are solid: their bits are cleared.
      std::array<char, 64> padded{};
      std::memcpy(padded.data(), text.data() + start, count);
      masks = blockMasks(padded.data());
      masks.solid &= (std::uint64_t{1} << count) - 1;
    }
    maps.newline[block] = masks.newline;
    maps.solid[block] = masks.solid;
  }
}

// The first solid byte at or after `from`, which there is: a newline is solid.
std::size_t nextSolid(const std::uint64_t* solid, std::size_t from) {
  std::size_t block = from / 64;
  std::uint64_t bits = solid[block] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) bits = solid[++block];
  return block * 64 + static_cast<std::size_t>(std::countr_zero(bits));
}

}  // namespace

TextLines::TextLines(std::string_view text, bool whole) : text_(text), whole_(whole) {
  thread_local LineMaps maps;
  mapLines(text, maps);
  const std::uint64_t* solid = maps.solid.data();
  Span* next = heldSpans_.data();
  Span* full = next + heldSpans_.size();
  std::size_t start = 0;
  std::size_t count = 0;
  // `content` is where the line's content begins, or its end when it has none.
  auto addLine = [&](std::size_t content, char lead, std::size_t end) {
    if (next == full) std::tie(next, full) = makeRoom(next);
    std::size_t& afterLast = afterLastOfLead_[static_cast<unsigned char>(lead)];
    *next++ = {content, end, afterLast};
    afterLast = ++count;
    start = end + 1;
  };
  for (std::size_t block = 0; block < maps.newline.size(); ++block) {
    for (std::uint64_t bits = maps.newline[block]; bits != 0; bits &= bits - 1) {
      std::size_t end = block * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      // A blank line's content begins at its newline, which is its lead.
      std::size_t content = nextSolid(solid, start);
      addLine(content, text[content], end);
    }
  }
  if (start < text.size()) {
    // The last line, without a newline, may have no content: its lead is then a newline, too.
    const char* content = std::find_if(text.data() + start, text.data() + text.size(),
                                       [](char c) { return c != ' ' && c != '\t'; });
    std::size_t at = static_cast<std::size_t>(content - text.data());
    addLine(at, at < text.size() ? *content : '\n', text.size());
  }
  spans_ = moreSpans_.empty() ? heldSpans_.data() : moreSpans_.data();
  count_ = count;
  if (!whole && !text.empty() && text.back() != '\n') leaveOutCutLine();
}

void TextLines::leaveOutCutLine() {
  cut_ = true;
  Span& last = moreSpans_.empty() ? heldSpans_[count_ - 1] : moreSpans_[count_ - 1];
  afterLastOfLead_[static_cast<unsigned char>(lead(count_ - 1))] = last.afterPreviousOfLead;
  last.afterPreviousOfLead = 0;
}

char TextLines::lead(std::size_t index) const {
  const Span& span = spans_[index];
  return span.content < span.end ? text_[span.content] : '\n';
}

std::pair<TextLines::Span*, TextLines::Span*> TextLines::makeRoom(Span* next) {
  if (moreSpans_.empty()) {
    moreSpans_.assign(heldSpans_.begin(), heldSpans_.end());
    next = moreSpans_.data() + heldSpans_.size();
  }
  auto count = static_cast<std::size_t>(next - moreSpans_.data());
  moreSpans_.resize(count * 2);
  return {moreSpans_.data() + count, moreSpans_.data() + moreSpans_.size()};
}

}  // namespace zeph
