#include "console/console_session.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "platform/output.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace zeph {

namespace {

std::optional<ConsoleSession>& processSession() {
  static std::optional<ConsoleSession> session;
  return session;
}

// On a termination signal: what the output holds is written before the terminal is restored.
void cleanUpOnSignal() {
  platform::writePendingOutput();
  platform::restoreTerminal();
}

ConsoleDevice standardOutputDevice() {
  ConsoleDevice device;
  device.out = &std::cout;
  device.isTerminal = platform::standardOutputIsTerminal();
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
      options_(options),
      out_(device.out),
      titlesEnabled_(device.isTerminal && device.titlesSupported),
      readKey_(std::move(device.readKey)) {}

void ConsoleSession::setTitle(std::string_view title) {
  if (!titlesEnabled_) return;
  *out_ << platform::titleSequence(title) << std::flush;
}

void ConsoleSession::setLineColor(std::int16_t attribute) {
  if (!options_.colorOutput || outputRedirected) return;
  *out_ << platform::colorSequence(attribute);
}

PagerResult ConsoleSession::pauseIfPageFull() {
  if (options_.pauseEvery <= 0 || lineCounter < options_.pauseEvery || outputRedirected) {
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

void ConsoleSession::lineEnd() {
  *out_ << '\n';
  if (!outputRedirected) out_->flush();
}

int ConsoleSession::waitForKey() {
  out_->flush();
  return readKey_ ? readKey_() : -1;
}

std::string ConsoleSession::displayText(std::string_view text) const {
  std::string shown(text);
  if (outputRedirected) return shown;
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

ConsoleSession& openConsoleSession(const ScanOptions& options) {
  std::optional<ConsoleSession>& session = processSession();
  if (session) return *session;
  platform::bufferStandardOutput();
  ConsoleDevice device = standardOutputDevice();
  bool isTerminal = device.isTerminal;
  bool titlesSupported = device.titlesSupported;
  session.emplace(options, std::move(device));
  if (titlesSupported) std::cout << platform::kPushTitleSequence;
  session->setTitle(kTitleInitializing);
  std::cout.flush();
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
  platform::unbufferStandardOutput();
}

}  // namespace zeph
