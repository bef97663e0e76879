#include "patterns/property_line.h"

#include <algorithm>
#include <limits>

#include "patterns/pattern_literal.h"
#include "patterns/text_rules.h"
#include "platform/text.h"

namespace zeph {

namespace {

PropertyResult setExtension(FormatRecord& format, std::string_view value) {
  if (!format.extensionText().empty()) return PropertyResult::duplicateExtension;
  copyBounded(format.extension, value);
  return value.size() >= kExtensionSize ? PropertyResult::extensionTruncated
                                        : PropertyResult::accepted;
}

// Records the bytes an accepted pattern needs from the file's start or end.
PropertyResult raiseExtents(FormatRecord& format, std::int32_t offset, std::int32_t size) {
  if (offset >= 0) {
    if (offset + size > kMaxPatternOffset) return PropertyResult::badSize;
    format.headExtent = std::max(format.headExtent, static_cast<std::uint16_t>(offset + size));
  } else {
    // A pattern that reached past the end of the file could never be compared with tail bytes.
    if (size > -offset) return PropertyResult::badSize;
    format.tailExtent = std::max(format.tailExtent, static_cast<std::uint16_t>(-offset));
  }
  return PropertyResult::accepted;
}

PropertyResult addPattern(FormatRecord& format, std::string_view key, std::string_view value) {
  std::size_t colon = key.find(':');
  bool valid = false;
  std::int32_t offset =
      platform::readPatternNumber(trimPatternSpaceBack(key.substr(0, colon)), &valid);
  if (!valid || offset > kMaxPatternOffset || offset < -kMaxPatternOffset) {
    return PropertyResult::badOffset;
  }
  std::int32_t size =
      platform::readPatternNumber(trimPatternSpaceFront(key.substr(colon + 1)), &valid);
  if (!valid || size <= 0 || size > static_cast<std::int32_t>(kMaxPatternSize)) {
    return PropertyResult::badSize;
  }
  if (format.patternCount >= kMaxPatterns) return PropertyResult::tooManyPatterns;
  // The slot is taken before the literal is read, so a rejected literal still occupies it.
  PatternRecord& slot = format.patterns[format.patternCount++];
  LiteralResult literal = parsePatternLiteral(slot, value, static_cast<std::size_t>(size), offset);
  if (literal != LiteralResult::accepted && literal != LiteralResult::unneededFiller) {
    return toPropertyResult(literal);
  }
  PropertyResult extents = raiseExtents(format, offset, size);
  return extents == PropertyResult::accepted ? toPropertyResult(literal) : extents;
}

}  // namespace

PropertyResult parsePropertyLine(FormatRecord& format, std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return PropertyResult::syntaxError;
  std::string_view key = trimPatternSpaceBack(line.substr(0, equals));
  std::string_view value = trimPatternSpaceFront(line.substr(equals + 1));
  if (key.empty() || value.empty()) return PropertyResult::syntaxError;
  if (key.find(':') != std::string_view::npos) return addPattern(format, key, value);
  if (!platform::equalsIgnoringAsciiCase(key, "extension")) return PropertyResult::unknownProperty;
  return setExtension(format, value);
}

}  // namespace zeph
