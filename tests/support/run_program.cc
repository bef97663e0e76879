#include "support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zeph::testing {

namespace {

[[noreturn]] void execChild(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& workingDirectory,
                            const std::vector<std::string>& environment) {
  if (::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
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
                      const std::vector<std::string>& environment) {
  ProgramRun run;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  pid_t child = ::fork();
  if (child == 0) {
    int nullInput = ::open("/dev/null", O_RDONLY);
    ::dup2(nullInput, STDIN_FILENO);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    execChild(program, arguments, workingDirectory, environment);
  }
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
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signalNumber = WTERMSIG(status);
  return run;
}

}  // namespace zeph::testing
