#include <iostream>
#include <string>
#include <vector>

#include "console/console_session.h"
#include "driver/run.h"
#include "driver/switches.h"
#include "platform/directory.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  // The process-wide objects, each relying on the ones made before it. The console session is
  // made last so that its restoration runs first on every way out.
  zeph::platform::keepStandardDescriptorsTaken();
  static zeph::ScanOptions options = zeph::defaultScanOptions();
  zeph::ConsoleSession& console = zeph::openConsoleSession(options);

  std::vector<std::string> arguments(argv + 1, argv + argc);
  zeph::ProgramObjects objects{options, console, std::cerr, zeph::platform::programDirectory()};
  zeph::RunEnd end = zeph::runProgram(objects, arguments);
  return zeph::exitCodeFor(end);
}
