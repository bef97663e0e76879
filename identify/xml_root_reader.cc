/*
 * Finds an XML document's root element in its first bytes without a full parser. The bytes are
 * narrowed to one char per character, and rootStart then skips blanks, processing instructions,
 * comments and a DOCTYPE up to the root's name. readAttributes collects name/value pairs as views
 * into the narrowed string, and resolved turns the prefixed name and xmlns declarations into a
 * local name, a namespace and plain attributes. An unexpected byte in the prolog, or a tag cut off
 * by the end of the bytes, yields nothing.
 */
#include "identify/xml_root_reader.h"

#include <string_view>

namespace zeph {

namespace {

// The text as 8-bit characters: UTF-16 is narrowed unit by unit, so that names and quoted
// namespaces in ASCII read the same in every encoding.
std::string narrowed(std::span<const std::uint8_t> head) {
  // A byte-order mark, or a '<' whose other byte is zero, picks UTF-16; for example, bytes 00 3C
  // read as big-endian.
  bool bigEndian = (head.size() >= 2 && head[0] == 0xFE && head[1] == 0xFF) ||
                   (head.size() >= 2 && head[0] == 0x00 && head[1] == 0x3C);
  bool littleEndian = (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xFE) ||
                      (head.size() >= 2 && head[0] == 0x3C && head[1] == 0x00);
  std::string text;
  if (!bigEndian && !littleEndian) {
    // skip is 0 or 1, so a UTF-8 byte-order mark drops exactly three bytes and other text is
    // copied as it is.
    std::size_t skip = head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    text.assign(head.begin() + static_cast<std::ptrdiff_t>(skip * 3), head.end());
    return text;
  }
  // Steps by whole units, so a trailing odd byte has no partner and is dropped; a byte-order mark
  // is skipped wherever it occurs, not only at the start.
  for (std::size_t at = 0; at + 1 < head.size(); at += 2) {
    unsigned unit = bigEndian ? (head[at] << 8) | head[at + 1] : head[at] | (head[at + 1] << 8);
    if (unit == 0xFEFF) continue;
    text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return text;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Where the DOCTYPE declaration that begins at `at` ends: after its '>', past any internal subset
// in brackets and any quoted text.
std::size_t afterDoctype(std::string_view text, std::size_t at) {
  int depth = 0;
  char quote = 0;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

// Where the root's start tag begins, after the prolog; npos when the bytes end first.
std::size_t rootStart(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (isBlank(text[at])) {
      ++at;
    } else if (text.substr(at, 2) == "<?") {
      std::size_t end = text.find("?>", at + 2);
      // An unclosed instruction or comment sets at to npos, which also ends the loop and makes the
      // result npos.
      at = end == std::string_view::npos ? end : end + 2;
    } else if (text.substr(at, 4) == "<!--") {
      std::size_t end = text.find("-->", at + 4);
      at = end == std::string_view::npos ? end : end + 3;
    } else if (text.substr(at, 9) == "<!DOCTYPE") {
      at = afterDoctype(text, at + 9);
    } else if (text[at] == '<' && at + 1 < text.size() && isNameStart(text[at + 1])) {
      return at + 1;
    } else {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

std::string_view readName(std::string_view text, std::size_t& at) {
  std::size_t start = at;
  while (at < text.size() && isNameChar(text[at])) ++at;
  return text.substr(start, at - start);
}

std::string_view localPart(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view prefixPart(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon);
}

struct StartTag {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
};

// The attributes of the start tag from `at` to its '>'; false when the bytes end first or the
// tag is malformed.
bool readAttributes(std::string_view text, std::size_t at, StartTag& tag) {
  for (;;) {
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at >= text.size()) return false;
    if (text[at] == '>' || text[at] == '/') return true;
    std::string_view name = readName(text, at);
    while (at < text.size() && isBlank(text[at])) ++at;
    if (name.empty() || at >= text.size() || text[at] != '=') return false;
    ++at;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
    // The value ends at the next copy of its opening quote, so the other quote character may
    // appear inside it.
    std::size_t close = text.find(text[at], at + 1);
    if (close == std::string_view::npos) return false;
    // Attributes past the cap are still parsed, so a malformed one still fails, but they are not
    // kept.
    if (tag.attributes.size() < kMaxXmlAttributes) {
      tag.attributes.emplace_back(name, text.substr(at + 1, close - at - 1));
    }
    at = close + 1;
  }
}

XmlRoot resolved(const StartTag& tag) {
  XmlRoot root;
  root.name = localPart(tag.name);
  std::string_view prefix = prefixPart(tag.name);
  // For example, svg:svg looks for xmlns:svg and a plain svg looks for xmlns; a later matching
  // declaration overwrites an earlier one.
  std::string wanted = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (const auto& [name, value] : tag.attributes) {
    if (name == wanted) {
      root.space = value;
    } else if (name != "xmlns" && !name.starts_with("xmlns:")) {
      root.attributes.emplace_back(std::string(localPart(name)), std::string(value));
    }
  }
  return root;
}

}  // namespace

std::optional<XmlRoot> parseXmlRoot(std::span<const std::uint8_t> head) {
  // tag holds views into text, so resolved copies every string out before text is destroyed.
  std::string text = narrowed(head);
  std::size_t at = rootStart(text);
  if (at == std::string_view::npos) return std::nullopt;
  StartTag tag;
  tag.name = readName(text, at);
  if (tag.name.empty() || !readAttributes(text, at, tag)) return std::nullopt;
  return resolved(tag);
}

std::optional<XmlRoot> readXmlRoot(ByteSource& source) {
  std::vector<std::uint8_t> head(kMaxXmlHead);
  std::optional<std::size_t> got = source.readAt(0, head);
  if (!got) return std::nullopt;
  head.resize(*got);
  return parseXmlRoot(head);
}

}  // namespace zeph
