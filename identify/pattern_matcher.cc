#include "identify/pattern_matcher.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace zeph {

namespace {

// The bytes a pattern is compared with, or nothing when the pattern does not lie wholly inside
// the bytes held: a start-anchored pattern must end within the head, an end-anchored one must
// start within the tail and end no later than the file does.
std::optional<std::span<const std::uint8_t>> patternBytes(const PatternRecord& pattern,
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

}  // namespace

bool matchPattern(const PatternRecord& pattern, std::span<const std::uint8_t> bytes) {
  const PatternBody& body = pattern.body;
  if (body.empty() || body.length() == 0 || bytes.size() < body.length()) return false;
  for (std::size_t index = 0; index < body.alternativeCount(); ++index) {
    if (std::memcmp(body.alternative(index).data(), bytes.data(), body.length()) == 0) return true;
  }
  return false;
}

bool patternMatchesAt(const PatternRecord& pattern, std::span<const std::uint8_t> head,
                      std::span<const std::uint8_t> tail) {
  auto bytes = patternBytes(pattern, head, tail);
  return bytes && matchPattern(pattern, *bytes);
}

MatchResult matchFormat(const FormatRecord& format, std::span<const std::uint8_t> head,
                        std::span<const std::uint8_t> tail) {
  std::size_t patternCount = format.patternCount;
  if (patternCount == 0 || patternCount > format.patterns.size()) return MatchResult::noMatch;
  // At least the first pattern is mandatory, or a format would half-match every file.
  std::size_t optionalCount = std::min<std::size_t>(format.optionalCount, patternCount - 1);
  std::size_t mandatoryCount = patternCount - optionalCount;
  for (std::size_t slot = 0; slot < patternCount; ++slot) {
    const PatternRecord& pattern = format.patterns[slot];
    auto bytes = patternBytes(pattern, head, tail);
    if (!bytes || !matchPattern(pattern, *bytes)) {
      return slot >= mandatoryCount ? MatchResult::partialMatch : MatchResult::noMatch;
    }
  }
  return MatchResult::fullMatch;
}

}  // namespace zeph
