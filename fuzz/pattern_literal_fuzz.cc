// Pattern literals of any bytes and any declared size: no crash, and an accepted literal's body
// always matches the declared size and holds at most kMaxPatternBytes; wildcards are masked in
// their one form, and never make up a whole alternative.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "patterns/pattern_literal.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t declared = 1 + ((data[0] | (data[1] << 8)) % zeph::kPatternEncodingSize);
  // Small sizes are the interesting ones most of the time.
  if (data[1] & 0x80) declared = 1 + data[0] % 16;
  std::string_view literal(reinterpret_cast<const char*>(data + 2), size - 2);
  zeph::PatternRecord slot;
  zeph::PropertyResult result = zeph::parsePatternLiteral(slot, literal, declared, -1);
  require(slot.offset == -1, "offset stored");
  bool accepted =
      result == zeph::PropertyResult::accepted || result == zeph::PropertyResult::unneededFiller;
  require(accepted != slot.body.empty(), "body only for accepted literals");
  if (!accepted) return 0;
  require(slot.body.length() == declared, "length is the declared size");
  require(slot.body.alternativeCount() >= 1, "at least one alternative");
  require(slot.body.byteCount() <= zeph::kMaxPatternBytes, "body within the size limit");
  const zeph::PatternBody& body = slot.body;
  bool anyWildcard = false;
  for (std::size_t index = 0; index < body.mask().size(); ++index) {
    std::uint8_t mask = body.mask()[index];
    require(mask == zeph::kCompareMask || mask == zeph::kAnyByteMask, "mask value");
    require(mask == zeph::kCompareMask || body.bytes()[index] == 0, "wildcard byte is 0");
    anyWildcard = anyWildcard || mask == zeph::kAnyByteMask;
  }
  require(anyWildcard == body.masked(), "masked exactly when a wildcard was written");
  for (std::size_t alternative = 0; alternative < body.alternativeCount(); ++alternative) {
    bool compared = !body.masked();
    for (std::uint8_t mask : body.alternativeMask(alternative)) {
      compared = compared || mask == zeph::kCompareMask;
    }
    require(compared, "no alternative of wildcards only");
  }
  return 0;
}
