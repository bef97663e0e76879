#include "identify/doubtful_match.h"

#include <algorithm>

namespace zeph {

std::uint8_t missingOptionalSlots(const FormatRecord& format, std::span<const std::uint8_t> head,
                                  std::span<const std::uint8_t> tail, SearchOutcomes searched) {
  std::size_t patternCount = std::min<std::size_t>(format.patternCount, format.patterns.size());
  if (patternCount == 0) return 0;
  // The same slots matchFormat treats as optional: never the first.
  std::size_t firstOptional =
      patternCount - std::min<std::size_t>(format.optionalCount, patternCount - 1);
  std::uint8_t missing = 0;
  std::size_t searchIndex = 0;
  for (std::size_t slot = 0; slot < patternCount; ++slot) {
    const PatternRecord& pattern = format.patterns[slot];
    // Search outcomes are numbered over every search pattern, mandatory ones included.
    std::size_t outcome = pattern.searched() ? searchIndex++ : searched.size();
    if (slot < firstOptional) continue;
    bool occurs =
        outcome < searched.size() ? searched[outcome] != 0 : patternOccurs(pattern, head, tail);
    if (!occurs) missing |= static_cast<std::uint8_t>(1u << slot);
  }
  return missing;
}

std::vector<MissingPattern> missingPatterns(const FormatRecord& format, std::uint8_t slots) {
  std::vector<MissingPattern> missing;
  for (std::size_t slot = 0; slot < format.patterns.size(); ++slot) {
    if ((slots & (1u << slot)) == 0) continue;
    const PatternRecord& pattern = format.patterns[slot];
    std::optional<std::int64_t> end;
    if (pattern.searched()) end = pattern.windowEnd();
    missing.push_back({pattern.offset, end, pattern.body.length()});
  }
  return missing;
}

}  // namespace zeph
