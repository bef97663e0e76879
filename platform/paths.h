#pragma once

#include <cstddef>
#include <string_view>

namespace zeph::platform {

// Where the file-name part of `path` begins: just after the last "/" or "\"; 0 when there is no
// separator; and 0 as well when the only separator is the first character, so that such a path
// counts as having no directory part (callers that search the root handle that case themselves).
std::size_t fileNamePart(std::string_view path);

// Whether both "/" and "\" count as separators here.
bool isPathSeparator(char c);

}  // namespace zeph::platform
