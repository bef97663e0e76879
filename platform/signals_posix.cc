#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "platform/signals.h"

namespace zeph::platform {

namespace {

// Ctrl-\\ (SIGQUIT) ends a run as surely as Ctrl-C, so it must restore the terminal as well.
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void (*volatile terminationCleanup)() = nullptr;

void onTerminationSignal(int signalNumber) {
  void (*cleanup)() = terminationCleanup;
  if (cleanup != nullptr) cleanup();
  // The handler was installed with SA_RESETHAND, so the default action is back in place; the
  // signal stays blocked until the handler returns and then ends the process.
  ::raise(signalNumber);
}

}  // namespace

void runBeforeTerminationSignals(void (*cleanup)()) {
  terminationCleanup = cleanup;
  for (int signalNumber : kTerminationSignals) {
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
    // A shell starts background jobs and nohup'd commands with these ignored; keep it so.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // A second signal must not cut the cleanup short.
    sigemptyset(&action.sa_mask);
    for (int blocked : kTerminationSignals) sigaddset(&action.sa_mask, blocked);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

TerminationSignalsDeferred::TerminationSignalsDeferred() {
  sigset_t before;
  sigset_t deferred;
  sigemptyset(&deferred);
  for (int signalNumber : kTerminationSignals) sigaddset(&deferred, signalNumber);
  if (::pthread_sigmask(SIG_BLOCK, &deferred, &before) != 0) return;
  unsigned bit = 1;
  for (int signalNumber : kTerminationSignals) {
    if (sigismember(&before, signalNumber) == 0) blocked_ |= bit;
    bit <<= 1;
  }
}

TerminationSignalsDeferred::~TerminationSignalsDeferred() {
  sigset_t released;
  sigemptyset(&released);
  unsigned bit = 1;
  for (int signalNumber : kTerminationSignals) {
    if ((blocked_ & bit) != 0) sigaddset(&released, signalNumber);
    bit <<= 1;
  }
  ::pthread_sigmask(SIG_UNBLOCK, &released, nullptr);
}

}  // namespace zeph::platform
