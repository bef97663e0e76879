// Identifies each input from memory, with a catalogue holding pattern formats of every kind
// (start- and end-anchored, the last list, alternatives, optional patterns, and a pattern reaching
// past the end of the file), under two buffer sizings, and with no formats and no text detection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/format_catalogue.h"
#include "identify/byte_source.h"
#include "identify/identify_file.h"

namespace zeph {
namespace {

struct Pattern {
  std::int32_t offset;
  std::vector<std::string_view> alternatives;
};

void addFormat(FormatCatalogue& database, AnchorList list, std::string_view name,
               const std::vector<Pattern>& patterns, std::uint8_t optionalCount) {
  auto format = std::make_unique<FormatRecord>(name, ".f", 0);
  for (std::size_t slot = 0; slot < patterns.size(); ++slot) {
    const Pattern& pattern = patterns[slot];
    auto length = static_cast<std::uint16_t>(pattern.alternatives.front().size());
    PatternBody body(length, static_cast<std::uint8_t>(pattern.alternatives.size()));
    for (std::size_t index = 0; index < pattern.alternatives.size(); ++index) {
      pattern.alternatives[index].copy(
          reinterpret_cast<char*>(body.bytes().data()) + index * length, length);
    }
    format->patterns[slot].body = std::move(body);
    format->patterns[slot].offset = pattern.offset;
    if (pattern.offset >= 0) {
      format->headExtent = std::max<std::uint16_t>(
          format->headExtent, static_cast<std::uint16_t>(pattern.offset + length));
    } else {
      format->tailExtent =
          std::max<std::uint16_t>(format->tailExtent, static_cast<std::uint16_t>(-pattern.offset));
    }
  }
  format->patternCount = static_cast<std::uint8_t>(patterns.size());
  format->optionalCount = optionalCount;
  database.headBufferSize = std::max<std::uint32_t>(database.headBufferSize, format->headExtent);
  database.tailBufferSize = std::max<std::uint32_t>(database.tailBufferSize, format->tailExtent);
  database.appendFormat(list, std::move(format));
}

void addFormats(FormatCatalogue& database) {
  using namespace std::string_view_literals;
  addFormat(database, AnchorList::start, "Zip", {{0, {"PK\3\4"sv, "PK\5\6"sv}}, {6, {"\0"sv}}}, 1);
  addFormat(database, AnchorList::start, "Gif", {{0, {"GIF87a"sv, "GIF89a"sv}}}, 0);
  addFormat(database, AnchorList::start, "Deep", {{300, {"DEEP"sv}}}, 0);
  addFormat(database, AnchorList::end, "Trailer", {{0, {"T"sv}}, {-4, {"TEND"sv}}}, 1);
  addFormat(database, AnchorList::end, "Overhang", {{-2, {"ab\0\0"sv}}}, 0);
  addFormat(database, AnchorList::end, "Far end", {{-200, {"FAR"sv}}, {-1, {"!"sv}}}, 1);
  addFormat(database, AnchorList::last, "Mixed",
            {{0, {"M"sv, "Z"sv}}, {1, {"Z"sv}}, {-1, {"\n"sv}}, {2, {"\x90\x90"sv}}}, 2);
  addFormat(database, AnchorList::last, "Any MZ", {{0, {"MZ"sv}}, {0x3C, {"\x80"sv}}}, 1);
}

// A catalogue with buffers of its own.
struct Identifier {
  explicit Identifier(FormatCatalogue formats)
      : catalogue(std::move(formats)), buffers(catalogue) {}

  IdentifyResult identify(std::span<const std::uint8_t> bytes, const IdentifyOptions& options) {
    MemoryByteSource source(bytes);
    return identifyBytes(catalogue, buffers, source, options);
  }

  FormatCatalogue catalogue;
  ReadBuffers buffers;
};

FormatCatalogue withFormats(bool roomy) {
  FormatCatalogue catalogue;
  addFormats(catalogue);
  if (!roomy) {
    catalogue.headBufferSize = 0;  // below what the formats need: they must simply not match
    catalogue.tailBufferSize = 0;
  }
  return catalogue;
}

struct Setup {
  Identifier compact{withFormats(false)};
  Identifier roomy{withFormats(true)};
  Identifier plain{FormatCatalogue()};
};

// A record comes exactly with the codes that name a format, and bytes in memory always open.
void checkResult(const IdentifyResult& result) {
  bool namesFormat =
      result.code == IdentifyCode::identified || result.code == IdentifyCode::questionable;
  if (result.code == IdentifyCode::cannotOpen || namesFormat != (result.record != nullptr)) {
    __builtin_trap();
  }
}

}  // namespace
}  // namespace zeph

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zeph::Setup setup;
  std::span<const std::uint8_t> bytes(data, size);
  zeph::checkResult(setup.compact.identify(bytes, {}));
  zeph::checkResult(setup.roomy.identify(bytes, {}));
  zeph::checkResult(setup.plain.identify(bytes, {false}));
  return 0;
}
