#include "support/reference_identify.h"

#include <algorithm>
#include <vector>

#include "formats/format_property.h"
#include "identify/builtin_catalogue.h"
#include "identify/byte_source.h"
#include "identify/doubtful_match.h"
#include "identify/file_probe.h"
#include "identify/header_analysis.h"
#include "identify/identify_buffers.h"
#include "identify/pattern_matcher.h"
#include "identify/structure_check.h"
#include "identify/text_classification.h"
#include "support/reference_containers.h"

namespace zeph::testing {

namespace {

struct Probe {
  ByteSource& source;
  std::uint64_t fileSize = 0;
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
  const FormatRecord* doubtful = nullptr;
  std::uint8_t doubtfulMissing = 0;
};

// A format with a search window is compared with a file that holds each of its patterns at the
// nearest place its window allows, even when the file ends inside a window; any other format
// only with a file that covers its extents.
bool comparedWith(const FormatRecord& format, std::uint64_t fileSize) {
  bool windowed = false;
  bool nearestHeld = true;
  for (const PatternRecord& pattern : format.patternsInUse()) {
    windowed = windowed || pattern.searched();
    std::int64_t nearestEnd = pattern.offset >= 0
                                  ? std::int64_t{pattern.offset} + pattern.body.length()
                                  : -pattern.windowEnd();
    nearestHeld = nearestHeld && nearestEnd <= static_cast<std::int64_t>(fileSize);
  }
  if (windowed && nearestHeld) return true;
  return fileSize >= format.headExtent && fileSize >= format.tailExtent;
}

// A format with "search = after-text" whose first pattern is searched for from the start takes
// no file in which a byte that is not text comes before the pattern's first occurrence.
bool foundAfterText(const FormatRecord& format, std::span<const std::uint8_t> head) {
  const PatternRecord& first = format.patterns[0];
  if (format.properties.find(kSearchRuleProperty) != kSearchAfterText) return true;
  if (!first.searched() || first.offset < 0) return true;
  for (std::int64_t at = first.offset; at <= first.windowEnd(); ++at) {
    auto start = static_cast<std::size_t>(at);
    if (start + first.body.length() > head.size()) break;
    if (!matchPattern(first, head.subspan(start))) continue;
    return std::all_of(head.begin(), head.begin() + at, isTextByte);
  }
  return true;
}

const FormatRecord* findFullMatch(const FormatList& formats, Probe& probe) {
  for (const auto& format : formats) {
    if (!comparedWith(*format, probe.fileSize)) continue;
    MatchResult result = matchFormat(*format, probe.head, probe.tail);
    if (result == MatchResult::noMatch) continue;
    if (format->patternCount > 0 && !foundAfterText(*format, probe.head)) continue;
    if (!structureHolds(structureCheckOf(*format), probe.source).value_or(false)) continue;
    // A format that names what its container holds takes only a file that holds it.
    if (!format->requirements.empty() && !holdsByReference(probe.source, format->requirements)) {
      continue;
    }
    probe.doubtful = format.get();
    if (result == MatchResult::fullMatch) return format.get();
    probe.doubtfulMissing = missingOptionalSlots(*format, probe.head, probe.tail);
  }
  return nullptr;
}

IdentifyResult identified(const FormatRecord& record) {
  return {IdentifyCode::identified, &record};
}

}  // namespace

IdentifyResult identifyByReference(const FormatCatalogue& catalogue,
                                   std::span<const std::uint8_t> bytes,
                                   const IdentifyOptions& options) {
  if (bytes.empty()) return identified(builtinRecord(BuiltinFormat::emptyFile));
  IdentifyBuffers buffers(catalogue);
  std::size_t headCount = std::min(bytes.size(), buffers.head.size());
  std::copy_n(bytes.begin(), headCount, buffers.head.begin());
  std::size_t tailCount = std::min(bytes.size(), buffers.tail.size());
  std::vector<std::uint8_t> tail(bytes.end() - static_cast<std::ptrdiff_t>(tailCount), bytes.end());

  MemoryByteSource source(bytes);
  Probe probe{source, bytes.size(), std::span(buffers.head).first(headCount), {}};
  BuiltinDetection builtin = detectBuiltinFormat(buffers.head, source);
  if (builtin.identified) return identified(*builtin.record);
  probe.doubtful = builtin.record;

  if (const FormatRecord* match = findFullMatch(catalogue.startList, probe)) {
    return identified(*match);
  }
  probe.tail = tail;
  if (const FormatRecord* match = findFullMatch(catalogue.endList, probe)) {
    return identified(*match);
  }
  if (const FormatRecord* match = findFullMatch(catalogue.lastList, probe)) {
    return identified(*match);
  }
  const FormatRecord& text = classifyText(probe.head.first(std::min(headCount, kMaxTextSample)));
  // Text that only begins with an executable's magic is text.
  bool textAfterMagic = options.textDetection && probe.doubtful == builtin.record &&
                        &text != &builtinRecord(BuiltinFormat::binaryFile);
  if (probe.doubtful != nullptr && !textAfterMagic) {
    return {IdentifyCode::doubtful, probe.doubtful, probe.doubtfulMissing};
  }
  if (!options.textDetection) return {IdentifyCode::unknownFormat, nullptr};
  return identified(text);
}

}  // namespace zeph::testing
