/*
 * Starts a program as a child process, sends its standard output to a chosen place, and collects
 * what it writes and how it ends. runProgram wires the descriptors after fork. execChild sets the
 * directory and environment and then execs. The parent reads the shared pipe to end of file before
 * waiting.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace zeph::testing {

namespace {

// Exit status 127 marks a failed chdir or exec. The XDG variables are set before the caller's
// entries so that those entries can replace them. putenv keeps the entry strings themselves, which
// stay alive until exec.
[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory,
                            const std::vector<std::string>& environment) {
  if (::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
  // The tester's own pattern file and cache stay out of every run (a test may set them again).
  ::setenv("XDG_CONFIG_HOME", kAbsentUserDirectory, 1);
  ::setenv("XDG_CACHE_HOME", kAbsentUserDirectory, 1);
  for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory,
                      const std::vector<std::string>& environment, StandardOutput standardOutput) {
  ProgramRun run;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  // For brokenPipe the read end is closed at once, so the child's writes fail with EPIPE. Ignoring
  // SIGPIPE in the child turns that into an error return instead of death by signal.
  int unread[2] = {-1, -1};
  if (standardOutput == StandardOutput::brokenPipe) {
    if (::pipe(unread) != 0) return run;
    ::close(unread[0]);
  }
  pid_t child = ::fork();
  if (child == 0) {
    int nullInput = ::open("/dev/null", O_RDONLY);
    ::dup2(nullInput, STDIN_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    switch (standardOutput) {
      case StandardOutput::captured:
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        break;
      case StandardOutput::fullDevice:
        ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
      case StandardOutput::closed:
        ::close(STDOUT_FILENO);
        break;
      case StandardOutput::brokenPipe:
        ::signal(SIGPIPE, SIG_IGN);
        ::dup2(unread[1], STDOUT_FILENO);
        ::close(unread[1]);
        break;
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    execChild(program, arguments, workingDirectory, environment);
  }
  // The parent drops its write ends so that the read loop ends once the child closes its standard
  // error.
  if (unread[1] >= 0) ::close(unread[1]);
  ::close(pipeEnds[1]);
  char chunk[4096];
  for (;;) {
    ssize_t got = ::read(pipeEnds[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A run ended by a signal keeps exitCode at -1.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signalNumber = WTERMSIG(status);
  return run;
}

}  // namespace zeph::testing
