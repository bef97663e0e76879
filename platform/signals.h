#pragma once

namespace zeph::platform {

// On SIGINT, SIGTERM, SIGHUP and SIGQUIT: run `cleanup` (which removes whatever the process leaves
// unfinished, see UnfinishedFileRegistry), then end the process by the same signal with its
// default action, so the caller sees that the run was interrupted. `cleanup` must be safe to run
// in a signal handler. A signal that was ignored when the program started stays ignored.
void runBeforeTerminationSignals(void (*cleanup)());

// While it lives, SIGINT, SIGTERM and SIGHUP wait instead of reaching the calling thread, and
// threads started meanwhile never take them: made around starting helper threads, it keeps the
// cleanup on the thread that writes the output.
class TerminationSignalsDeferred {
 public:
  TerminationSignalsDeferred();
  TerminationSignalsDeferred(const TerminationSignalsDeferred&) = delete;
  TerminationSignalsDeferred& operator=(const TerminationSignalsDeferred&) = delete;
  ~TerminationSignalsDeferred();

 private:
  // The signals this object blocked (bit per signal of the three), to unblock only those.
  unsigned blocked_ = 0;
};

}  // namespace zeph::platform
