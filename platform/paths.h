#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zeph::platform {

// Where the file-name part of `path` begins: just after the last "/" or "\"; 0 when there is no
// separator; and 0 as well when the only separator is the first character, so that such a path
// counts as having no directory part (callers that search the root handle that case themselves).
std::size_t fileNamePart(std::string_view path);

// `name` itself when it is an absolute path, else `directory` (empty, or ending in "/") joined
// with it: names stored relative to a directory may also name a file anywhere.
std::string inDirectory(std::string_view directory, std::string_view name);

// Whether both "/" and "\" count as separators here.
bool isPathSeparator(char c);

}  // namespace zeph::platform
