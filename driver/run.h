#pragma once

#include <span>
#include <string>

#include "console/console_session.h"
#include "console/scan_options.h"
#include "formats/format_database.h"

namespace zeph {

// How a run ended; the process exit code follows from it in one place (`exitCodeFor`).
enum class RunEnd {
  finished,            // normal end, with or without files found
  usageShown,          // a help switch, or nothing to scan
  badSwitch,           // the configuration file or the command line held a refused switch
  compileErrors,       // the pattern files had errors
  quitAtPager,         // "q" or "Q" at a "-- More --" prompt
  noProgramDirectory,  // the program's own directory could not be found
};

int exitCodeFor(RunEnd end);

// The process-wide objects a run works with, created before it in this order.
struct ProgramObjects {
  FormatDatabase& database;
  ScanOptions& options;
  ConsoleSession& console;
  // Where main.pat, zeph.ptt and the second zeph.cfg are; ends in "/".
  const std::string& programDirectory;
};

// One run of the program over its arguments (the program name not included).
RunEnd runProgram(const ProgramObjects& objects, std::span<const std::string> arguments);

}  // namespace zeph
