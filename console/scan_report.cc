#include "console/scan_report.h"

#include <cerrno>
#include <system_error>

namespace zeph {

std::string_view shownDirectory(const std::string& prefix) {
  return prefix.empty() ? std::string_view(".") : std::string_view(prefix);
}

void tellUnreadable(std::ostream& errors, const std::string& directory, int error) {
  errors << "zeph: " << shownDirectory(directory) << ": " << std::system_category().message(error)
         << std::endl;
}

std::string failureReason(int error) {
  // Only regular files are opened; anything else is refused with this code.
  if (error == EINVAL) return "Not a regular file";
  return std::system_category().message(error == 0 ? EIO : error);
}

ReportAction FailureTally::fileIdentified(const ScannedFile& file) {
  if (file.result.code == IdentifyCode::cannotOpen) {
    ++failures_;
    if (errors_ != nullptr) {
      *errors_ << "zeph: " << file.path << ": " << failureReason(file.result.error) << std::endl;
    }
  }
  return report_.fileIdentified(file);
}

bool namesRecord(const IdentifyResult& result) {
  return result.record != nullptr &&
         (result.code == IdentifyCode::identified || result.code == IdentifyCode::questionable);
}

std::optional<std::string_view> mimeTypeOf(const IdentifyResult& result) {
  if (result.code == IdentifyCode::cannotOpen) return std::nullopt;
  if (!namesRecord(result) || result.record->mime.empty()) return kUnknownMimeType;
  return std::string_view(result.record->mime);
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
  if (content == ResultContent::mimeWithParameters && !charset.empty()) {
    text.append("; charset=").append(charset);
  }
}

}  // namespace

void appendResultText(std::string& text, const IdentifyResult& result, ResultContent content) {
  if (result.code == IdentifyCode::cannotOpen) {
    text += "! can not open file !";
    return;
  }
  if (content != ResultContent::text) {
    appendMimeText(text, *mimeTypeOf(result), result, content);
    return;
  }
  if (!namesRecord(result)) {
    text += "Unknown format";
    return;
  }
  text += result.record->nameText();
  std::string_view extension = result.record->extensionText();
  if (!extension.empty()) text.append(" (").append(extension).append(")");
  if (result.code == IdentifyCode::questionable) text += " (?)";
}

}  // namespace zeph
