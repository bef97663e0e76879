/*
 * Validates a filled FormatDatabase and reports the first broken rule as text.
 * findInvariantViolation checks the group table, then every record of the start, end and last
 * lists in that order. findCompiledInvariantViolation runs that check first. It then holds the
 * buffer sizes and each record to the pattern compiler's limits, recomputing the extents a record
 * should carry. Checking stops at the first failure, and a record's name is appended when it has
 * one.
 */
#include "formats/database_invariants.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace zeph {

namespace {

// A fixed text field counts as terminated when a NUL lies anywhere inside it, so reading it as a C
// string stops within the array.
template <std::size_t N>
bool isTerminated(const std::array<char, N>& field) {
  return std::find(field.begin(), field.end(), '\0') != field.end();
}

std::string patternViolation(const FormatRecord& record, const PatternRecord& pattern) {
  if (pattern.body.empty() || pattern.body.length() == 0 || pattern.body.alternativeCount() == 0) {
    return "used slot without a body";
  }
  // Widened to 64 bits so offset plus length cannot overflow. Offset 10 with length 4 needs a
  // headExtent of at least 14, and offset -20 needs a tailExtent of at least 20.
  std::int64_t offset = pattern.offset;
  if (offset >= 0 && offset + pattern.body.length() > record.headExtent) {
    return "pattern beyond headExtent";
  }
  if (offset < 0 && -offset > record.tailExtent) return "pattern beyond tailExtent";
  return {};
}

std::string recordViolation(const FormatDatabase& database, const FormatRecord& record,
                            AnchorList list) {
  if (record.patternCount < 1 || record.patternCount > kMaxPatterns) return "pattern count";
  // optionalCount stays below patternCount: with 3 patterns it may be 0 to 2.
  if (record.optionalCount >= record.patternCount) return "optional count";
  if (record.group >= database.groups.size()) return "group outside the table";
  if (!isTerminated(record.name) || !isTerminated(record.extension)) return "unterminated text";
  if (record.headExtent > database.headBufferSize) return "headExtent above headBufferSize";
  if (record.tailExtent > database.tailBufferSize) return "tailExtent above tailBufferSize";
  // A start record carries no tail and an end record must carry one. Only records of the last list
  // have inLastList set.
  if (list == AnchorList::start && record.tailExtent != 0) return "start record with a tail";
  if (list == AnchorList::end && record.tailExtent == 0) return "end record without a tail";
  if ((list == AnchorList::last) != record.inLastList) return "inLastList disagrees with list";
  // All kMaxPatterns slots are walked: used slots get the pattern checks, and slots past
  // patternCount must hold no body.
  for (int slot = 0; slot < kMaxPatterns; ++slot) {
    const PatternRecord& pattern = record.patterns[slot];
    if (slot >= record.patternCount) {
      if (!pattern.body.empty()) return "body in an unused slot";
      continue;
    }
    std::string problem = patternViolation(record, pattern);
    if (!problem.empty()) return problem;
  }
  return {};
}

std::string groupViolation(const FormatDatabase& database) {
  const auto& groups = database.groups;
  if (groups.size() < 2 || groups.size() > kMaxGroups) return "group count";
  // Groups 0 and 1 are fixed: the unnamed default group and Executables, each with its own
  // attribute.
  if (groups[0].nameText() != "" || groups[0].attribute != kDefaultGroupAttribute) {
    return "group 0 is not the default group";
  }
  if (groups[1].nameText() != "Executables" || groups[1].attribute != kExecutablesGroupAttribute) {
    return "group 1 is not Executables";
  }
  for (const FormatGroup& group : groups) {
    if (!isTerminated(group.name)) return "unterminated group name";
  }
  return {};
}

std::string withRecordName(const std::string& problem, const FormatRecord& record) {
  return record.nameText().empty() ? problem : problem + " in " + std::string(record.nameText());
}

// The pattern compiler's limits: a body with its 4 header bytes stays below kMaxCompiledBody, and
// neither a pattern's end nor an offset's magnitude passes kMaxCompiledOffset.
constexpr std::size_t kMaxCompiledBody = 4096;
constexpr std::uint32_t kMaxCompiledOffset = 65535;

// Both sizes must be powers of two at or above their minimum; a size of 6000 fails has_single_bit
// whatever the minimum.
std::string compiledBufferViolation(const FormatDatabase& database) {
  if (database.headBufferSize < kMinHeadBufferSize ||
      !std::has_single_bit(database.headBufferSize)) {
    return "head buffer size";
  }
  if (database.tailBufferSize < kMinTailBufferSize ||
      !std::has_single_bit(database.tailBufferSize)) {
    return "tail buffer size";
  }
  return {};
}

// Assumes the record passed `recordViolation`: its used slots all hold a body.
std::string compiledRecordViolation(const FormatRecord& record) {
  // Recomputes the extents from the patterns. For (0, length 4), (8, length 2) and (-16, length
  // 4), head is 10 and tail is 16. The stored extents must equal these exactly, not merely cover
  // them.
  std::uint32_t headExtent = 0;
  std::uint32_t tailExtent = 0;
  for (int slot = 0; slot < record.patternCount; ++slot) {
    const PatternRecord& pattern = record.patterns[slot];
    // A body of 4092 bytes or more is refused, since with its 4 header bytes it reaches
    // kMaxCompiledBody.
    if (pattern.body.byteCount() + 4 >= kMaxCompiledBody) return "body too large";
    if (pattern.offset >= 0) {
      std::uint32_t end = static_cast<std::uint32_t>(pattern.offset) + pattern.body.length();
      if (end > kMaxCompiledOffset) return "pattern ends beyond 65535";
      headExtent = std::max(headExtent, end);
    } else {
      // Negated in 64 bits so the most negative offset cannot overflow; -65536 gives a back of
      // 65536 and is refused.
      std::uint32_t back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(pattern.offset));
      if (back > kMaxCompiledOffset) return "offset beyond -65535";
      // Offset -2 with length 4 would run two bytes past the file's end.
      if (pattern.body.length() > back) return "pattern reaches past the end of the file";
      tailExtent = std::max(tailExtent, back);
    }
  }
  if (record.headExtent != headExtent) return "head extent";
  if (record.tailExtent != tailExtent) return "tail extent";
  return {};
}

}  // namespace

std::string findInvariantViolation(const FormatDatabase& database) {
  std::string problem = groupViolation(database);
  if (!problem.empty()) return problem;
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : database.list(list)) {
      // Null records are refused here, before recordViolation dereferences them;
      // findCompiledInvariantViolation relies on this as well.
      if (!record) return "null record";
      problem = recordViolation(database, *record, list);
      if (!problem.empty()) return withRecordName(problem, *record);
    }
  }
  return {};
}

std::string findCompiledInvariantViolation(const FormatDatabase& database) {
  std::string problem = findInvariantViolation(database);
  // Buffer sizes are judged only once the general checks pass, and the per-record compiled checks
  // only once both have. Every record reached below is therefore non-null and has a body in each
  // used slot.
  if (problem.empty()) problem = compiledBufferViolation(database);
  if (!problem.empty()) return problem;
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : database.list(list)) {
      problem = compiledRecordViolation(*record);
      if (!problem.empty()) return withRecordName(problem, *record);
    }
  }
  return {};
}

}  // namespace zeph
