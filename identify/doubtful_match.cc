/*
 * Explains a doubtful match: missingOptionalSlots turns the optional patterns that the head and
 * tail lack into a bit per slot, and missingPatterns turns such a mask back into where each
 * pattern was looked for and how many bytes it spans.
 */
#include "identify/doubtful_match.h"

#include <algorithm>

namespace zeph {

std::uint8_t missingOptionalSlots(const FormatRecord& format, std::span<const std::uint8_t> head,
                                  std::span<const std::uint8_t> tail, SearchOutcomes searched) {
  std::span<const PatternRecord> patterns = format.patternsInUse();
  std::size_t firstOptional = format.mandatoryCount();
  std::uint8_t missing = 0;
  std::size_t searchIndex = 0;
  for (std::size_t slot = 0; slot < patterns.size(); ++slot) {
    const PatternRecord& pattern = patterns[slot];
    // Search outcomes are numbered over every search pattern, mandatory ones included.
    std::size_t outcome = pattern.searched() ? searchIndex++ : searched.size();
    // The skip comes after the outcome index is taken, so mandatory searched patterns still
    // advance searchIndex. Example: mandatory searched, optional fixed, optional searched give
    // outcomes 0, none, 1.
    if (slot < firstOptional) continue;
    // An outcome index of searched.size() marks a pattern without a stored outcome, whose bytes
    // are compared here instead.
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
    // Only a searched pattern has a window end; one at a fixed offset leaves end empty.
    if (pattern.searched()) end = pattern.windowEnd();
    missing.push_back({pattern.offset, end, pattern.body.length()});
  }
  return missing;
}

}  // namespace zeph
