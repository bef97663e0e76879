#include "console/scan_report.h"

namespace zeph {

bool namesRecord(const IdentifyResult& result) {
  return result.record != nullptr &&
         (result.code == IdentifyCode::identified || result.code == IdentifyCode::questionable);
}

std::string resultText(const IdentifyResult& result) {
  if (result.code == IdentifyCode::cannotOpen) return "! can not open file !";
  if (!namesRecord(result)) return "Unknown format";
  std::string text(result.record->nameText());
  std::string_view extension = result.record->extensionText();
  if (!extension.empty()) text.append(" (").append(extension).append(")");
  if (result.code == IdentifyCode::questionable) text += " (?)";
  return text;
}

}  // namespace zeph
