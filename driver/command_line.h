#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/scan_options.h"

namespace zeph {

// The two ways a command line can be read. `masks`: slash switches before the first mask, masks
// searched from the current directory, each result named by the file's name alone. `paths`: the
// way Unix tools read theirs: dash options anywhere (until "--"), and every other argument a path
// taken as it stands.
enum class CommandForm { masks, paths };

// Whether `argument` reads as a path rather than a slash switch: it begins with "/" and holds a
// further "/" (a switch never needs one, except "/@" whose value is a path) or names something
// that exists.
bool readsAsPath(std::string_view argument);

// A run takes the `paths` form when, before a lone "--", an argument is a dash option, "-" for
// standard input or a path (see readsAsPath), or when any argument names an existing directory.
// Everything else keeps the `masks` form, so an absolute mask after "--" stays a mask.
CommandForm commandFormOf(std::span<const std::string> arguments);

// How `--color` asked for colours.
enum class ColorChoice { unset, automatic, always, never };

// A command line of the `paths` form, read into what the run needs.
struct PathsCommandLine {
  // Slash-switch tokens in command-line order, options turned into their switches ("-r" is
  // "/r"): applied after the configuration file, as the `masks` form applies its switches.
  std::vector<std::string> switches;
  std::vector<std::string> operands;
  std::optional<std::string> separator;
  ColorChoice color = ColorChoice::unset;
  bool brief = false;
  // What a result line says: the result text, the MIME type ("-i"), or the type with its
  // parameters ("--mime").
  ResultContent content = ResultContent::text;
  bool quiet = false;
  bool noConfig = false;
  bool noProgress = false;
  bool showHelp = false;
  bool showVersion = false;
  // "--dump-catalogue": the pattern file to compile and write out (empty: the shipped main.pat).
  std::optional<std::string> dumpCatalogue;
  // Why the command line is refused (without the program's name), or empty.
  std::string error;
};

// Reads the arguments as the `paths` form. The first "--help" or "--version" (or "-h", "-V",
// "/?", "/h") ends the reading; the first fault does too, with `error` set.
PathsCommandLine readPathsCommandLine(std::span<const std::string> arguments);

}  // namespace zeph
