#pragma once

#include <string>
#include <vector>

namespace zeph::testing {

// Where the program's standard output goes: captured with standard error, or somewhere a write
// fails (a full device, a closed descriptor, a pipe nobody reads, with SIGPIPE ignored).
enum class StandardOutput { captured, fullDevice, closed, brokenPipe };

// XDG_CONFIG_HOME and XDG_CACHE_HOME of every run, unless its `environment` says otherwise: a
// directory that does not exist, so no test reads or writes the tester's own zeph files.
inline constexpr char kAbsentUserDirectory[] = "/nonexistent/zeph-tests";

struct ProgramRun {
  int exitCode = -1;     // the exit status, or -1 when the program did not exit normally
  int signalNumber = 0;  // the signal that ended it, if any
  std::string output;    // standard output and standard error together
};

// Runs `program` with `arguments` in `workingDirectory`, standard input empty and standard
// output and error captured through a pipe (so the program sees redirected output); with another
// `standardOutput` only standard error is captured. `environment` entries ("NAME=value") are
// added to the inherited environment.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory,
                      const std::vector<std::string>& environment = {},
                      StandardOutput standardOutput = StandardOutput::captured);

}  // namespace zeph::testing
