#include "console/console_report.h"

#include <ostream>

#include "library/detail_text.h"
#include "platform/directory.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zeph {

namespace {

// Escapes the bytes a line-based reader cannot take (C0 controls, a newline among them, and DEL)
// as a backslash and three octal digits, so that each result stays one line.
void appendLineSafeText(std::string& out, std::string_view text) {
  constexpr char kDigits[] = "01234567";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    out += '\\';
    out += kDigits[byte >> 6];
    out += kDigits[(byte >> 3) & 7];
    out += kDigits[byte & 7];
  }
}

}  // namespace

// Every write is checked, so that a run whose results are lost stops at once.
ReportAction ConsoleReport::directoryStarted(const std::string& prefix) {
  if (options_.recursionDepth < 0 || options_.namesByPath) return ReportAction::proceed;
  std::string current = platform::currentDirectory();
  if (!current.empty() && !platform::isPathSeparator(current.back())) current += '/';
  line_ = "-- scanning ";
  console_.appendDisplayText(line_, current);
  console_.appendDisplayText(line_, prefix);
  return writePagedLine(kNeutralAttribute);
}

ReportAction ConsoleReport::fileIdentified(const FoundFile& file) {
  if (options_.namesByPath && file.result.code == IdentifyCode::cannotOpen) {
    console_.out().flush();
    errors_ << "zeph: " << file.path << ": " << failureReason(file.result.error) << std::endl;
    return ReportAction::proceed;
  }
  composeResultLine(options_.namesByPath ? file.path : file.name, file.result);
  const IdentifyResult& result = file.result;
  return writePagedLine(catalogue_.groupAttribute(namesRecord(result) ? result.record->group : 0));
}

// Every line the pager counts, by the rows it takes, so that no line of a page scrolls away
// before the pause that shows it.
ReportAction ConsoleReport::writePagedLine(std::int16_t attribute) {
  std::int32_t rows = console_.rowsOf(line_);
  if (console_.pauseIfPageFull(rows) == PagerResult::quit) return ReportAction::stop;
  console_.setLineColor(attribute);
  console_.writeLine(line_);
  console_.lineCounter += rows;
  return console_.outputHealthy() ? ReportAction::proceed : ReportAction::stop;
}

ReportAction ConsoleReport::directoryUnreadable(const std::string& directory, int error) {
  // The lines written so far come first, so that the message stands where the walk was.
  console_.out().flush();
  tellUnreadable(errors_, directory, error);
  return ReportAction::proceed;
}

void ConsoleReport::scanFinished(std::int32_t filesFound) {
  pauseWhenFinished();
  // Named paths tell for themselves: an empty directory is no fault, a missing path was named.
  if (filesFound == 0 && !options_.namesByPath)
    console_.out() << "No files found!" << std::endl << std::endl;
}

void ConsoleReport::composeResultLine(std::string_view name, const IdentifyResult& result) {
  line_.clear();
  // Format names and extensions come from pattern files and datafiles anyone may have written.
  result_.clear();
  appendResultText(result_, result, options_.resultContent);
  if (options_.showDetail) appendDetailText(result_, result.detail);
  if (options_.brief) {
    appendShown(line_, result_);
    return;
  }
  appendShown(line_, name);
  // Padded by the columns the name takes on a terminal, so that names in any script line up.
  std::size_t width = platform::displayWidth(line_);
  if (options_.nameWidth > 0 && width < static_cast<std::size_t>(options_.nameWidth)) {
    line_.append(static_cast<std::size_t>(options_.nameWidth) - width, ' ');
  }
  line_ += options_.delimiter;
  appendShown(line_, result_);
}

void ConsoleReport::appendShown(std::string& line, std::string_view text) const {
  if (options_.namesByPath && console_.outputRedirected) {
    appendLineSafeText(line, text);
  } else {
    console_.appendDisplayText(line, text);
  }
}

// A full page written since the last pause is held at the end too, though the pager itself
// only pauses before a further result line.
void ConsoleReport::pauseWhenFinished() {
  bool pageFull = options_.pauseEvery > 0 && console_.lineCounter >= options_.pauseEvery;
  if (!(options_.pauseWhenFinished || pageFull) || console_.outputRedirected) return;
  console_.setTitle(kTitleWaitingForInput);
  console_.setLineColor(kNeutralAttribute);
  console_.out() << "-- Finished --";
  console_.waitForKey();
  console_.out() << std::endl;
}

}  // namespace zeph
