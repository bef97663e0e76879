#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeph::testing {

// How a child process ended.
struct ChildEnding {
  bool exited = false;
  int exitCode = -1;
  // The signal that ended it, or 0.
  int signal = 0;
};

// Environment changes made in the child before its body runs: a value of nothing unsets.
using EnvironmentChanges = std::vector<std::pair<std::string, const char*>>;

// A child process on a pseudo-terminal of its own, which is its controlling terminal and its
// standard input and output. The child runs `body` and ends through std::exit with its result, so
// exit handlers run as in the real program.
class PtyChild {
 public:
  static std::unique_ptr<PtyChild> start(const std::function<int()>& body,
                                         const EnvironmentChanges& environment = {},
                                         unsigned short rows = 24, unsigned short columns = 80);
  PtyChild(pid_t pid, int master) : pid_(pid), master_(master) {}
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild();

  // Reads until the output after `from` holds `text`; false when the child's side closed or ten
  // seconds passed first.
  bool waitFor(std::string_view text, std::size_t from = 0);
  // Waits until the terminal has echo and line buffering off, as a key wait sets it.
  bool waitForKeyMode();
  // Whether the terminal is in its usual mode: echo and line buffering on.
  bool terminalInUsualMode() const;
  void send(std::string_view bytes);
  // Reads everything up to the child's end and reaps it.
  ChildEnding finish();
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  bool readSome(int timeoutMilliseconds);

  pid_t pid_;
  int master_;
  std::string output_;
  bool reaped_ = false;
};

// Runs `body` in a child whose standard output is a pipe; returns what it wrote and how it ended.
std::pair<std::string, ChildEnding> runWithOutputToPipe(const std::function<int()>& body,
                                                        const EnvironmentChanges& environment = {});

}  // namespace zeph::testing
