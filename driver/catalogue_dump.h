#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "formats/format_property.h"

namespace zeph {

// Compiles the pattern file `name` of `directory` (empty, or ending in "/"), with the files it
// includes from that directory, and writes what the compiler made of them as JSON Lines, one object
// per line, each naming its kind in "record":
//   catalogue   first: "directory", the directory the files' names are relative to;
//   diagnostic  each one of the compile, in order: "file", "line", "kind" (error or warning),
//               "message";
//   format      each format in the order identification tries them (the start, end and last
//               lists): "list", "name", "extension", "group", "mime", where it was declared
//               ("file", "line", and "mimeLine", 0 without a MIME type), "headExtent",
//               "tailExtent", "patterns", "requirements" and "properties";
//   summary     last: "formats", "errors", "warnings".
// A pattern is {"offset", "last" (the last offset of its window, its offset when fixed), "size",
// "mandatory", "alternatives"}, each alternative its bytes in hexadecimal with "??" for a
// wildcard byte. A requirement is {"kind" (its key, such as "zip_member"), "name", "first",
// "span", "bytes" in hexadecimal}. A property is {"tag", "key" (empty for a tag this program does
// not know), "required", "value"}. Returns whether the compile had no errors.
bool writeCatalogueDump(const std::string& directory, const std::string& name, std::ostream& out);

// A format's properties as the dump shows them, in tag order: the value of a property `kinds`
// knows in its form (a text as a string, a number as a number), any other as hexadecimal.
std::string propertiesJson(const FormatProperties& properties,
                           std::span<const PropertyKind> kinds = knownProperties());

// The run of "--dump-catalogue[=FILE]": the dump of FILE, or of the shipped main.pat when
// `patternFile` is empty, on `out`. Paths are refused on `errors`: a dump identifies nothing.
RunEnd dumpCatalogue(std::string_view patternFile, std::span<const std::string> operands,
                     const std::string& programDirectory, std::ostream& out, std::ostream& errors);

}  // namespace zeph
