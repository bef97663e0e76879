#pragma once

#include <string_view>

namespace zeph {

// What a run that ran out of memory says on standard error before it ends with exit code 1.
inline constexpr std::string_view kOutOfMemoryMessage = "zeph: out of memory";

// Makes an allocation failure that escapes a helper thread end the process as one caught in the
// main thread does: the message on standard error, the terminal restored, exit code 1, where it
// would otherwise abort. Any other exception left uncaught still aborts.
void endProcessOnStrayAllocationFailure();

}  // namespace zeph
