/*
 * Asks the dynamic linker which loaded file holds the address, and keeps that file's name up to
 * its last slash.
 */
#include <dlfcn.h>

#include "platform/module_location.h"

namespace zeph::platform {

std::string moduleDirectory(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path(info.dli_fname);
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

}  // namespace zeph::platform
