/*
 * Parses the values of container requirements as pattern files write them, and checks stored
 * requirements. Each parse function reads one kind's value into a ContainerRequirement and returns
 * a RequirementFault naming that kind when its syntax fails. Each Violation function returns a
 * short text naming the rule a stored requirement breaks, or empty. Shared helpers read quoted
 * text, hexadecimal pairs and decimal counts. A ZIP member or OLE2 entry passes any text after its
 * quoted name to readMemberContent, which stores an offset, a span and content bytes. Fields are
 * written as parsing goes, so a failed parse can leave some of them set.
 */
#include "formats/requirement_values.h"

#include <cstdint>
#include <optional>
#include <string>

#include "formats/text_rules.h"

namespace zeph {

namespace {

// The text between a leading pair of double quotes; `rest` gets what follows, trimmed.
std::optional<std::string> readQuoted(std::string_view text, std::string_view& rest) {
  // No escapes are read: the first quote after the opening one closes the text, so `"a"b"` yields
  // a and leaves `b"` in `rest`; `""` yields an empty string, and on failure `rest` keeps its old
  // value.
  if (text.size() < 2 || text.front() != '"') return std::nullopt;
  std::size_t close = text.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  rest = trimPatternSpaceFront(text.substr(close + 1));
  return std::string(text.substr(1, close - 1));
}

// -1 marks a character that is not a hexadecimal digit; upper- and lower-case digits give the same
// value.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Pairs of hexadecimal digits, blanks allowed between the pairs.
std::optional<std::string> readHexBytes(std::string_view text) {
  std::string bytes;
  std::size_t at = 0;
  // Empty text, or text of blanks only, gives an empty string rather than a failure, so each
  // caller decides whether that is allowed.
  while (at < text.size()) {
    if (isPatternBlank(text[at])) {
      ++at;
      continue;
    }
    // Both digits of a pair must be adjacent, so "4 1" fails at the 4, and so does an odd digit
    // count, whose last digit has no partner; "4A" gives 4*16+10 = 74.
    if (at + 1 >= text.size() || hexValue(text[at]) < 0 || hexValue(text[at + 1]) < 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(hexValue(text[at]) * 16 + hexValue(text[at + 1])));
    at += 2;
  }
  return bytes;
}

std::optional<std::uint32_t> readCount(std::string_view text, std::uint32_t limit) {
  // At most six digits keep the value below 10^6, so the multiplication cannot overflow 32 bits
  // before the limit check; leading zeros count toward the six.
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

// The content after the colon: "text" or hexadecimal pairs, and nothing after it.
std::optional<std::string> readContent(std::string_view text) {
  // Only readQuoted sets `after`, so after hexadecimal pairs it stays empty; the content must give
  // between 1 and kMaxRequirementBytes bytes.
  std::string_view content = trimPatternSpaceFront(text);
  std::string_view after;
  std::optional<std::string> bytes =
      content.starts_with('"') ? readQuoted(content, after) : readHexBytes(content);
  if (!bytes || bytes->empty() || !after.empty() || bytes->size() > kMaxRequirementBytes) {
    return std::nullopt;
  }
  return bytes;
}

// "offset:content", "first..last:content" or "*:content" (anywhere in what is read) after a
// member's name.
RequirementFault readMemberContent(std::string_view text, ContainerRequirement& requirement) {
  // The first colon ends the position, so a colon inside quoted content stays with the content.
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return RequirementFault::memberContent;
  std::optional<std::string> bytes = readContent(text.substr(colon + 1));
  if (!bytes) return RequirementFault::memberContent;
  std::string_view position = text.substr(0, colon);
  // For "*", first stays 0 and span is the kAnyOffset marker, the pair that memberViolation
  // accepts as anywhere.
  std::uint32_t span = kAnyOffset;
  std::optional<std::uint32_t> first = 0;
  if (position != "*") {
    // Without "..", substr(0, npos) takes the whole position and last equals first, which gives a
    // fixed offset with span 0.
    std::size_t dots = position.find("..");
    first = readCount(position.substr(0, dots), kMaxMemberContent);
    std::optional<std::uint32_t> last = first;
    if (dots != std::string_view::npos) {
      last = readCount(position.substr(dots + 2), kMaxMemberContent);
    }
    // The content must end within what is read: "16..32:"PK"" gives first 16 and span 16, and
    // needs 32 + 2 to stay within kMaxMemberContent; both counts are below 10^6, so the sum cannot
    // wrap.
    if (!first || !last || *last < *first || *last + bytes->size() > kMaxMemberContent) {
      return RequirementFault::memberContent;
    }
    span = *last - *first;
  }
  requirement.first = *first;
  requirement.span = span;
  requirement.bytes = std::move(*bytes);
  return RequirementFault::none;
}

bool nameFits(const std::string& name) {
  return !name.empty() && name.size() <= kMaxRequirementName;
}

// A name up to the first blank, then an optional (or, for attributes, required) quoted value.
RequirementFault readXmlName(std::string_view value, ContainerRequirement& requirement,
                             bool valueRequired) {
  std::size_t blank = 0;
  while (blank < value.size() && !isPatternBlank(value[blank])) ++blank;
  std::string name(value.substr(0, blank));
  // The name ends at the first blank and may hold none of the characters that would break a tag or
  // an attribute.
  if (!nameFits(name) || name.find_first_of("\"<>=/") != std::string::npos) {
    return RequirementFault::xmlName;
  }
  std::string_view rest = trimPatternSpaceFront(value.substr(blank));
  // The name is stored before the value is read, so a later failure still leaves it set.
  requirement.name = std::move(name);
  // An attribute needs its quoted value, while a root element may leave out its namespace.
  if (rest.empty()) return valueRequired ? RequirementFault::xmlName : RequirementFault::none;
  std::string_view after;
  std::optional<std::string> text = readQuoted(rest, after);
  if (!text || !after.empty() || text->size() > kMaxRequirementBytes) {
    return RequirementFault::xmlName;
  }
  requirement.bytes = std::move(*text);
  return RequirementFault::none;
}

}  // namespace

RequirementFault parseZipMember(std::string_view value, ContainerRequirement& requirement) {
  std::string_view rest;
  std::optional<std::string> name = readQuoted(value, rest);
  if (!name || !nameFits(*name)) return RequirementFault::memberName;
  requirement.name = std::move(*name);
  return rest.empty() ? RequirementFault::none : readMemberContent(rest, requirement);
}

std::string_view memberViolation(const ContainerRequirement& requirement) {
  if (requirement.name.empty()) return "member name";
  // kAnyOffset is accepted only with first 0, the pair that readMemberContent stores for "*".
  if (requirement.span == kAnyOffset) {
    return requirement.first == 0 ? std::string_view{} : "member content after an offset";
  }
  // The sum is widened to 64 bits, so a large first or span loaded from a datafile cannot wrap it.
  if (std::uint64_t{requirement.first} + requirement.span + requirement.bytes.size() >
      kMaxMemberContent) {
    return "member content beyond what is read";
  }
  return {};
}

RequirementFault parseOle2Entry(std::string_view value, ContainerRequirement& requirement) {
  std::string_view rest;
  std::optional<std::string> name = readQuoted(value, rest);
  // A compound file's directory holds names of at most 31 UTF-16 units.
  if (!name || !nameFits(*name) || name->size() > 31) return RequirementFault::memberName;
  requirement.name = std::move(*name);
  return rest.empty() ? RequirementFault::none : readMemberContent(rest, requirement);
}

RequirementFault parseOle2UserType(std::string_view value, ContainerRequirement& requirement) {
  std::string_view rest;
  std::optional<std::string> text = readQuoted(value, rest);
  // The user type must be non-empty quoted text with nothing after it.
  if (!text || text->empty() || text->size() > kMaxRequirementBytes || !rest.empty()) {
    return RequirementFault::userType;
  }
  requirement.bytes = std::move(*text);
  return RequirementFault::none;
}

std::string_view userTypeViolation(const ContainerRequirement& requirement) {
  return requirement.bytes.empty() ? "user type" : std::string_view{};
}

// Class identifiers are written in their usual text form but stored as the file holds them: the
// first three groups little-endian, the last eight bytes in order.
RequirementFault parseOle2Class(std::string_view value, ContainerRequirement& requirement) {
  // Braces come off only as a pair; a lone brace leaves the length wrong and fails the next check.
  if (value.starts_with('{') && value.ends_with('}')) value = value.substr(1, value.size() - 2);
  // The length is checked first, so reading positions 8 to 23 stays in range.
  if (value.size() != 36 || value[8] != '-' || value[13] != '-' || value[18] != '-' ||
      value[23] != '-') {
    return RequirementFault::classId;
  }
  std::string digits;
  for (char c : value) {
    if (c != '-') digits.push_back(c);
  }
  // A blank in place of a digit either breaks a pair or leaves fewer than 16 bytes, so it is
  // refused.
  std::optional<std::string> bytes = readHexBytes(digits);
  if (!bytes || bytes->size() != 16) return RequirementFault::classId;
  std::string& b = *bytes;
  // For 00112233-4455-6677-8899-AABBCCDDEEFF this stores 33 22 11 00 55 44 77 66, then 88 99 AA BB
  // CC DD EE FF.
  std::string stored = {b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6]};
  stored += b.substr(8);
  requirement.bytes = std::move(stored);
  return RequirementFault::none;
}

std::string_view classIdViolation(const ContainerRequirement& requirement) {
  return requirement.bytes.size() == 16 ? std::string_view{} : "class identifier";
}

RequirementFault parseXmlRoot(std::string_view value, ContainerRequirement& requirement) {
  return readXmlName(value, requirement, false);
}

RequirementFault parseXmlAttribute(std::string_view value, ContainerRequirement& requirement) {
  return readXmlName(value, requirement, true);
}

RequirementFault parseTiffTag(std::string_view value, ContainerRequirement& requirement) {
  std::size_t blank = 0;
  while (blank < value.size() && !isPatternBlank(value[blank])) ++blank;
  // The tag number is decimal, at most 65535, and is kept in `first`.
  std::optional<std::uint32_t> tag = readCount(value.substr(0, blank), 0xFFFF);
  if (!tag) return RequirementFault::tiffTag;
  requirement.first = *tag;
  std::string_view rest = trimPatternSpaceFront(value.substr(blank));
  if (rest.empty()) return RequirementFault::none;
  std::string_view after;
  std::optional<std::string> text = readQuoted(rest, after);
  // An optional value prefix must be non-empty quoted text with nothing after it.
  if (!text || text->empty() || !after.empty() || text->size() > kMaxRequirementBytes) {
    return RequirementFault::tiffTag;
  }
  requirement.bytes = std::move(*text);
  return RequirementFault::none;
}

std::string_view tiffTagViolation(const ContainerRequirement& requirement) {
  // Only the range of the tag number kept in `first` is checked here.
  return requirement.first > 0xFFFF ? "TIFF tag number" : std::string_view{};
}

std::string_view namedViolation(const ContainerRequirement& requirement) {
  return requirement.name.empty() ? "requirement without a name" : std::string_view{};
}

}  // namespace zeph
