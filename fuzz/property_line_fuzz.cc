// Property lines of any bytes applied to one format: no crash, and the format stays consistent
// (at most eight slots, bodies only in counted slots, extents covered by accepted patterns,
// format properties the datafile's checks take, detail fields that decode to themselves).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "formats/detail_property.h"
#include "formats/format_property.h"
#include "patterns/property_line.h"
#include "platform/decimal.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

void checkFormat(const zeph::FormatRecord& format) {
  require(format.patternCount <= zeph::kMaxPatterns, "pattern count");
  for (int index = 0; index < zeph::kMaxPatterns; ++index) {
    const zeph::PatternRecord& slot = format.patterns[index];
    if (index >= format.patternCount) require(slot.body.empty(), "body in an unused slot");
    if (slot.body.empty()) continue;
    require(slot.body.byteCount() <= zeph::kMaxPatternBytes, "body within the size limit");
    require(slot.offset >= -zeph::kMaxTailOffset && slot.offset <= zeph::kMaxHeadOffset,
            "offset range");
    require(slot.windowEnd() <= zeph::kMaxHeadOffset && slot.windowSpan <= zeph::kMaxWindowSpan &&
                (slot.offset < 0) == (slot.windowEnd() < 0),
            "a window within the range, counted from one end");
  }
  require(format.extensionText().size() < zeph::kExtensionSize, "extension bounded");
  require(zeph::propertiesViolation(format.properties).empty(), "properties a datafile takes");
  // Detail fields are kept encoded; what the parser stored must decode to fields it would take.
  if (std::optional<std::string_view> fields =
          format.properties.find(zeph::kDetailFieldsProperty)) {
    std::optional<std::vector<zeph::DetailFieldSpec>> decoded = zeph::decodeDetailFields(*fields);
    require(decoded.has_value(), "detail fields that decode");
    require(zeph::encodeDetailFields(*decoded) == *fields, "one form for one list of fields");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  zeph::FormatRecord format("F", "", 0);
  while (!input.empty()) {
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    bool valid = false;
    zeph::platform::readPatternNumber(line, &valid);
    zeph::parsePropertyLine(format, line);
    checkFormat(format);
  }
  return 0;
}
