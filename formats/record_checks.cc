#include "formats/record_checks.h"

#include <algorithm>

#include "formats/mime_type.h"
#include "formats/text_kind_property.h"

namespace zeph {

namespace {

template <std::size_t N>
bool isTerminated(const std::array<char, N>& field) {
  return std::find(field.begin(), field.end(), '\0') != field.end();
}

// A mask holds only its two values, a wildcard's pattern byte is 0, no alternative is all
// wildcards, and a body is masked only when it has a wildcard: one form for each pattern, so the
// compiler's output and a loaded datafile can be compared byte for byte.
std::string_view maskViolation(const PatternBody& body) {
  if (!body.masked()) return {};
  std::span<const std::uint8_t> mask = body.mask();
  std::span<const std::uint8_t> bytes = body.bytes();
  bool anyWildcard = false;
  for (std::size_t index = 0; index < mask.size(); ++index) {
    if (mask[index] != kCompareMask && mask[index] != kAnyByteMask) return "mask byte value";
    if (mask[index] == kAnyByteMask && bytes[index] != 0) return "wildcard with a pattern byte";
    anyWildcard = anyWildcard || mask[index] == kAnyByteMask;
  }
  if (!anyWildcard) return "mask without a wildcard";
  for (std::size_t alternative = 0; alternative < body.alternativeCount(); ++alternative) {
    std::span<const std::uint8_t> alternativeMask = body.alternativeMask(alternative);
    if (std::find(alternativeMask.begin(), alternativeMask.end(), kCompareMask) ==
        alternativeMask.end()) {
      return "alternative of wildcards only";
    }
  }
  return {};
}

// Every byte a pattern can be compared with, from the first offset of its window to the last,
// lies within the record's extents, and an end-anchored pattern never reaches past the end.
std::string_view patternViolation(const FormatRecord& record, const PatternRecord& pattern) {
  const PatternBody& body = pattern.body;
  if (body.empty() || body.length() == 0 || body.alternativeCount() == 0) {
    return "used slot without a body";
  }
  std::int64_t offset = pattern.offset;
  std::int64_t windowEnd = pattern.windowEnd();
  if (offset >= 0 && windowEnd + body.length() > record.headExtent) {
    return "pattern beyond headExtent";
  }
  if (offset < 0 && -offset > record.tailExtent) return "pattern beyond tailExtent";
  // Old datafiles may hold a fixed end pattern that runs past the end; it simply never matches.
  if (offset < 0 && pattern.searched() && windowEnd + body.length() > 0) {
    return "window beyond the end";
  }
  return maskViolation(body);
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
  if (isTextKindOnly(record)) {
    if (record.optionalCount != 0) return "optional count";
  } else {
    if (record.patternCount < 1 || record.patternCount > kMaxPatterns) return "pattern count";
    if (record.optionalCount >= record.patternCount) return "optional count";
  }
  if (record.group >= limits.groupCount) return "group outside the table";
  if (!isTerminated(record.name) || !isTerminated(record.extension)) return "unterminated text";
  if (record.headExtent > limits.headBufferSize) return "headExtent above headBufferSize";
  if (record.tailExtent > limits.tailBufferSize) return "tailExtent above tailBufferSize";
  // The start list is matched without the tail; the end list only after it was read.
  if (list == AnchorList::start && record.tailExtent != 0) return "start record with a tail";
  if (list == AnchorList::end && record.tailExtent == 0) return "end record without a tail";
  if ((list == AnchorList::last) != record.inLastList) return "inLastList disagrees with list";
  if (!record.mime.empty() && !isCanonicalMimeType(record.mime)) return "MIME type";
  if (std::string_view problem = requirementsViolation(record.requirements); !problem.empty()) {
    return problem;
  }
  if (std::string_view problem = propertiesViolation(record.properties); !problem.empty()) {
    return problem;
  }
  return slotViolation(record);
}

}  // namespace zeph
