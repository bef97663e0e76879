#pragma once

namespace zeph::platform {

// On SIGINT, SIGTERM, SIGHUP and SIGQUIT: remove an unfinished temporary file, run `cleanup`, then
// end the process by the same signal with its default action, so the caller sees that the run was
// interrupted. `cleanup` must be safe to run in a signal handler. A signal that was ignored when
// the program started stays ignored.
void runBeforeTerminationSignals(void (*cleanup)());

}  // namespace zeph::platform
