#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeph::platform {

// The ANSI reset: the terminal's own colours, also what the neutral console attribute 7 maps to.
inline constexpr std::string_view kResetSequence = "\x1b[0m";
// The terminal's title stack: the title found at start is pushed, and popped again at the end.
inline constexpr std::string_view kPushTitleSequence = "\x1b[22;2t";
inline constexpr std::string_view kPopTitleSequence = "\x1b[23;2t";

// Whether standard output is a terminal (not a file or a pipe).
bool standardOutputIsTerminal();
// Whether standard error is a terminal.
bool standardErrorIsTerminal();

// Whether TERM names the "dumb" terminal, which takes no title sequences.
bool terminalIsDumb();

// Rows and columns of the terminal on standard output; LINES and COLUMNS when the terminal does
// not say, 25 and 80 when nothing does.
struct WindowSize {
  int height = 25;
  int width = 80;
};
WindowSize terminalWindowSize();

// The ANSI colour sequence for a console attribute (foreground in bits 0-3, background in bits
// 4-7; blue 1, green 2, red 4, intensity 8). Attribute 7 gives the reset sequence, and a black
// background gives the terminal's default background.
std::string colorSequence(std::int16_t attribute);

// The sequence that sets the window title.
std::string titleSequence(std::string_view title);

// One key press, read from the controlling terminal without echo and without waiting for a line
// end; the terminal mode is restored right after. Without a controlling terminal one byte is read
// from standard input as it is. Returns the byte, or -1 when nothing can be read.
int waitForKey();

// The bytes that restoreTerminal writes to standard output (at most 63 are kept): set once the
// session knows what its close must undo.
void setTerminalRestoreSequence(std::string_view bytes);

// Puts back the terminal mode if a key wait is changing it, and writes the restore sequence the
// first time it is called. Safe to call from a signal handler.
void restoreTerminal();

}  // namespace zeph::platform
