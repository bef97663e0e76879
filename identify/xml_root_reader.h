#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "identify/byte_source.h"

namespace zeph {

// An XML document's root element as its start tag gives it: the local name, the namespace it is
// in (empty when none is declared), and its attributes by local name, namespace declarations
// left out.
struct XmlRoot {
  std::string name;
  std::string space;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The bytes the XML reader looks at: one read from the start of the file. A root element whose
// start tag ends beyond them (after an endless prolog, a huge DOCTYPE, a million comments) is
// not found, and the file keeps the name its patterns give it.
inline constexpr std::size_t kMaxXmlHead = 8192;
// Attributes of the root kept; the rest of the start tag is still read to its end.
inline constexpr std::size_t kMaxXmlAttributes = 64;

// The root element of the document whose first bytes are `head`, in UTF-8 (or any ASCII-based
// encoding) or UTF-16 of either byte order, with or without a byte-order mark. Characters
// outside ASCII in UTF-16 text become '?'. Nothing when the prolog (declaration, processing
// instructions, comments, DOCTYPE, blanks) is not followed by a start tag within the bytes.
std::optional<XmlRoot> parseXmlRoot(std::span<const std::uint8_t> head);

// The same for the first kMaxXmlHead bytes of `source`.
std::optional<XmlRoot> readXmlRoot(ByteSource& source);

}  // namespace zeph
