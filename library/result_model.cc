/*
 * Derives every reader-facing field of an identification from its code and record. namesRecord
 * decides whether the record may be used at all, and mimeTypeOf and the result text build on it.
 * describeResult gathers all of these together with failure reasons, group names and missing
 * patterns. Files that cannot be opened, results without a record, and named formats each take
 * their own branch.
 */
#include "library/result_model.h"

#include <cerrno>
#include <system_error>

#include "identify/builtin_catalogue.h"
#include "identify/text_charset.h"

namespace zeph {

namespace {

std::string_view resultWord(IdentifyCode code) {
  switch (code) {
    case IdentifyCode::identified:
      return "identified";
    case IdentifyCode::doubtful:
      return "doubtful";
    case IdentifyCode::cannotOpen:
      return "cannot open";
    case IdentifyCode::unknownFormat:
      // unknownFormat, like any code not listed here, reads as "unknown".
      break;
  }
  return "unknown";
}

}  // namespace

bool namesRecord(const IdentifyResult& result) {
  return result.record != nullptr &&
         (result.code == IdentifyCode::identified || result.code == IdentifyCode::doubtful);
}

std::optional<std::string_view> mimeTypeOf(const IdentifyResult& result) {
  if (result.code == IdentifyCode::cannotOpen) return std::nullopt;
  // A file that opened but has no record, or has a record with an empty MIME type, gets the
  // octet-stream type.
  if (!namesRecord(result) || result.record->mime.empty()) return kUnknownMimeType;
  return std::string_view(result.record->mime);
}

bool isDoubtfulPatternMatch(const IdentifyResult& result) {
  return result.code == IdentifyCode::doubtful && namesRecord(result) &&
         result.record->patternCount > 0;
}

std::string resultText(const IdentifyResult& result) {
  std::string text;
  appendResultText(text, result);
  return text;
}

void appendResultText(std::string& text, const IdentifyResult& result) {
  if (result.code == IdentifyCode::cannotOpen) {
    text += "! can not open file !";
    return;
  }
  if (!namesRecord(result)) {
    text += "Unknown format";
    return;
  }
  // Built as the name, then " (ext)" when there is an extension, then " (?)" when doubtful, e.g.
  // "Name (ext) (?)".
  text += result.record->nameText();
  std::string_view extension = result.record->extensionText();
  if (!extension.empty()) text.append(" (").append(extension).append(")");
  if (result.code == IdentifyCode::doubtful) text += " (?)";
}

int failureNumber(int error) {
  return error == 0 ? EIO : error;
}

std::string failureReason(int error) {
  // Only regular files are opened; anything else is refused with this code.
  if (error == EINVAL) return "Not a regular file";
  // A 0 is mapped through failureNumber first, so bytes that could not be read get the message for
  // EIO.
  return std::system_category().message(failureNumber(error));
}

ResultFields describeResult(const IdentifyResult& result, const FormatCatalogue& catalogue) {
  // Each field by its name; those left alone stay empty.
  ResultFields fields;
  fields.result = resultWord(result.code);
  fields.text = resultText(result);
  fields.mime = mimeTypeOf(result);
  fields.charset = charsetName(result.charset);
  fields.detail = result.detail;
  fields.newline = newlineName(result.newline);
  // A code that names no record (a result from outside the identifier) reads as unknown, as its
  // text does.
  if (!namesRecord(result)) {
    // Only a file that could not be opened gets the error fields; any other code without a record
    // has its result word forced to "unknown".
    if (result.code != IdentifyCode::cannotOpen) {
      fields.result = "unknown";
    } else {
      fields.error = failureReason(result.error);
      fields.errorNumber = failureNumber(result.error);
    }
    return fields;
  }
  const FormatRecord& format = *result.record;
  // Bytes that are not text, and nothing more, say what the file is not: no format was found.
  if (&format == &builtinRecord(BuiltinFormat::binaryFile)) fields.result = "unknown";
  fields.format = format.nameText();
  if (!format.extensionText().empty()) fields.extension = format.extensionText();
  if (result.also != nullptr) fields.also = result.also->nameText();
  // The index is checked against the catalogue, so a group number past its end leaves the group
  // empty, as group 0 does.
  if (format.group != 0 && format.group < catalogue.groups.size()) {
    fields.group = catalogue.groups[format.group].nameText();
  }
  if (isDoubtfulPatternMatch(result)) fields.missing = missingPatterns(format, result.missingSlots);
  return fields;
}

}  // namespace zeph
