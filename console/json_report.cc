#include "console/json_report.h"

#include <optional>
#include <vector>

#include "console/json_writer.h"
#include "console/result_record.h"
#include "identify/byte_source.h"
#include "identify/doubtful_match.h"
#include "platform/files.h"

namespace zeph {

namespace {

// The file is read again for its doubtful match only: such matches are few, and the identifier
// stays free of work that only this output needs. Nothing when it cannot be read any more.
std::optional<std::string> missingPatternsJson(const ScannedFile& file) {
  std::optional<platform::InputFile> input = platform::InputFile::open(std::string(file.path));
  if (!input) return std::nullopt;
  FileByteSource source(*input);
  std::optional<std::vector<MissingPattern>> missing =
      missingOptionalPatterns(*file.result.record, source);
  if (!missing) return std::nullopt;
  std::string json = "[";
  for (const MissingPattern& pattern : *missing) {
    if (json.size() > 1) json += ',';
    json += JsonObject().add("offset", pattern.offset).add("size", pattern.size).text();
  }
  return json + ']';
}

bool isDoubtfulPatternMatch(const IdentifyResult& result) {
  return result.code == IdentifyCode::questionable && namesRecord(result) &&
         result.record->patternCount > 0;
}

}  // namespace

std::string jsonRecord(const ScannedFile& file, const FormatCatalogue& catalogue, C1Controls c1) {
  ResultRecord record = makeResultRecord(file, catalogue);
  JsonObject object(c1);
  object.add("path", record.path)
      .add("result", record.result)
      .add("format", record.format)
      .add("extension", record.extension)
      .add("group", record.group)
      .add("text", std::string_view(record.text));
  if (isDoubtfulPatternMatch(file.result)) {
    object.addRaw("missing", missingPatternsJson(file).value_or("null"));
  }
  return object.text();
}

ReportAction JsonReport::fileIdentified(const ScannedFile& file) {
  // Nobody parses what a terminal shows, and it would obey the C1 controls.
  C1Controls c1 = console_.outputRedirected ? C1Controls::kept : C1Controls::escaped;
  // A record goes to the stream in one piece, line end included, so that it is never cut.
  std::string line = jsonRecord(file, catalogue_, c1);
  line += '\n';
  console_.out().write(line.data(), static_cast<std::streamsize>(line.size()));
  return console_.outputHealthy() ? ReportAction::proceed : ReportAction::stop;
}

void JsonReport::scanFinished(std::int32_t filesFound) {
  if (filesFound == 0) messages_ << "No files found!" << std::endl;
}

}  // namespace zeph
