#include "identify/office_detail.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/container_requirement.h"
#include "identify/detail_readers.h"
#include "identify/zip_reader.h"
#include "platform/text.h"

namespace zeph {

namespace {

enum class OfficeFamily { none, openXml, openDocument };

constexpr std::string_view kOpenXmlMimes[] = {
    "application/vnd.openxmlformats-officedocument.", "application/vnd.ms-word.",
    "application/vnd.ms-excel.", "application/vnd.ms-powerpoint.", "application/vnd.ms-visio."};
constexpr std::string_view kOpenDocumentMimes[] = {"application/vnd.oasis.opendocument.",
                                                   "application/vnd.sun.xml."};

OfficeFamily familyOf(std::string_view mime) {
  auto starts = [mime](std::string_view prefix) { return mime.starts_with(prefix); };
  if (std::any_of(std::begin(kOpenXmlMimes), std::end(kOpenXmlMimes), starts)) {
    return OfficeFamily::openXml;
  }
  if (std::any_of(std::begin(kOpenDocumentMimes), std::end(kOpenDocumentMimes), starts)) {
    return OfficeFamily::openDocument;
  }
  return OfficeFamily::none;
}

std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool isZip(std::span<const std::uint8_t> head) {
  return asText(head).starts_with(std::string_view("PK\x03\x04", 4));
}

bool isNameEnd(char c) {
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the qualified name is `local` with or without a namespace prefix: the packages' own
// prefixes ("meta:") are customary, not required.
bool hasLocalName(std::string_view qualified, std::string_view local) {
  std::size_t colon = qualified.find(':');
  return (colon == std::string_view::npos ? qualified : qualified.substr(colon + 1)) == local;
}

// Where the first start tag of the element `local` lies, and its qualified name.
struct StartTag {
  std::size_t at = std::string_view::npos;
  std::string_view name;
};

StartTag findStartTag(std::string_view xml, std::string_view local, std::size_t from = 0) {
  for (std::size_t open = xml.find('<', from); open != std::string_view::npos;
       open = xml.find('<', open + 1)) {
    std::size_t end = open + 1;
    while (end < xml.size() && !isNameEnd(xml[end])) ++end;
    if (end == xml.size()) break;
    std::string_view name = xml.substr(open + 1, end - open - 1);
    if (hasLocalName(name, local)) return {open, name};
  }
  return {};
}

// The character `reference` (without its '&' and ';') stands for, in UTF-8: the five the XML
// language predefines and numeric ones. Nothing for any other.
std::optional<std::string> referenced(std::string_view reference) {
  constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, character] : kNamed) {
    if (reference == name) return std::string(1, character);
  }
  if (reference.size() < 2 || reference[0] != '#') return std::nullopt;
  bool hex = reference[1] == 'x';
  std::string_view digits = reference.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  char32_t code = 0;
  for (char c : digits) {
    int digit = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
    if (digit < 0) return std::nullopt;
    code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// Character data with its references replaced and its runs of white space made one space, without
// white space at either end; nothing when a reference is not one, or when a character is not
// valid UTF-8 or is a control, which no output should show raw.
constexpr std::size_t kMaxShownText = 200;

std::optional<std::string> shownText(std::string_view data) {
  std::string text;
  bool space = false;
  for (std::size_t at = 0; at < data.size();) {
    char c = data[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      space = !text.empty();
      ++at;
      continue;
    }
    std::string piece;
    if (c == '&') {
      std::size_t semicolon = data.find(';', at);
      if (semicolon == std::string_view::npos) return std::nullopt;
      std::optional<std::string> character = referenced(data.substr(at + 1, semicolon - at - 1));
      if (!character) return std::nullopt;
      piece = std::move(*character);
      at = semicolon + 1;
    } else {
      piece = data.substr(at, platform::characterAt(data, at).length);
      at += piece.size();
    }
    platform::TextCharacter character = platform::characterAt(piece, 0);
    if (!character.codePoint || platform::isControlCharacter(character)) return std::nullopt;
    if (space) text += ' ';
    space = false;
    text += piece;
    if (text.size() > kMaxShownText) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// The text of the first element `local` in `xml`, when its end tag is there too: a document cut
// short within the element gives nothing rather than a part of its text.
std::optional<std::string> elementText(std::string_view xml, std::string_view local) {
  StartTag tag = findStartTag(xml, local);
  if (tag.at == std::string_view::npos) return std::nullopt;
  std::size_t close = xml.find('>', tag.at);
  if (close == std::string_view::npos || xml[close - 1] == '/') return std::nullopt;
  std::size_t end = xml.find('<', close + 1);
  if (end == std::string_view::npos) return std::nullopt;
  std::string endTag = "</" + std::string(tag.name) + ">";
  if (xml.substr(end, endTag.size()) != endTag) return std::nullopt;
  return shownText(xml.substr(close + 1, end - close - 1));
}

void addElement(std::string_view xml, std::string_view local, std::string_view key, Detail& out) {
  if (std::optional<std::string> text = elementText(xml, local)) addDetail(out, key, *text);
}

// Part names of a package compare without regard to ASCII case.
bool samePartName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

const ZipMember* findMember(const std::vector<ZipMember>& members, std::string_view name) {
  auto found = std::find_if(members.begin(), members.end(), [name](const ZipMember& member) {
    return samePartName(member.name, name);
  });
  return found == members.end() ? nullptr : &*found;
}

// The value of the attribute `name` in the start tag that begins at `tag`.
std::optional<std::string_view> attribute(std::string_view xml, std::size_t tag,
                                          std::string_view name) {
  std::size_t close = xml.find('>', tag);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view start = xml.substr(tag, close - tag);
  for (std::size_t at = start.find(name); at != std::string_view::npos;
       at = start.find(name, at + 1)) {
    std::size_t after = at + name.size();
    if (at == 0 || !isNameEnd(start[at - 1]) || after + 1 >= start.size() || start[after] != '=')
      continue;
    char quote = start[after + 1];
    if (quote != '"' && quote != '\'') continue;
    std::size_t end = start.find(quote, after + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return start.substr(after + 2, end - after - 2);
  }
  return std::nullopt;
}

// The part the package's relationships name as its extended properties, the type written in the
// transitional and in the strict form of the package's schemas.
std::optional<std::string> extendedPropertiesPart(std::string_view relationships) {
  for (StartTag tag = findStartTag(relationships, "Relationship"); tag.at != std::string_view::npos;
       tag = findStartTag(relationships, "Relationship", tag.at + 1)) {
    std::optional<std::string_view> type = attribute(relationships, tag.at, "Type");
    if (!type ||
        !(type->ends_with("/extended-properties") || type->ends_with("/extendedProperties"))) {
      continue;
    }
    std::optional<std::string_view> target = attribute(relationships, tag.at, "Target");
    if (!target) return std::nullopt;
    if (target->starts_with('/')) target->remove_prefix(1);
    return std::string(*target);
  }
  return std::nullopt;
}

std::optional<std::string> memberContent(ByteSource& source, const ZipMember* member) {
  if (member == nullptr) return std::nullopt;
  return readZipContent(source, *member, kMaxMemberContent);
}

constexpr std::string_view kExtendedProperties = "docProps/app.xml";
constexpr std::string_view kPackageRelationships = "_rels/.rels";
constexpr std::string_view kOpenDocumentMeta = "meta.xml";

// The extended properties where nearly every producer puts them, or else where the package's
// relationships say they are.
std::optional<std::string> openXmlProperties(ByteSource& source,
                                             const std::vector<ZipMember>& members) {
  if (const ZipMember* member = findMember(members, kExtendedProperties)) {
    return memberContent(source, member);
  }
  std::optional<std::string> relationships =
      memberContent(source, findMember(members, kPackageRelationships));
  if (!relationships) return std::nullopt;
  std::optional<std::string> part = extendedPropertiesPart(*relationships);
  if (!part) return std::nullopt;
  return memberContent(source, findMember(members, *part));
}

}  // namespace

bool isOfficeDocument(const FormatRecord& format) {
  return familyOf(format.mime) != OfficeFamily::none;
}

void appendOfficeDetail(const FormatRecord& format, const FileBytes& bytes, Detail& out) {
  OfficeFamily family = familyOf(format.mime);
  if (family == OfficeFamily::none) return;
  if (!isZip(bytes.head)) {
    // A flat OpenDocument file: its metadata leads the document.
    if (family == OfficeFamily::openDocument) {
      addElement(asText(bytes.head), "generator", "application", out);
    }
    return;
  }
  std::optional<std::vector<ZipMember>> members = readZipMembers(bytes.source);
  if (!members) return;
  if (family == OfficeFamily::openDocument) {
    if (std::optional<std::string> meta =
            memberContent(bytes.source, findMember(*members, kOpenDocumentMeta))) {
      addElement(*meta, "generator", "application", out);
    }
    return;
  }
  if (std::optional<std::string> properties = openXmlProperties(bytes.source, *members)) {
    addElement(*properties, "Application", "application", out);
    addElement(*properties, "AppVersion", "application_version", out);
  }
}

}  // namespace zeph
