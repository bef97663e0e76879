#include "formats/database_invariants.h"

#include <algorithm>
#include <cstdint>

namespace zeph {

namespace {

template <std::size_t N>
bool isTerminated(const std::array<char, N>& field) {
  return std::find(field.begin(), field.end(), '\0') != field.end();
}

std::string patternViolation(const FormatRecord& record, const PatternRecord& pattern) {
  if (pattern.body.empty() || pattern.body.length() == 0 || pattern.body.alternativeCount() == 0) {
    return "used slot without a body";
  }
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
  if (record.optionalCount >= record.patternCount) return "optional count";
  if (record.group >= database.groups.size()) return "group outside the table";
  if (!isTerminated(record.name) || !isTerminated(record.extension)) return "unterminated text";
  if (record.headExtent > database.headBufferSize) return "headExtent above headBufferSize";
  if (record.tailExtent > database.tailBufferSize) return "tailExtent above tailBufferSize";
  if (list == AnchorList::start && record.tailExtent != 0) return "start record with a tail";
  if (list == AnchorList::end && record.tailExtent == 0) return "end record without a tail";
  if ((list == AnchorList::last) != record.inLastList) return "inLastList disagrees with list";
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

}  // namespace

std::string findInvariantViolation(const FormatDatabase& database) {
  std::string problem = groupViolation(database);
  if (!problem.empty()) return problem;
  for (AnchorList list : {AnchorList::start, AnchorList::end, AnchorList::last}) {
    for (const auto& record : database.list(list)) {
      if (!record) return "null record";
      problem = recordViolation(database, *record, list);
      if (!problem.empty())
        return record->nameText().empty() ? problem
                                          : problem + " in " + std::string(record->nameText());
    }
  }
  return {};
}

}  // namespace zeph
