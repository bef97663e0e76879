#include "identify/text_lines.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace zeph {

namespace {

// The first byte from `at` on that is not a blank, or `end`. Eight bytes are looked at a time,
// as code indents by runs of spaces; tabs are passed one at a time.
const char* pastBlanks(const char* at, const char* end) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020;
  while (end - at >= static_cast<std::ptrdiff_t>(sizeof kSpaces)) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    std::uint64_t other = word ^ kSpaces;
    if (other != 0) {
      int bits = std::endian::native == std::endian::little ? std::countr_zero(other)
                                                            : std::countl_zero(other);
      at += bits / 8;
      if (*at != '\t') return at;
      break;
    }
    at += sizeof word;
  }
  while (at < end && (*at == ' ' || *at == '\t')) ++at;
  return at;
}

}  // namespace

TextLines::TextLines(std::string_view text, bool whole) : text_(text), whole_(whole) {
  const char* start = text.data();
  const char* stop = start + text.size();
  Span* next = heldSpans_.data();
  Span* full = next + heldSpans_.size();
  std::size_t count = 0;
  for (const char* at = start; at < stop;) {
    const auto* end = static_cast<const char*>(std::memchr(at, '\n', stop - at));
    if (end == nullptr) end = stop;
    if (next == full) std::tie(next, full) = makeRoom(next);
    const char* content = pastBlanks(at, end);
    std::size_t& afterLast =
        afterLastOfLead_[static_cast<unsigned char>(content < end ? *content : '\n')];
    *next++ = {static_cast<std::size_t>(content - start), static_cast<std::size_t>(end - start),
               afterLast};
    afterLast = ++count;
    at = end + 1;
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
