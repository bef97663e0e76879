/*
 * Checks a compiled format database against the invariants that identification relies on, and
 * returns the text of the first broken one, or an empty string when all hold.
 * databaseInvariantViolation checks the group table and both buffer sizes first. It then walks the
 * start, end and last lists through listViolation. listViolation checks each record's list
 * membership and hands the record's patterns and extents to recordViolation.
 */
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "formats/format_database.h"

namespace zeph {

namespace invariants_detail {

// Recomputes the head and tail extents from the used slots and compares them with the stored ones.
// For example, offset 300 with length 1 gives head extent 301, and offset -8 gives tail extent 8.
inline std::string recordViolation(const FormatDatabase& database, const FormatRecord& record) {
  if (record.patternCount < 1 || record.patternCount > kMaxPatterns) return "pattern count";
  if (record.optionalCount >= record.patternCount) return "optional count";
  if (record.group >= database.groups.size()) return "group index";
  std::uint32_t headExtent = 0;
  std::uint32_t tailExtent = 0;
  for (int index = 0; index < kMaxPatterns; ++index) {
    const PatternRecord& slot = record.patterns[index];
    // Slots at or past patternCount must hold no body at all.
    if (index >= record.patternCount) {
      if (!slot.body.empty()) return "body in an unused slot";
      continue;
    }
    const PatternBody& body = slot.body;
    if (body.empty() || body.length() == 0 || body.alternativeCount() == 0) return "empty slot";
    // The body's bytes plus four must stay under 4096, so a body holds at most 4091 bytes.
    if (body.byteCount() + 4 >= 4096) return "body too large";
    if (slot.offset >= 0) {
      std::uint32_t end = static_cast<std::uint32_t>(slot.offset) + body.length();
      if (end > 65535) return "pattern ends beyond 65535";
      headExtent = std::max(headExtent, end);
    } else {
      // Negating in 64 bits keeps the most negative 32-bit offset from overflowing.
      std::uint32_t back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(slot.offset));
      if (back > 65535) return "offset beyond -65535";
      // A pattern at -8 with length 3 ends 5 bytes before the end of the file, but length 9 would
      // run past the end.
      if (body.length() > back) return "pattern reaches past the end of the file";
      tailExtent = std::max(tailExtent, back);
    }
  }
  if (record.headExtent != headExtent) return "head extent";
  if (record.tailExtent != tailExtent) return "tail extent";
  if (record.headExtent > database.headBufferSize) return "head buffer too small";
  if (record.tailExtent > database.tailBufferSize) return "tail buffer too small";
  return {};
}

inline std::string listViolation(const FormatDatabase& database, AnchorList which) {
  for (const auto& record : database.list(which)) {
    if (!record) return "null record";
    std::string name(record->nameText());
    if (std::string fault = recordViolation(database, *record); !fault.empty()) {
      return fault + " in " + name;
    }
    // Start-list records read no tail, end-list records must read one, and the last list has no
    // tail rule.
    bool inLast = which == AnchorList::last;
    if (record->inLastList != inLast) return "last-section flag in " + name;
    if (which == AnchorList::start && record->tailExtent != 0) return "start list: " + name;
    if (which == AnchorList::end && record->tailExtent == 0) return "end list: " + name;
  }
  return {};
}

}  // namespace invariants_detail

// The first broken invariant of a database compiled without errors, or an empty text.
inline std::string databaseInvariantViolation(const FormatDatabase& database) {
  if (database.groups.size() < 2 || database.groups.size() > kMaxGroups) return "group count";
  if (database.groups[0].nameText() != "" || database.groups[0].attribute != 7) return "group 0";
  if (database.groups[1].nameText() != "Executables") return "group 1";
  if (database.headBufferSize < kMinHeadBufferSize || !std::has_single_bit(database.headBufferSize))
    return "head buffer size";
  if (database.tailBufferSize < kMinTailBufferSize || !std::has_single_bit(database.tailBufferSize))
    return "tail buffer size";
  // Lists are checked in this order, and the first fault found is returned.
  for (AnchorList which : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    if (std::string fault = invariants_detail::listViolation(database, which); !fault.empty()) {
      return fault;
    }
  }
  return {};
}

}  // namespace zeph
