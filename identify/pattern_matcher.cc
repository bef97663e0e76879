#include "identify/pattern_matcher.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace zeph {

namespace {

bool maskedEqual(const std::uint8_t* bytes, std::span<const std::uint8_t> alternative,
                 std::span<const std::uint8_t> mask) {
  for (std::size_t index = 0; index < alternative.size(); ++index) {
    if ((bytes[index] & mask[index]) != alternative[index]) return false;
  }
  return true;
}

bool matchesAt(const PatternBody& body, const std::uint8_t* bytes) {
  if (!body.masked()) {
    for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
      if (std::memcmp(body.alternative(index).data(), bytes, body.length()) == 0) return true;
    }
    return false;
  }
  for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
    if (maskedEqual(bytes, body.alternative(index), body.alternativeMask(index))) return true;
  }
  return false;
}

// The bytes a fixed pattern is compared with, or nothing when the pattern does not lie wholly
// inside the bytes held. Kept apart from the window search: most patterns are fixed, and every
// format of a catalogue passes here for every file.
std::optional<std::span<const std::uint8_t>> fixedPatternBytes(const PatternRecord& pattern,
                                                               std::span<const std::uint8_t> head,
                                                               std::span<const std::uint8_t> tail) {
  std::size_t length = pattern.body.length();
  if (pattern.offset >= 0) {
    auto start = static_cast<std::size_t>(pattern.offset);
    if (start > head.size() || length > head.size() - start) return std::nullopt;
    return head.subspan(start, length);
  }
  std::size_t distanceFromEnd = static_cast<std::size_t>(-std::int64_t{pattern.offset});
  if (distanceFromEnd > tail.size() || length > distanceFromEnd) return std::nullopt;
  return tail.subspan(tail.size() - distanceFromEnd, length);
}

// Written out here rather than shared with the masked comparison, so that the compiler keeps
// this loop, the one every format of a catalogue runs for every file, inside matchFormat.
inline bool fixedPatternMatches(const PatternBody& body, const std::uint8_t* bytes) {
  if (body.masked()) return matchesAt(body, bytes);
  std::size_t length = body.length();
  const std::uint8_t* alternative = body.bytes().data();
  for (std::size_t index = 0; index < body.alternativeCount(); ++index, alternative += length) {
    if (std::memcmp(alternative, bytes, length) == 0) return true;
  }
  return false;
}

bool searchedPatternOccurs(const PatternRecord& pattern, std::span<const std::uint8_t> head,
                           std::span<const std::uint8_t> tail, SearchOutcomes searched,
                           std::size_t searchIndex) {
  if (searchIndex < searched.size()) return searched[searchIndex] != 0;
  return patternOccurs(pattern, head, tail);
}

// Whether alternative `index` begins at any start from `first` to `last` of `bytes`. Only where
// its first compared byte turns up is the rest compared: the C library finds that byte many
// times faster than a comparison at every start would.
bool alternativeOccurs(const PatternBody& body, std::size_t index, const std::uint8_t* bytes,
                       std::size_t first, std::size_t last) {
  std::size_t lead = 0;
  while (lead < body.length() && !body.compares(index, lead)) ++lead;
  if (lead == body.length()) return true;  // nothing compared: no record the loader takes
  std::uint8_t leadByte = body.alternative(index)[lead];
  const std::uint8_t* at = bytes + first + lead;
  const std::uint8_t* end = bytes + last + lead + 1;
  while (at < end) {
    at = static_cast<const std::uint8_t*>(
        std::memchr(at, leadByte, static_cast<std::size_t>(end - at)));
    if (at == nullptr) return false;
    if (alternativeMatchesAt(body, index, at - lead)) return true;
    ++at;
  }
  return false;
}

}  // namespace

// A start-anchored pattern must end within the head, an end-anchored one must start within the
// tail and end no later than the file does.
std::optional<std::pair<std::size_t, std::size_t>> startRange(const PatternRecord& pattern,
                                                              std::size_t held) {
  std::size_t length = pattern.body.length();
  if (length > held) return std::nullopt;
  std::int64_t first = pattern.offset;
  std::int64_t last = pattern.windowEnd();
  if (pattern.offset < 0) {
    // Counted back from the end, and never so near it that the pattern would run past it.
    last = std::min<std::int64_t>(last, -static_cast<std::int64_t>(length));
    first += static_cast<std::int64_t>(held);
    last += static_cast<std::int64_t>(held);
    first = std::max<std::int64_t>(first, 0);
  }
  last = std::min<std::int64_t>(last, static_cast<std::int64_t>(held - length));
  if (first > last) return std::nullopt;
  return std::pair{static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

bool alternativeMatchesAt(const PatternBody& body, std::size_t index, const std::uint8_t* bytes) {
  if (body.masked())
    return maskedEqual(bytes, body.alternative(index), body.alternativeMask(index));
  return std::memcmp(body.alternative(index).data(), bytes, body.length()) == 0;
}

bool matchPattern(const PatternRecord& pattern, std::span<const std::uint8_t> bytes) {
  const PatternBody& body = pattern.body;
  if (body.empty() || body.length() == 0 || bytes.size() < body.length()) return false;
  return matchesAt(body, bytes.data());
}

bool patternOccurs(const PatternRecord& pattern, std::span<const std::uint8_t> head,
                   std::span<const std::uint8_t> tail) {
  const PatternBody& body = pattern.body;
  if (body.empty() || body.length() == 0) return false;
  std::span<const std::uint8_t> bytes = pattern.offset >= 0 ? head : tail;
  auto range = startRange(pattern, bytes.size());
  if (!range) return false;
  for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
    if (alternativeOccurs(body, index, bytes.data(), range->first, range->second)) return true;
  }
  return false;
}

MatchResult matchFormat(const FormatRecord& format, std::span<const std::uint8_t> head,
                        std::span<const std::uint8_t> tail, SearchOutcomes searched) {
  std::span<const PatternRecord> patterns = format.patternsInUse();
  if (patterns.empty()) return MatchResult::noMatch;
  std::size_t mandatoryCount = format.mandatoryCount();
  std::size_t searchIndex = 0;
  for (std::size_t slot = 0; slot < patterns.size(); ++slot) {
    const PatternRecord& pattern = patterns[slot];
    bool occurs = false;
    if (pattern.searched()) {
      occurs = searchedPatternOccurs(pattern, head, tail, searched, searchIndex++);
    } else if (auto bytes = fixedPatternBytes(pattern, head, tail)) {
      occurs = fixedPatternMatches(pattern.body, bytes->data());
    }
    if (!occurs) return slot >= mandatoryCount ? MatchResult::doubtful : MatchResult::noMatch;
  }
  return MatchResult::fullMatch;
}

}  // namespace zeph
