#include "patterns/property_line.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "formats/check_property.h"
#include "formats/format_property.h"
#include "formats/mime_type.h"
#include "formats/text_kind_property.h"
#include "formats/text_rules.h"
#include "patterns/container_line.h"
#include "patterns/detail_line.h"
#include "patterns/pattern_literal.h"
#include "platform/text.h"

namespace zeph {

namespace {

PropertyResult setExtension(FormatRecord& format, std::string_view value) {
  if (!format.extensionText().empty()) return PropertyResult::duplicateExtension;
  copyBounded(format.extension, value);
  return value.size() >= kExtensionSize ? PropertyResult::extensionTruncated
                                        : PropertyResult::accepted;
}

// MIME types are case-insensitive; the record keeps them in lower case so that every output
// writes one form. The first declaration stands.
PropertyResult setMimeType(FormatRecord& format, std::string_view value) {
  std::string mime(value);
  for (char& c : mime) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!isCanonicalMimeType(mime)) return PropertyResult::badMimeType;
  if (!format.mime.empty()) return PropertyResult::duplicateMimeType;
  format.mime = std::move(mime);
  return PropertyResult::accepted;
}

// The rule of the format's windows from the start; only one is known. The record keeps the word
// in one case, as the datafile's check expects it. The first declaration stands.
PropertyResult setSearchRule(FormatRecord& format, std::string_view value) {
  if (!platform::equalsIgnoringAsciiCase(value, kSearchAfterText)) {
    return PropertyResult::badSearchRule;
  }
  if (format.properties.find(kSearchRuleProperty)) return PropertyResult::duplicateProperty;
  format.properties.set(kSearchRuleProperty, std::string(kSearchAfterText));
  return PropertyResult::accepted;
}

// The structure check the format is held to, by one of the words the program knows.
PropertyResult setStructureCheck(FormatRecord& format, std::string_view value) {
  auto known = std::find_if(
      kStructureCheckWords.begin(), kStructureCheckWords.end(),
      [value](std::string_view word) { return platform::equalsIgnoringAsciiCase(value, word); });
  if (known == kStructureCheckWords.end()) return PropertyResult::unknownCheck;
  if (format.properties.find(kStructureCheckProperty)) return PropertyResult::duplicateProperty;
  format.properties.set(kStructureCheckProperty, std::string(*known));
  return PropertyResult::accepted;
}

// The text kind the format stands for, by one of the labels the program knows.
PropertyResult setTextKind(FormatRecord& format, std::string_view value) {
  std::optional<std::string_view> label = knownTextKind(value);
  if (!label) return PropertyResult::unknownTextKind;
  if (format.properties.find(kTextKindProperty)) return PropertyResult::duplicateProperty;
  format.properties.set(kTextKindProperty, std::string(*label));
  return PropertyResult::accepted;
}

// Where a pattern may begin: one offset, or a search window "A..B" of offsets of one anchor.
struct PatternPosition {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

std::optional<std::int32_t> readOffset(std::string_view text) {
  bool valid = false;
  std::int32_t offset = platform::readPatternNumber(trimPatternSpaceBack(text), &valid);
  if (!valid || offset > kMaxHeadOffset || offset < -kMaxTailOffset) return std::nullopt;
  return offset;
}

bool hasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Both ends of a window count from the same end of the file, the nearer one first; "0..-1" would
// mean a window over the whole file, which no buffer holds.
std::optional<PatternPosition> readPosition(std::string_view text) {
  std::size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    std::optional<std::int32_t> offset = readOffset(text);
    if (!offset) return std::nullopt;
    return PatternPosition{*offset, *offset};
  }
  std::string_view firstText = text.substr(0, dots);
  std::string_view lastText = text.substr(dots + 2);
  // An offset left out means 0 for a fixed pattern, but a window names both of its ends.
  if (!hasDigit(firstText) || !hasDigit(lastText)) return std::nullopt;
  std::optional<std::int32_t> first = readOffset(firstText);
  std::optional<std::int32_t> last = readOffset(lastText);
  if (!first || !last || (*first < 0) != (*last < 0) || *first > *last) return std::nullopt;
  if (*last - *first > kMaxWindowSpan) return std::nullopt;
  return PatternPosition{*first, *last};
}

// Records the bytes an accepted pattern needs from the file's start or end: a window needs every
// byte a pattern starting at any of its offsets would.
PropertyResult raiseExtents(FormatRecord& format, PatternPosition position, std::int32_t size) {
  if (position.first >= 0) {
    if (position.last + size > kMaxHeadOffset) return PropertyResult::badSize;
    format.headExtent =
        std::max(format.headExtent, static_cast<std::uint32_t>(position.last + size));
  } else {
    // A pattern that reached past the end of the file could never be compared with tail bytes.
    if (size > -position.last) return PropertyResult::badSize;
    format.tailExtent = std::max(format.tailExtent, static_cast<std::uint16_t>(-position.first));
  }
  return PropertyResult::accepted;
}

PropertyResult addPattern(FormatRecord& format, std::string_view key, std::string_view value) {
  std::size_t colon = key.find(':');
  std::optional<PatternPosition> position = readPosition(key.substr(0, colon));
  if (!position) return PropertyResult::badOffset;
  bool valid = false;
  std::int32_t size =
      platform::readPatternNumber(trimPatternSpaceFront(key.substr(colon + 1)), &valid);
  // A size is read as one up to the encoded form's size: above kMaxPatternBytes it is then too
  // large for its literal, which takes its slot as every rejected literal does.
  if (!valid || size <= 0 || size > static_cast<std::int32_t>(kPatternEncodingSize)) {
    return PropertyResult::badSize;
  }
  if (format.patternCount >= kMaxPatterns) return PropertyResult::tooManyPatterns;
  // The slot is taken before the literal is read, so a rejected literal still occupies it.
  PatternRecord& slot = format.patterns[format.patternCount++];
  PropertyResult literal =
      parsePatternLiteral(slot, value, static_cast<std::size_t>(size), position->first);
  slot.windowSpan = static_cast<std::uint16_t>(position->last - position->first);
  if (literal != PropertyResult::accepted && literal != PropertyResult::unneededFiller) {
    return literal;
  }
  PropertyResult extents = raiseExtents(format, *position, size);
  return extents == PropertyResult::accepted ? literal : extents;
}

}  // namespace

PropertyResult parsePropertyLine(FormatRecord& format, std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return PropertyResult::syntaxError;
  std::string_view key = trimPatternSpaceBack(line.substr(0, equals));
  std::string_view value = trimPatternSpaceFront(line.substr(equals + 1));
  if (key.empty() || value.empty()) return PropertyResult::syntaxError;
  if (key.find(':') != std::string_view::npos) return addPattern(format, key, value);
  if (platform::equalsIgnoringAsciiCase(key, "mime")) return setMimeType(format, value);
  if (platform::equalsIgnoringAsciiCase(key, "search")) return setSearchRule(format, value);
  if (platform::equalsIgnoringAsciiCase(key, "check")) return setStructureCheck(format, value);
  if (platform::equalsIgnoringAsciiCase(key, "kind")) return setTextKind(format, value);
  if (std::optional<PropertyResult> result = parseDetailLine(format, key, value)) return *result;
  if (std::optional<PropertyResult> result = parseRequirementLine(format, key, value)) {
    return *result;
  }
  if (!platform::equalsIgnoringAsciiCase(key, "extension")) return PropertyResult::unknownProperty;
  return setExtension(format, value);
}

}  // namespace zeph
