/*
 * Checks a filled FormatCatalogue against the rules identification and the pattern compiler depend
 * on, and returns the first broken rule as short text, or an empty string when none is broken. The
 * plain check covers the groups and then each record of the start, end and last lists through
 * recordViolation. The compiled check runs the plain one first and relies on it: it dereferences
 * records and reads pattern slots without checking them again, then tests buffer sizes and that
 * stored extents equal what the patterns reach.
 */
#include "support/catalogue_invariants.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "formats/record_checks.h"

namespace zeph {

namespace {

std::string groupViolation(const FormatCatalogue& catalogue) {
  const auto& groups = catalogue.groups;
  if (groups.size() < 2 || groups.size() > kMaxGroups) return "group count";
  if (groups[0].nameText() != "" || groups[0].attribute != kDefaultGroupAttribute) {
    return "group 0 is not the default group";
  }
  if (groups[1].nameText() != "Executables" || groups[1].attribute != kExecutablesGroupAttribute) {
    return "group 1 is not Executables";
  }
  for (const FormatGroup& group : groups) {
    // A name with no terminator inside its array bounds to the array's full size, so equal sizes
    // mean the name runs off the end.
    if (boundedText(group.name).size() == group.name.size()) return "unterminated group name";
  }
  return {};
}

std::string withRecordName(const std::string& problem, const FormatRecord& record) {
  // A record with an empty name gets the problem text alone, without a trailing " in ".
  return record.nameText().empty() ? problem : problem + " in " + std::string(record.nameText());
}

// The pattern compiler's limits: a body holds at most kMaxPatternBytes, and
// neither a start-anchored pattern's end passes kMaxHeadOffset nor an end-anchored offset's
// magnitude kMaxTailOffset; no window is wider than kMaxWindowSpan.
constexpr std::uint32_t kMaxCompiledHeadOffset = kMaxHeadOffset;
constexpr std::uint32_t kMaxCompiledTailOffset = kMaxTailOffset;

std::string compiledBufferViolation(const FormatCatalogue& catalogue) {
  if (catalogue.headBufferSize < kMinHeadBufferSize ||
      !std::has_single_bit(catalogue.headBufferSize)) {
    return "head buffer size";
  }
  if (catalogue.tailBufferSize < kMinTailBufferSize ||
      !std::has_single_bit(catalogue.tailBufferSize)) {
    return "tail buffer size";
  }
  return {};
}

// Assumes the record passed `recordViolation`: its used slots all hold a body.
std::string compiledRecordViolation(const FormatRecord& record) {
  std::uint32_t headExtent = 0;
  std::uint32_t tailExtent = 0;
  // Rebuilds both extents from the used slots to compare with the stored ones: a head pattern
  // whose window ends at 6 with a 3-byte body reaches 9, and tail patterns at -16 and -4 give a
  // tail extent of 16.
  for (int slot = 0; slot < record.patternCount; ++slot) {
    const PatternRecord& pattern = record.patterns[slot];
    if (pattern.body.byteCount() > kMaxPatternBytes) return "body too large";
    if (pattern.offset >= 0) {
      std::uint32_t end = static_cast<std::uint32_t>(pattern.windowEnd()) + pattern.body.length();
      if (end > kMaxCompiledHeadOffset) return "pattern ends beyond the farthest head offset";
      headExtent = std::max(headExtent, end);
    } else {
      // The offset is widened to 64 bits before it is negated, then kept as an unsigned distance
      // back from the end.
      std::uint32_t back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(pattern.offset));
      if (back > kMaxCompiledTailOffset) return "offset beyond -65535";
      // A tail body has to fit between its window end and the end of the file: with the window
      // ending at -4, a 4-byte body just fits and a 5-byte body fails.
      if (pattern.body.length() > -pattern.windowEnd()) {
        return "pattern reaches past the end of the file";
      }
      tailExtent = std::max(tailExtent, back);
    }
  }
  // Equality is required, so an extent that is too large fails just as one that is too small does.
  if (record.headExtent != headExtent) return "head extent";
  if (record.tailExtent != tailExtent) return "tail extent";
  return {};
}

}  // namespace

std::string findInvariantViolation(const FormatCatalogue& catalogue) {
  std::string problem = groupViolation(catalogue);
  if (!problem.empty()) return problem;
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      if (!record) return "null record";
      RecordLimits limits{catalogue.headBufferSize, catalogue.tailBufferSize,
                          catalogue.groups.size()};
      problem = recordViolation(*record, list, limits);
      if (!problem.empty()) return withRecordName(problem, *record);
    }
  }
  return {};
}

std::string findCompiledInvariantViolation(const FormatCatalogue& catalogue) {
  std::string problem = findInvariantViolation(catalogue);
  if (problem.empty()) problem = compiledBufferViolation(catalogue);
  if (!problem.empty()) return problem;
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : catalogue.list(list)) {
      // No null test is needed here, because findInvariantViolation has already returned "null
      // record" for any null entry.
      problem = compiledRecordViolation(*record);
      if (!problem.empty()) return withRecordName(problem, *record);
    }
  }
  return {};
}

}  // namespace zeph
