#include "console/result_record.h"

#include "identify/builtin_catalogue.h"

namespace zeph {

namespace {

std::string_view resultWord(IdentifyCode code) {
  switch (code) {
    case IdentifyCode::identified:
      return "identified";
    case IdentifyCode::questionable:
      return "doubtful";
    case IdentifyCode::cannotOpen:
      return "cannot open";
    case IdentifyCode::unknownFormat:
      break;
  }
  return "unknown";
}

}  // namespace

ResultRecord makeResultRecord(const ScannedFile& file, const FormatCatalogue& catalogue) {
  ResultRecord record{file.path,
                      resultWord(file.result.code),
                      {},
                      {},
                      {},
                      resultText(file.result),
                      mimeTypeOf(file.result),
                      charsetName(file.result.charset)};
  // A code that names no record (a result from outside the identifier) reads as unknown, as its
  // text does.
  if (!namesRecord(file.result)) {
    if (file.result.code != IdentifyCode::cannotOpen) record.result = "unknown";
    return record;
  }
  const FormatRecord& format = *file.result.record;
  // Bytes that are not text, and nothing more, say what the file is not: no format was found.
  if (&format == &builtinRecord(BuiltinFormat::binaryFile)) record.result = "unknown";
  record.format = format.nameText();
  if (!format.extensionText().empty()) record.extension = format.extensionText();
  if (format.group != 0 && format.group < catalogue.groups.size()) {
    record.group = catalogue.groups[format.group].nameText();
  }
  return record;
}

}  // namespace zeph
