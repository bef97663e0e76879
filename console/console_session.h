#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/scan_options.h"
#include "platform/files.h"

namespace zeph {

// Light grey on black: the program's neutral colour, shown as the terminal's own colours.
inline constexpr std::int16_t kNeutralAttribute = 7;

inline constexpr std::string_view kTitleInitializing = "Zephyra - Initializing";
inline constexpr std::string_view kTitleProcessing = "Zephyra - Processing";
inline constexpr std::string_view kTitleWaitingForInput = "Zephyra - Waiting For Input";
inline constexpr std::string_view kMorePrompt = "-- More --";

// What the user chose at a "-- More --" prompt: "q" or "Q" ends the run with exit code 1.
enum class PagerResult { proceed, quit };

// How a session reaches its console. The process's session uses standard output and the
// terminal; tests put a string stream and a scripted key reader in their place.
struct ConsoleDevice {
  std::ostream* out = nullptr;
  bool isTerminal = false;
  bool titlesSupported = false;
  int windowHeight = 25;
  int windowWidth = 80;
  // Returns the key pressed, or -1 when none can be read (which continues like any key).
  std::function<int()> readKey;
  // Why writes to `out` failed (an errno value); without it a failure is reported as EIO.
  std::function<int()> outputErrorCode = {};
  // Standard error, where messages go beside records, is a terminal too.
  bool errorsAreTerminal = false;
};

// The console as the program uses it: line colours, titles and the pager, all written through
// one buffered stream. Nothing but result text is written when output is redirected.
class ConsoleSession {
 public:
  ConsoleSession(const ScanOptions& options, ConsoleDevice device);

  std::ostream& out() const { return *out_; }

  // Sets the window title; only on a terminal that takes titles.
  void setTitle(std::string_view title);
  // Colours what is written next; nothing when colours are off.
  void setLineColor(std::int16_t attribute);
  // The pager check made before every line: when the `rows` the next line takes on screen would
  // not fit in the page of `pauseEvery` rows beside those counted, shows "-- More --" and waits
  // for a key. Never pauses when output is redirected.
  PagerResult pauseIfPageFull(std::int32_t rows = 1);
  // The rows a line of `text` (without its line end) takes in the window: a long one wraps.
  std::int32_t rowsOf(std::string_view text) const;
  // Ends a line: at once on a terminal; when output is redirected, lines go out in blocks, each
  // ending its colour.
  void lineEnd();
  // Writes `line` and ends it as lineEnd does; the line end is added to `line`, so that the
  // whole line takes one write to the stream.
  void writeLine(std::string& line);
  // Flushes the output and waits for one key press; returns the key or -1.
  int waitForKey();
  // False once a write to the output has failed (a full disk, a closed pipe): from then on
  // nothing written arrives, so the run must end. The first failure's error code is kept.
  bool outputHealthy();
  int outputErrorCode() const { return outputErrorCode_; }
  // Text as it may be shown: on a terminal every control character (C0, DEL and UTF-8 C1) becomes
  // "?", so that a crafted file name cannot send escape sequences; unchanged when redirected.
  std::string displayText(std::string_view text) const;
  // The same, added to the end of `out`.
  void appendDisplayText(std::string& out, std::string_view text) const;

  // Rows and columns of the window when the session was opened.
  int windowHeight;
  int windowWidth;
  // Standard output is a file or a pipe, not a terminal.
  bool outputRedirected;
  // Standard error is a file or a pipe, not a terminal.
  bool errorsRedirected;
  // Lines counted since the start or the last "-- More --" pause.
  std::int32_t lineCounter = 0;

 private:
  // Whether a line end on redirected output must end the line's colour first.
  bool endsColour();

  const ScanOptions& options_;
  std::ostream* out_;
  bool titlesEnabled_;
  std::function<int()> readKey_;
  std::function<int()> deviceErrorCode_;
  bool outputFailed_ = false;
  int outputErrorCode_ = 0;
  // The line being written has a colour of its own, not the terminal's.
  bool lineColoured_ = false;
};

// Whether a session sets the terminal's window title: a console program does; a filter, which
// leaves the terminal as it found it, does not.
enum class WindowTitles { shown, leftAlone };

// Opens the process's one session on standard output (once; later calls return it): measures
// the window, pushes the terminal's title and sets "Zephyra - Initializing" (with titles shown),
// and arranges that closeConsoleSession runs on every way out: normal return, std::exit, and
// SIGINT, SIGTERM, SIGHUP or SIGQUIT (after which the process ends by that signal). `options`
// must outlive the session.
ConsoleSession& openConsoleSession(const ScanOptions& options,
                                   WindowTitles titles = WindowTitles::shown);

// Where the command line's saves tell their temporary files: a termination signal that ends a
// session removes them.
platform::UnfinishedFileRegistry& unfinishedSaves();

// Flushes the output, restores the terminal mode if a key wait changed it and, on a terminal,
// writes the colour reset and pops the title. Runs at exit by itself; calling it again does
// nothing.
void closeConsoleSession();

}  // namespace zeph
