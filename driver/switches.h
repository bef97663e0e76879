#pragma once

#include <string_view>

#include "console/scan_options.h"

namespace zeph {

// What a switch can change: the options, and the window height that "/p0" turns into a page
// length.
struct SwitchContext {
  ScanOptions& options;
  int windowHeight = 25;
};

// The defaults.
ScanOptions defaultScanOptions();

// Whether the NO_COLOR environment variable is set and not empty: colours are then off, whatever
// the switches toggled, as for redirected output.
bool noColorRequested();

// Applies one switch token (its leading "/" included) from the configuration file or from the
// command line. Returns false, changing nothing, when the token is not accepted from that source.
// Prints nothing.
bool applySwitch(SwitchContext& context, std::string_view token, bool fromConfigFile);

}  // namespace zeph
