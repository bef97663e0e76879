#include "formats/record_checks.h"

#include <algorithm>

namespace zeph {

namespace {

template <std::size_t N>
bool isTerminated(const std::array<char, N>& field) {
  return std::find(field.begin(), field.end(), '\0') != field.end();
}

std::string_view patternViolation(const FormatRecord& record, const PatternRecord& pattern) {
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

std::string_view slotViolation(const FormatRecord& record) {
  for (int slot = 0; slot < kMaxPatterns; ++slot) {
    const PatternRecord& pattern = record.patterns[slot];
    if (slot >= record.patternCount) {
      if (!pattern.body.empty()) return "body in an unused slot";
      continue;
    }
    std::string_view problem = patternViolation(record, pattern);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace

std::string_view recordViolation(const FormatRecord& record, AnchorList list,
                                 const RecordLimits& limits) {
  if (record.patternCount < 1 || record.patternCount > kMaxPatterns) return "pattern count";
  if (record.optionalCount >= record.patternCount) return "optional count";
  if (record.group >= limits.groupCount) return "group outside the table";
  if (!isTerminated(record.name) || !isTerminated(record.extension)) return "unterminated text";
  if (record.headExtent > limits.headBufferSize) return "headExtent above headBufferSize";
  if (record.tailExtent > limits.tailBufferSize) return "tailExtent above tailBufferSize";
  // The start list is matched without the tail; the end list only after it was read.
  if (list == AnchorList::start && record.tailExtent != 0) return "start record with a tail";
  if (list == AnchorList::end && record.tailExtent == 0) return "end record without a tail";
  if ((list == AnchorList::last) != record.inLastList) return "inLastList disagrees with list";
  return slotViolation(record);
}

}  // namespace zeph
