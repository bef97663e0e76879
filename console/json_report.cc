/*
 * Turns each result into one JSON Lines object: recordObject lays down the fields every record
 * shares in a fixed order, then fileRecord adds "missing" for a doubtful pattern match or "error"
 * for a file that cannot be opened, and directoryRecord adds the system's reason for the
 * directory. Every string member is written with the C1 setting that c1Controls chooses.
 */
#include "console/json_report.h"

#include <span>
#include <string>
#include <system_error>

#include "console/json_writer.h"
#include "console/result_record.h"
#include "identify/detail_field.h"
#include "identify/doubtful_match.h"

namespace zeph {

namespace {

std::string missingPatternsJson(const std::vector<MissingPattern>& missing) {
  std::string json = "[";
  for (const MissingPattern& pattern : missing) {
    // The text is longer than "[" only after the first item, so commas fall between items: two
    // patterns give [{…},{…}].
    if (json.size() > 1) json += ',';
    JsonObject object;
    object.add("offset", pattern.offset);
    if (pattern.end) object.add("end", *pattern.end);
    json += object.add("size", pattern.size).text();
  }
  return json + ']';
}

// The detail as one object, its fields in their order.
std::string detailJson(std::span<const DetailField> detail, C1Controls c1) {
  JsonObject object(c1);
  for (const DetailField& field : detail) object.add(field.key, std::string_view(field.value));
  return object.text();
}

// The fields every record has, in their order.
JsonObject recordObject(const ResultRecord& record, C1Controls c1) {
  JsonObject object(c1);
  object.add("path", record.path)
      .add("result", record.result)
      .add("format", record.format)
      .add("extension", record.extension)
      .add("group", record.group)
      .add("text", std::string_view(record.text))
      .add("mime", record.mime);
  // Unlike format, extension and mime, which become null when absent, these keys are left out
  // entirely when empty.
  if (!record.charset.empty()) object.add("charset", record.charset);
  if (!record.newline.empty()) object.add("newline", record.newline);
  if (record.also) object.add("also", *record.also);
  // The detail is already JSON text, escaped with the same C1 setting, so it goes in raw.
  if (!record.detail.empty()) object.addRaw("detail", detailJson(record.detail, c1));
  return object;
}

}  // namespace

std::string JsonReport::fileRecord(const FoundFile& file, const ResultRecord& record) {
  JsonObject object = recordObject(record, c1Controls());
  if (isDoubtfulPatternMatch(file.result))
    object.addRaw("missing", missingPatternsJson(record.missing));
  if (file.result.code == IdentifyCode::cannotOpen) {
    object.add("error", std::string_view(failureReason(file.result.error)));
  }
  return object.text();
}

std::string JsonReport::directoryRecord(const ResultRecord& record, int error) {
  JsonObject object = recordObject(record, c1Controls());
  object.add("error", std::string_view(std::system_category().message(error)));
  return object.text();
}

// Nobody parses what a terminal shows, and it would obey the C1 controls.
C1Controls JsonReport::c1Controls() const {
  return console_.outputRedirected ? C1Controls::kept : C1Controls::escaped;
}

}  // namespace zeph
