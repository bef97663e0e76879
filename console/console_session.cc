#include "console/console_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "platform/descriptor_output.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace zeph {

namespace {

std::optional<ConsoleSession>& processSession() {
  static std::optional<ConsoleSession> session;
  return session;
}

// On a termination signal: no datafile is left half-written, and what the output holds is written
// before the terminal is restored.
void cleanUpOnSignal() {
  unfinishedSaves().removeAll();
  platform::writePendingStandardOutput();
  platform::restoreTerminal();
}

// Standard output through a buffer that remembers why a write failed.
std::ostream& standardOutputStream() {
  static std::ostream stream(&platform::standardOutput());
  return stream;
}

ConsoleDevice standardOutputDevice() {
  ConsoleDevice device;
  device.out = &standardOutputStream();
  device.outputErrorCode = [] { return platform::standardOutput().errorCode(); };
  device.isTerminal = platform::standardOutputIsTerminal();
  device.errorsAreTerminal = platform::standardErrorIsTerminal();
  device.titlesSupported = device.isTerminal && !platform::terminalIsDumb();
  platform::WindowSize size = platform::terminalWindowSize();
  device.windowHeight = size.height;
  device.windowWidth = size.width;
  device.readKey = platform::waitForKey;
  return device;
}

}  // namespace

ConsoleSession::ConsoleSession(const ScanOptions& options, ConsoleDevice device)
    : windowHeight(device.windowHeight),
      windowWidth(device.windowWidth),
      outputRedirected(!device.isTerminal),
      errorsRedirected(!device.errorsAreTerminal),
      options_(options),
      out_(device.out),
      titlesEnabled_(device.isTerminal && device.titlesSupported),
      readKey_(std::move(device.readKey)),
      deviceErrorCode_(std::move(device.outputErrorCode)) {}

void ConsoleSession::setTitle(std::string_view title) {
  if (!titlesEnabled_) return;
  *out_ << platform::titleSequence(title) << std::flush;
}

// Whether colours suit the output is the run's choice: a pipe gets them only when asked for by
// name, for a reader that shows them (less -R).
void ConsoleSession::setLineColor(std::int16_t attribute) {
  if (!options_.colorOutput) return;
  std::string sequence = platform::colorSequence(attribute);
  *out_ << sequence;
  lineColoured_ = sequence != platform::kResetSequence;
}

PagerResult ConsoleSession::pauseIfPageFull(std::int32_t rows) {
  // A line longer than a page still gets a page of its own, not a pause before every line.
  if (options_.pauseEvery <= 0 || lineCounter == 0 || lineCounter + rows <= options_.pauseEvery ||
      outputRedirected) {
    return PagerResult::proceed;
  }
  setTitle(kTitleWaitingForInput);
  setLineColor(kNeutralAttribute);
  *out_ << kMorePrompt;
  int key = waitForKey();
  lineEnd();
  if (key == 'q' || key == 'Q') return PagerResult::quit;
  lineCounter = 0;
  setTitle(kTitleProcessing);
  return PagerResult::proceed;
}

std::int32_t ConsoleSession::rowsOf(std::string_view text) const {
  // Only a terminal wraps lines; elsewhere a line is a line.
  if (outputRedirected || windowWidth <= 0) return 1;
  std::size_t width = std::max<std::size_t>(platform::displayWidth(text), 1);
  std::size_t columns = static_cast<std::size_t>(windowWidth);
  return static_cast<std::int32_t>(std::min<std::size_t>((width + columns - 1) / columns, 1 << 20));
}

void ConsoleSession::lineEnd() {
  if (endsColour()) *out_ << platform::kResetSequence;
  *out_ << '\n';
  if (!outputRedirected) out_->flush();
}

void ConsoleSession::writeLine(std::string& line) {
  if (endsColour()) line += platform::kResetSequence;
  line += '\n';
  out_->write(line.data(), static_cast<std::streamsize>(line.size()));
  if (!outputRedirected) out_->flush();
}

// Whoever reads a pipe may take any line alone (grep, head, sort), so no colour outlasts its line
// there; a terminal keeps it until the next line's, as it always has.
bool ConsoleSession::endsColour() {
  return outputRedirected && std::exchange(lineColoured_, false);
}

int ConsoleSession::waitForKey() {
  out_->flush();
  return readKey_ ? readKey_() : -1;
}

bool ConsoleSession::outputHealthy() {
  if (!outputFailed_ && out_->fail()) {
    outputFailed_ = true;
    outputErrorCode_ = deviceErrorCode_ ? deviceErrorCode_() : EIO;
  }
  return !outputFailed_;
}

std::string ConsoleSession::displayText(std::string_view text) const {
  std::string shown;
  appendDisplayText(shown, text);
  return shown;
}

void ConsoleSession::appendDisplayText(std::string& out, std::string_view text) const {
  if (outputRedirected) {
    // A NUL (only a line of a file list can bring one) would cut the line short for most readers.
    std::size_t start = out.size();
    out += text;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\0', '?');
  } else {
    out += platform::terminalSafeText(text);
  }
}

platform::UnfinishedFileRegistry& unfinishedSaves() {
  static platform::UnfinishedFileRegistry registry;
  return registry;
}

ConsoleSession& openConsoleSession(const ScanOptions& options, WindowTitles titles) {
  std::optional<ConsoleSession>& session = processSession();
  if (session) return *session;
  ConsoleDevice device = standardOutputDevice();
  if (titles == WindowTitles::leftAlone) device.titlesSupported = false;
  bool isTerminal = device.isTerminal;
  bool titlesSupported = device.titlesSupported;
  session.emplace(options, std::move(device));
  if (titlesSupported) session->out() << platform::kPushTitleSequence;
  session->setTitle(kTitleInitializing);
  session->out().flush();
  if (isTerminal) {
    std::string restore(platform::kResetSequence);
    if (titlesSupported) restore += platform::kPopTitleSequence;
    platform::setTerminalRestoreSequence(restore);
  }
  std::atexit(closeConsoleSession);
  platform::runBeforeTerminationSignals(cleanUpOnSignal);
  return *session;
}

void closeConsoleSession() {
  if (processSession()) processSession()->out().flush();
  platform::restoreTerminal();
}

}  // namespace zeph
