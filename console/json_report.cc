#include "console/json_report.h"

#include <string>

#include "console/json_writer.h"
#include "console/result_record.h"
#include "identify/doubtful_match.h"

namespace zeph {

namespace {

std::string missingPatternsJson(const IdentifyResult& result) {
  std::string json = "[";
  for (const MissingPattern& pattern : missingPatterns(*result.record, result.missingSlots)) {
    if (json.size() > 1) json += ',';
    JsonObject object;
    object.add("offset", pattern.offset);
    if (pattern.end) object.add("end", *pattern.end);
    json += object.add("size", pattern.size).text();
  }
  return json + ']';
}

bool isDoubtfulPatternMatch(const IdentifyResult& result) {
  return result.code == IdentifyCode::questionable && namesRecord(result) &&
         result.record->patternCount > 0;
}

}  // namespace

std::string jsonRecord(const ScannedFile& file, const FormatCatalogue& catalogue) {
  ResultRecord record = makeResultRecord(file, catalogue);
  JsonObject object;
  object.add("path", record.path)
      .add("result", record.result)
      .add("format", record.format)
      .add("extension", record.extension)
      .add("group", record.group)
      .add("text", std::string_view(record.text));
  if (isDoubtfulPatternMatch(file.result)) {
    object.addRaw("missing", missingPatternsJson(file.result));
  }
  return object.text();
}

ReportAction JsonReport::fileIdentified(const ScannedFile& file) {
  console_.out() << jsonRecord(file, catalogue_) << '\n';
  return console_.outputHealthy() ? ReportAction::proceed : ReportAction::stop;
}

void JsonReport::scanFinished(std::int32_t filesFound) {
  if (filesFound == 0) messages_ << "No files found!" << std::endl;
}

}  // namespace zeph
