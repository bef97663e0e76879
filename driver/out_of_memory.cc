#include "driver/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "driver/run.h"
#include "platform/terminal.h"

namespace zeph {

namespace {

bool handlingAllocationFailure() {
  std::exception_ptr pending = std::current_exception();
  if (!pending) return false;
  try {
    std::rethrow_exception(pending);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
  }
  return false;
}

// The other threads may still be writing the output, so nothing is flushed: the run has failed,
// and the exit code says so.
[[noreturn]] void onTerminate() {
  if (!handlingAllocationFailure()) std::abort();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kOutOfMemoryMessage.size()),
               kOutOfMemoryMessage.data());
  platform::restoreTerminal();
  std::_Exit(exitCodeFor(RunEnd::outOfMemory));
}

}  // namespace

void endProcessOnStrayAllocationFailure() {
  std::set_terminate(onTerminate);
}

}  // namespace zeph
