#include "identify/doubtful_match.h"

#include <algorithm>
#include <span>

#include "identify/pattern_matcher.h"

namespace zeph {

namespace {

// The first or last `extent` bytes of the source (fewer when it is shorter).
std::optional<std::vector<std::uint8_t>> readEnd(ByteSource& source, std::uint16_t extent,
                                                 bool fromEnd) {
  std::uint64_t size = source.size();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(extent, size)));
  std::uint64_t position = fromEnd ? size - bytes.size() : 0;
  std::optional<std::size_t> count = source.readAt(position, bytes);
  if (!count) return std::nullopt;
  bytes.resize(*count);
  return bytes;
}

}  // namespace

std::optional<std::vector<MissingPattern>> missingOptionalPatterns(const FormatRecord& format,
                                                                   ByteSource& source) {
  std::size_t patternCount = std::min<std::size_t>(format.patternCount, format.patterns.size());
  if (patternCount == 0) return std::vector<MissingPattern>();
  // The same slots matchFormat treats as optional: never the first.
  std::size_t optionalCount = std::min<std::size_t>(format.optionalCount, patternCount - 1);
  std::optional<std::vector<std::uint8_t>> head = readEnd(source, format.headExtent, false);
  std::optional<std::vector<std::uint8_t>> tail = readEnd(source, format.tailExtent, true);
  if (!head || !tail) return std::nullopt;
  std::vector<MissingPattern> missing;
  for (std::size_t slot = patternCount - optionalCount; slot < patternCount; ++slot) {
    const PatternRecord& pattern = format.patterns[slot];
    if (patternOccurs(pattern, *head, *tail)) continue;
    missing.push_back({pattern.offset, pattern.body.length()});
  }
  return missing;
}

}  // namespace zeph
