#pragma once

#include <string>

namespace zeph::platform {

// The directory, ending in "/", of the program or shared library whose code holds `address`: a
// library finds the files installed beside it from there, wherever the whole tree was put. Empty
// when the system cannot tell.
std::string moduleDirectory(const void* address);

}  // namespace zeph::platform
