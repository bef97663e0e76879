#include <string>
#include <vector>

#include "console/console_session.h"
#include "driver/run.h"
#include "driver/switches.h"
#include "formats/format_database.h"
#include "identify/builtin_catalogue.h"

int main(int argc, char** argv) {
  // The process-wide objects, each relying on the ones made before it. The console session is
  // made last so that its restoration runs first on every way out.
  zeph::registerBuiltinFormats();
  static zeph::FormatDatabase database;
  static zeph::ScanOptions options = zeph::defaultScanOptions();
  zeph::ConsoleSession& console = zeph::openConsoleSession(options);

  std::vector<std::string> arguments(argv + 1, argv + argc);
  zeph::RunEnd end = zeph::runProgram({database, options, console}, arguments);
  return zeph::exitCodeFor(end);
}
