/*
 * Names directories, writes the error line for an unreadable directory, and wraps a report so that
 * failures are counted and each file that could not be opened is named on the error stream before
 * the report is passed on unchanged. Result text is built by appending, so a caller can add it to
 * a line it is already building.
 */
#include "console/scan_report.h"

#include <system_error>

namespace zeph {

std::string_view shownDirectory(const std::string& prefix) {
  return prefix.empty() ? std::string_view(".") : std::string_view(prefix);
}

void tellUnreadable(std::ostream& errors, const std::string& directory, int error) {
  errors << "zeph: " << shownDirectory(directory) << ": " << std::system_category().message(error)
         << std::endl;
}

ReportAction FailureTally::fileIdentified(const FoundFile& file) {
  // Only files that could not be opened are counted here; every file, counted or not, still
  // reaches the wrapped report.
  if (file.result.code == IdentifyCode::cannotOpen) {
    ++failures_;
    if (errors_ != nullptr) {
      *errors_ << "zeph: " << file.path << ": " << failureReason(file.result.error) << std::endl;
    }
  }
  return report_.fileIdentified(file);
}

std::string resultText(const IdentifyResult& result, ResultContent content) {
  std::string text;
  appendResultText(text, result, content);
  return text;
}

namespace {

void appendMimeText(std::string& text, std::string_view mime, const IdentifyResult& result,
                    ResultContent content) {
  text += mime;
  std::string_view charset = charsetName(result.charset);
  // With the bare MIME type asked for, or an empty charset name, the text stays as the MIME type
  // alone, with no "; charset=" part.
  if (content == ResultContent::mimeWithParameters && !charset.empty()) {
    text.append("; charset=").append(charset);
  }
}

}  // namespace

void appendResultText(std::string& text, const IdentifyResult& result, ResultContent content) {
  if (content == ResultContent::text || result.code == IdentifyCode::cannotOpen) {
    appendResultText(text, result);
    return;
  }
  appendMimeText(text, *mimeTypeOf(result), result, content);
}

}  // namespace zeph
