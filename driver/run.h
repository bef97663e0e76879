#pragma once

#include <span>
#include <string>

#include "console/console_session.h"
#include "console/scan_options.h"

namespace zeph {

// How a run ended; the process exit code follows from it in one place (`exitCodeFor`).
enum class RunEnd {
  finished,            // normal end, with or without files found
  usageShown,          // a help switch, or nothing to scan
  versionShown,        // "--version" or "-V" as the first argument
  badSwitch,           // the configuration file or the command line held a refused switch
  compileErrors,       // the pattern files had errors
  quitAtPager,         // "q" or "Q" at a "-- More --" prompt
  outputLost,          // a write to standard output failed: the results did not arrive
  noProgramDirectory,  // the program's own directory could not be found
  listUnreadable,      // a file list ("/@") could not be opened or read
  directoriesUnread,   // the scan went on past directories it could not read, each one named
  outOfMemory,         // an allocation failed
  datafileNotWritten,  // "--update-datafile" could not write the datafile
  pathsUnread,         // a path named on the command line or in a list, or a file or directory
                       // under one, could not be read; the run went on and named each
  usageError,          // an option of the paths form was refused, or no path was given
};

int exitCodeFor(RunEnd end);

// What a run gets from the process: the objects it works with, created before it in this order,
// the stream for errors that must not mix with the output (standard error), and the directory of
// the program (ending in "/"), where its pattern files, datafile and second configuration file are.
struct ProgramObjects {
  ScanOptions& options;
  ConsoleSession& console;
  std::ostream& errors;
  std::string programDirectory;
};

// One run of the program over its arguments (the program name not included).
RunEnd runProgram(const ProgramObjects& objects, std::span<const std::string> arguments);

}  // namespace zeph
