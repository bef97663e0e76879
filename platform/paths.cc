/*
 * Path helpers: splitting accepts slash or backslash, while joining treats only a leading slash as
 * absolute.
 */
#include "platform/paths.h"

namespace zeph::platform {

bool isPathSeparator(char c) {
  return c == '/' || c == '\\';
}

std::string inDirectory(std::string_view directory, std::string_view name) {
  if (name.starts_with('/')) return std::string(name);
  return std::string(directory).append(name);
}

std::size_t fileNamePart(std::string_view path) {
  std::size_t last = path.find_last_of("/\\");
  // For "/a", last is 0, so 0 is returned.
  if (last == std::string_view::npos || last == 0) return 0;
  return last + 1;
}

}  // namespace zeph::platform
