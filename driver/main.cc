#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/console_session.h"
#include "driver/command_line.h"
#include "driver/option_table.h"
#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace {

zeph::RunEnd runProcess(int argc, char** argv) {
  // Without it the run would read and write its files wherever the user stands.
  static const std::optional<std::string> programDirectory =
      zeph::platform::programDirectory(argc > 0 ? argv[0] : "");
  if (!programDirectory) {
    std::cerr << "zeph: can not find the program's own directory" << std::endl;
    return zeph::RunEnd::noProgramDirectory;
  }

  // The process-wide objects, each relying on the ones made before it. The console session is
  // made last so that its restoration runs first on every way out.
  zeph::platform::keepStandardDescriptorsTaken();
  static zeph::ScanOptions options = zeph::defaultScanOptions();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // The paths form is a filter, which leaves the window's title alone.
  zeph::WindowTitles titles = zeph::commandFormOf(arguments) == zeph::CommandForm::masks
                                  ? zeph::WindowTitles::shown
                                  : zeph::WindowTitles::leftAlone;
  zeph::ConsoleSession& console = zeph::openConsoleSession(options, titles);

  zeph::ProgramObjects objects{options, console, std::cerr, *programDirectory};
  return zeph::runProgram(objects, arguments);
}

}  // namespace

int main(int argc, char** argv) {
  zeph::endProcessOnStrayAllocationFailure();
  // The standard library reports a failed allocation by throwing; the program's own failures
  // are results, so this is the one place that catches.
  try {
    return zeph::exitCodeFor(runProcess(argc, argv));
  } catch (const std::bad_alloc&) {
    std::cerr << zeph::kOutOfMemoryMessage << std::endl;
    return zeph::exitCodeFor(zeph::RunEnd::outOfMemory);
  }
}
