/*
 * Answers questions about the terminal on standard output (whether it is one, its size, a dumb
 * TERM) and reads single key presses from the controlling terminal. What the close must undo lives
 * in static storage: setTerminalRestoreSequence stores the bytes, and restoreTerminal, which may
 * run in a signal handler, resets a key wait's changed mode and writes those bytes at most once
 * per setting. waitForKey records the terminal and its saved mode before changing the mode, and
 * withdraws them only after restoring it, with signal fences keeping that order.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal.h"

namespace zeph::platform {

namespace {

// What the close must write, kept in static storage so a signal handler can write it without
// allocating.
constexpr std::size_t kRestoreCapacity = 64;
char restoreBytes[kRestoreCapacity];
volatile std::sig_atomic_t restoreLength = 0;
volatile std::sig_atomic_t restorePending = 0;

// The terminal a key wait has put into its own mode, and the mode to put back.
termios savedKeyMode;
// -1 while no key wait holds the terminal.
volatile std::sig_atomic_t keyTerminal = -1;
volatile std::sig_atomic_t keyModeChanged = 0;

int readOneByte(int descriptor) {
  unsigned char byte = 0;
  for (;;) {
    ssize_t got = ::read(descriptor, &byte, 1);
    if (got == 1) return byte;
    // Interrupted reads are retried; end of input or any other error gives -1.
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

void writeAll(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    // Partial writes continue; zero or a non-EINTR error ends the attempt.
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

int positiveEnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // Empty text, trailing characters, zero, negatives and values above 32767 give 0, so
  // COLUMNS="120x" counts as unset.
  if (end == text || *end != '\0' || value <= 0 || value > 32767) return 0;
  return static_cast<int>(value);
}

}  // namespace

bool standardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool standardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

bool terminalIsDumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

WindowSize terminalWindowSize() {
  WindowSize size;
  winsize reported{};
  bool known = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &reported) == 0;
  int height = known ? reported.ws_row : 0;
  int width = known ? reported.ws_col : 0;
  if (height <= 0) height = positiveEnvironmentNumber("LINES");
  if (width <= 0) width = positiveEnvironmentNumber("COLUMNS");
  if (height > 0) size.height = height;
  if (width > 0) size.width = width;
  return size;
}

int waitForKey() {
  // /dev/tty reaches the controlling terminal even when standard input is redirected.
  int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return readOneByte(STDIN_FILENO);
  termios mode{};
  if (::tcgetattr(terminal, &mode) != 0) {
    int key = readOneByte(terminal);
    ::close(terminal);
    return key;
  }
  // Published before the mode changes, so that a signal arriving in between can undo it.
  savedKeyMode = mode;
  keyTerminal = terminal;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keyModeChanged = 1;
  termios single = mode;
  single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // VMIN 1 with VTIME 0 makes the read return on the first byte.
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  ::tcsetattr(terminal, TCSANOW, &single);
  int key = readOneByte(terminal);
  ::tcsetattr(terminal, TCSANOW, &mode);
  keyModeChanged = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keyTerminal = -1;
  ::close(terminal);
  return key;
}

void setTerminalRestoreSequence(std::string_view bytes) {
  // Cleared first, so a signal during the copy writes nothing rather than half-copied bytes.
  restorePending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::size_t length = std::min(bytes.size(), kRestoreCapacity - 1);
  std::memcpy(restoreBytes, bytes.data(), length);
  restoreLength = static_cast<std::sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  restorePending = length > 0 ? 1 : 0;
}

void restoreTerminal() {
  if (keyModeChanged != 0) {
    ::tcsetattr(keyTerminal, TCSANOW, &savedKeyMode);
    keyModeChanged = 0;
  }
  if (restorePending != 0) {
    // Cleared before writing, so a later call writes nothing more.
    restorePending = 0;
    writeAll(STDOUT_FILENO, restoreBytes, static_cast<std::size_t>(restoreLength));
  }
}

}  // namespace zeph::platform
