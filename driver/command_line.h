#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/option_table.h"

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

// A command line read through the option table.
struct CommandLine {
  CommandForm form = CommandForm::masks;
  // The settings of the scan in command-line order, applied after the configuration file. In the
  // masks form a switch it refuses stands among them with no row and its token as the value's
  // text: the switches before it are applied, and it is the bad switch.
  std::vector<Setting> settings;
  // Applied as read: the run acts on them before the configuration file is read.
  RunChoices choices;
  // The masks, or the paths ("-": standard input).
  std::vector<std::string> operands;
  // Why a command line of the paths form is refused (without the program's name), or empty.
  std::string error;
};

// Reads the arguments in the form they take. The masks form reads its leading switches, all of
// them; a help switch counts only before "/nc". The paths form stops at the first help, version
// or fault (with `error` set).
CommandLine readCommandLine(std::span<const std::string> arguments);

}  // namespace zeph
