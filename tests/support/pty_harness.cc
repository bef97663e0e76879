/*
 * Runs test bodies in forked children and watches them from the parent. PtyChild::start forks onto
 * a new pseudo-terminal. The test then reads the child's output with waitFor or waitForKeyMode,
 * types into it with send, and ends with finish, which drains the output and reaps the child. The
 * destructor kills and reaps a child that finish never reached. Every read goes through readSome,
 * which appends to output_, so offsets given to waitFor index into everything seen so far.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace zeph::testing {

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

// Changes apply in order, so a later entry for the same name wins.
void applyEnvironment(const EnvironmentChanges& environment) {
  for (const auto& [name, value] : environment) {
    if (value == nullptr) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value, 1);
    }
  }
}

// Buffered output of the test process must not be written a second time by the child.
void flushBeforeFork() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

// Retries waitpid across EINTR. On any other failure the default ending comes back: not exited,
// code -1, signal 0.
ChildEnding reap(pid_t pid) {
  ChildEnding ending;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return ending;
  }
  if (WIFEXITED(status)) {
    ending.exited = true;
    ending.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  }
  return ending;
}

}  // namespace

std::unique_ptr<PtyChild> PtyChild::start(const std::function<int()>& body,
                                          const EnvironmentChanges& environment,
                                          unsigned short rows, unsigned short columns) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  int master = -1;
  flushBeforeFork();
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return nullptr;
  // The child's defaults are set before `environment` is applied, so a test can still override
  // TERM or set NO_COLOR again.
  if (pid == 0) {
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("NO_COLOR");
    applyEnvironment(environment);
    std::exit(body());
  }
  return std::make_unique<PtyChild>(pid, master);
}

PtyChild::~PtyChild() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    reap(pid_);
  }
  ::close(master_);
}

// True means keep reading: a timeout, an interrupted poll or read, or new bytes. False means the
// child's side is closed or poll failed.
bool PtyChild::readSome(int timeoutMilliseconds) {
  pollfd ready{master_, POLLIN, 0};
  int polled = ::poll(&ready, 1, timeoutMilliseconds);
  if (polled <= 0) return polled == 0 || errno == EINTR;
  char buffer[4096];
  ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) {
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  // The child's side is closed (EIO on Linux).
  return got < 0 && errno == EINTR;
}

bool PtyChild::waitFor(std::string_view text, std::size_t from) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  // Each round searches again from `from`, clamped to the current end, and then waits up to 100 ms
  // for more output.
  while (output_.find(text, std::min(from, output_.size())) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline || !readSome(100)) return false;
  }
  return true;
}

// Polls the terminal's flags every 5 ms, because the child changes them without writing anything
// the parent could wait on. Both ECHO and ICANON must be off.
bool PtyChild::waitForKeyMode() {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    termios mode{};
    if (::tcgetattr(master_, &mode) != 0) return false;
    if ((mode.c_lflag & (ECHO | ICANON)) == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool PtyChild::terminalInUsualMode() const {
  termios mode{};
  return ::tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ECHO) != 0 &&
         (mode.c_lflag & ICANON) != 0;
}

// A partial write continues with the rest. A failed or zero-length write drops the remaining bytes
// silently.
void PtyChild::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Drains output until readSome reports the side closed or the deadline passes, then reaps. reaped_
// keeps the destructor from killing a child that has already been waited for.
ChildEnding PtyChild::finish() {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool open = true;
  while (open && std::chrono::steady_clock::now() < deadline) open = readSome(100);
  // A child that never ends is a failure of its own; do not wait for it forever.
  if (open) ::kill(pid_, SIGKILL);
  ChildEnding ending = reap(pid_);
  reaped_ = true;
  return ending;
}

// Returns an empty string and a default ending when the pipe or the fork fails. Only standard
// output goes to the pipe; standard error stays the test's own.
std::pair<std::string, ChildEnding> runWithOutputToPipe(const std::function<int()>& body,
                                                        const EnvironmentChanges& environment) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  flushBeforeFork();
  pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(pipeEnds[0]);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[1]);
    applyEnvironment(environment);
    std::exit(body());
  }
  ::close(pipeEnds[1]);
  // The parent has closed its write end, so read sees end of file once the child closes its copy.
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  return {output, reap(pid)};
}

}  // namespace zeph::testing
